// What tells the two builds of this driver and its model apart.
#pragma once

#include <guiddef.h>

// {DF509550-3355-48dd-A050-CEFE82EE84B9}
inline constexpr CLSID CLSID_AsioOurs = {
    0xdf509550, 0x3355, 0x48dd, {0xa0, 0x50, 0xce, 0xfe, 0x82, 0xee, 0x84, 0xb9}};
inline constexpr char kAsioClassIdText[] = "{DF509550-3355-48dd-A050-CEFE82EE84B9}";
inline constexpr char kAsioDriverName[] = "PM-44";
inline constexpr char kAsioKernelDriverName[] = "Kxwm1127";
inline constexpr char kAsioPanelProgram[] = "Kxdp1127.exe";
inline constexpr char kAsioPanelHost[] = "Kxah1127.dat";  // starts the panel from a 32-bit host

#if defined(KXAS_BUILD_32)
inline constexpr char kAsioDllName[] = "Kxaw1127.dll";
inline constexpr bool kAsio32BitBuild = true;
#else
inline constexpr char kAsioDllName[] = "Kxas1127.dll";
inline constexpr bool kAsio32BitBuild = false;
#endif
