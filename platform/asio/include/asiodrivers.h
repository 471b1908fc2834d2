// The program's ASIO driver list with its one loaded driver, which the host calls of
// asio.h drive.
#pragma once

#include <asiolist.h>

class AsioDrivers : public AsioDriverList {
public:
    AsioDrivers();
    ~AsioDrivers() override;

    // The loaded driver's name into a buffer of at least 32 bytes; false without one.
    bool getCurrentDriverName(char* name);
    // Up to maxDrivers names into buffers of 32 bytes each; the number of drivers.
    long getDriverNames(char** names, long maxDrivers);
    // Releases the loaded driver, then creates and loads the one registered as `name`.
    bool loadDriver(char* name);
    // Releases the loaded driver, if any.
    void removeCurrentDriver();
    // The loaded driver's index, -1 without one.
    long getCurrentDriverIndex() { return curIndex; }

protected:
    long curIndex = -1;
};

// The program-wide list, made by the first loadAsioDriver unless the program made it.
extern AsioDrivers* asioDrivers;

// Loads the driver registered as `name`; false when it is not registered or cannot be created.
bool loadAsioDriver(char* name);
