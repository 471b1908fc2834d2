// The USB bus interfaces a driver queries; the stand-in keeps them with its bus control codes.
#pragma once

#include <usbioctl.h>
