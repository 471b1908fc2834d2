// The interface and class ids the kernel driver names, defined once: mingw-w64 ships no
// library with the port-class and USB bus-interface ids.
#include <initguid.h>

#define PUT_GUIDS_HERE
#include <portcls.h>
#include <usbdi.h>
#include <usbbusif.h>
