/*
 * Provides the module's COM entry points and the reference counting behind its objects.
 * DllGetClassObject looks a class up in g_Templates and hands out a CClassFactory for that entry;
 * its CreateInstance calls the entry's creation function and returns the requested interface.
 * Factories and created objects alike add to g_cActiveObjects, which DllCanUnloadNow reads
 * together with the LockServer count. New objects start with a count of zero, so whoever creates
 * one takes the first reference before using it.
 */
#include "com_base.h"

#include <new>

std::atomic<LONG> g_cActiveObjects{0};
LONG g_cServerLocks = 0;
HINSTANCE g_hInst = nullptr;
DWORD g_amPlatform = 0;

// The outer unknown is stored without a reference: it owns this object, and a counted pointer back
// would keep both alive for good.
CUnknown::CUnknown(LPUNKNOWN outer) : m_pUnknown(outer ? outer : &m_inner) {}

HRESULT STDMETHODCALLTYPE CUnknown::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    // Answers with the inner unknown even when aggregated, so the outer object gets a pointer that
    // controls this object's own lifetime.
    if (riid == IID_IUnknown) return GetInterface(&m_inner, ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CUnknown::NonDelegatingAddRef() {
    const LONG n = ++m_cRef;
    return static_cast<ULONG>(n > 1 ? n : 1);
}

ULONG STDMETHODCALLTYPE CUnknown::NonDelegatingRelease() {
    const LONG n = --m_cRef;
    if (n == 0) {
        m_cRef = 1;  // a release during destruction must not delete again
        delete this;
        return 0;
    }
    return static_cast<ULONG>(n > 1 ? n : 1);
}

HRESULT GetInterface(LPUNKNOWN unknown, void** ppv) {
    *ppv = unknown;
    unknown->AddRef();
    return S_OK;
}

STDMETHODIMP CClassFactory::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
        *ppv = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CClassFactory::AddRef() { return static_cast<ULONG>(++m_cRef); }

STDMETHODIMP_(ULONG) CClassFactory::Release() {
    if (--m_cRef == 0) {
        delete this;
        return 0;
    }
    return static_cast<ULONG>(m_cRef);
}

STDMETHODIMP CClassFactory::CreateInstance(LPUNKNOWN outer, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer && riid != IID_IUnknown) return E_NOINTERFACE;
    HRESULT hr = S_OK;
    CUnknown* object = m_pTemplate->m_lpfnNew(outer, &hr);
    if (!object) return E_OUTOFMEMORY;
    // The object still has a count of zero here, so it is deleted directly instead of released.
    if (FAILED(hr)) {
        delete object;
        return hr;
    }
    // Holds the object through the query. On success the count goes 0, 1, 2 and back to 1, the
    // caller's; if the query fails it goes 1 to 0 and the release deletes the object.
    object->NonDelegatingAddRef();
    hr = object->NonDelegatingQueryInterface(riid, ppv);
    object->NonDelegatingRelease();
    return hr;
}

STDMETHODIMP CClassFactory::LockServer(BOOL lock) {
    if (lock)
        ++g_cServerLocks;
    else
        --g_cServerLocks;
    return S_OK;
}

void CGlobalBuffer::release() {
    if (handle) {
        // Unlocking has to come before GlobalFree, and clearing both fields lets release be called
        // again harmlessly.
        if (locked) GlobalUnlock(handle);
        GlobalFree(handle);
    }
    handle = nullptr;
    locked = nullptr;
}

void CHandleHolder::release() {
    if (handle) CloseHandle(handle);
    handle = nullptr;
}

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
    for (int i = 0; i < g_cTemplates; ++i) {
        const CFactoryTemplate* entry = &g_Templates[i];
        if (*entry->m_ClsID != rclsid) continue;
        CClassFactory* factory = new (std::nothrow) CClassFactory(entry);
        if (!factory) return E_OUTOFMEMORY;
        factory->AddRef();
        *ppv = static_cast<IClassFactory*>(factory);
        return S_OK;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

// A factory still held by a client blocks unloading too, since it is counted like the objects it
// makes.
STDAPI DllCanUnloadNow() { return (g_cServerLocks > 0 || g_cActiveObjects != 0) ? S_FALSE : S_OK; }

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(hInstance);
        g_hInst = hInstance;
        OSVERSIONINFOW info{};
        // GetVersionExW fails unless the structure's size is filled in first.
        info.dwOSVersionInfoSize = sizeof(info);
        g_amPlatform = GetVersionExW(&info) ? info.dwPlatformId : 1;
        // These routines run inside DllMain, under the loader lock, so they must not load
        // libraries or wait for other threads.
        for (int i = 0; i < g_cTemplates; ++i)
            if (g_Templates[i].m_lpfnInit) g_Templates[i].m_lpfnInit(TRUE, g_Templates[i].m_ClsID);
    } else if (reason == DLL_PROCESS_DETACH) {
        for (int i = 0; i < g_cTemplates; ++i)
            if (g_Templates[i].m_lpfnInit) g_Templates[i].m_lpfnInit(FALSE, g_Templates[i].m_ClsID);
    }
    return TRUE;
}
