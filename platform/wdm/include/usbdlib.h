// The USB driver library's request-building macros; the stand-in keeps them with its URBs.
#pragma once

#include <usb.h>
