// USB driver interface of the Windows kernel stand-in.
#pragma once

#include <usb.h>
#include <usbioctl.h>
