// What the driver list and the host calls share: the one loaded driver.
#pragma once

#include <iasiodrv.h>

struct AsioHostLibrary {
    IASIO* driver = nullptr;  // set by AsioDrivers::loadDriver, cleared by removeCurrentDriver
};

AsioHostLibrary& asioHostLibrary();
