// Master header of the Win32 stand-in.
#pragma once

#include <windef.h>
#include <winerror.h>
#include <winbase.h>
#include <winuser.h>
#include <win32_wcrt.h>
