// COM library calls for in-process servers, of the COM stand-in: CoCreateInstance
// finds the class under HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32, loads that
// library and asks its DllGetClassObject.
#pragma once

#include <windows.h>

#include <guiddef.h>
#include <unknwn.h>
#include <winerror_com.h>

typedef enum tagCLSCTX {
    CLSCTX_INPROC_SERVER = 0x1,
    CLSCTX_INPROC_HANDLER = 0x2,
    CLSCTX_LOCAL_SERVER = 0x4,
    CLSCTX_REMOTE_SERVER = 0x10,
} CLSCTX;
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_ALL \
    (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

typedef enum tagCOINIT {
    COINIT_MULTITHREADED = 0x0,
    COINIT_APARTMENTTHREADED = 0x2,
} COINIT;

typedef enum tagREGCLS {
    REGCLS_SINGLEUSE = 0,
    REGCLS_MULTIPLEUSE = 1,
    REGCLS_MULTI_SEPARATE = 2,
    REGCLS_SUSPENDED = 4,
    REGCLS_SURROGATE = 8,
} REGCLS;

typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;

extern "C" {
HRESULT STDMETHODCALLTYPE CoInitialize(LPVOID pvReserved);
HRESULT STDMETHODCALLTYPE CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
void STDMETHODCALLTYPE CoUninitialize(void);
HRESULT STDMETHODCALLTYPE CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext,
                                           REFIID riid, LPVOID* ppv);
HRESULT STDMETHODCALLTYPE CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved,
                                           REFIID riid, LPVOID* ppv);
// A class object of this program, found by CoGetClassObject before the registry; the
// cookie undoes it.
HRESULT STDMETHODCALLTYPE CoRegisterClassObject(REFCLSID rclsid, LPUNKNOWN pUnk, DWORD dwClsContext,
                                                DWORD flags, LPDWORD lpdwRegister);
HRESULT STDMETHODCALLTYPE CoRevokeClassObject(DWORD dwRegister);
// Ends the libraries that CoCreateInstance loaded and whose DllCanUnloadNow says S_OK.
void STDMETHODCALLTYPE CoFreeUnusedLibraries(void);
HRESULT STDMETHODCALLTYPE CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid);
int STDMETHODCALLTYPE StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);
}
