// The ASIO driver list of the host library: the drivers registered under
// HKEY_LOCAL_MACHINE\SOFTWARE\ASIO, one subkey per driver named by the driver's name, with
// its class id ("CLSID") and a description ("Description").
#pragma once

#include <windows.h>

#include <objbase.h>

// Results of the list's calls (0 is success).
#define DRVERR -5000
#define DRVERR_INVALID_PARAM (DRVERR - 1)
#define DRVERR_DEVICE_ALREADY_OPEN (DRVERR - 2)
#define DRVERR_DEVICE_NOT_FOUND (DRVERR - 3)

#define MAXPATHLEN 512
#define MAXDRVNAMELEN 128

// One registered driver, in registry order; `asiodrv` is its object while it is open.
struct asiodrvstruct {
    int drvID;
    CLSID clsid;
    char drvname[MAXDRVNAMELEN];
    char description[MAXDRVNAMELEN];
    LPVOID asiodrv;
    asiodrvstruct* next;
};
typedef asiodrvstruct ASIODRVSTRUCT;
typedef asiodrvstruct* LPASIODRVSTRUCT;

class AsioDriverList {
public:
    // Reads the registered drivers; initialises COM when there is at least one.
    AsioDriverList();
    // Releases the open drivers, and uninitialises COM when the constructor initialised it.
    virtual ~AsioDriverList();
    AsioDriverList(const AsioDriverList&) = delete;
    AsioDriverList& operator=(const AsioDriverList&) = delete;

    // Creates the driver object through COM; 0, or a DRVERR_ code.
    LONG asioOpenDriver(int drvID, LPVOID* asiodrv);
    // Releases the driver object; 0, or DRVERR_DEVICE_NOT_FOUND.
    LONG asioCloseDriver(int drvID);

    LONG asioGetNumDev(void);
    // Copies the name, cut to drvnamesize - 1 bytes, with its terminator; 0 or a DRVERR_ code.
    LONG asioGetDriverName(int drvID, char* drvname, int drvnamesize);
    LONG asioGetDriverDescription(int drvID, char* text, int textsize);
    LONG asioGetDriverCLSID(int drvID, CLSID* clsid);

protected:
    LPASIODRVSTRUCT find(int drvID) const;

    LPASIODRVSTRUCT lpdrvlist = nullptr;
    int numdrv = 0;
    bool comInitialised = false;
};
