// Master header of the Win32 stand-in.
#pragma once

#include <windef.h>
#include <winerror.h>
#include <winbase.h>
#include <winuser.h>
#include <win32_user.h>
#include <win32_user_controls.h>
#include <wingdi.h>
#include <sysinfoapi.h>
#include <libloaderapi.h>
#include <shellapi.h>
#include <commdlg.h>
#include <win32_shell_browse.h>
#include <playsoundapi.h>
#include <stringapiset.h>
#include <synchapi.h>
#include <fileapi.h>
#include <win32_find_file.h>
#include <ioapiset.h>
#ifndef WIN32_LEAN_AND_MEAN
#include <mmsystem.h>
#endif
#include <win32_wcrt.h>
#include <win32_wfile.h>
#include <winnls.h>
#include <winreg.h>
#include <processthreadsapi.h>
#include <win32_libloader.h>
#include <win32_ansi.h>
#include <win32_user_extra.h>
