// In-process COM server scaffolding of the ASIO driver: object counting, the
// non-delegating unknown, the class factory and its table, and two small resource
// holders.
#pragma once

#include <objbase.h>
#include <windows.h>

#include <atomic>

// Module state.
extern std::atomic<LONG> g_cActiveObjects;
// Balance of LockServer calls; above zero it keeps the module loaded even with no objects alive.
extern LONG g_cServerLocks;
extern HINSTANCE g_hInst;
extern DWORD g_amPlatform;

class CBaseObject {
public:
    // Copying is deleted because an implicit copy would skip this increment while its destructor
    // still counted down.
    CBaseObject() { ++g_cActiveObjects; }
    virtual ~CBaseObject() { --g_cActiveObjects; }
    CBaseObject(const CBaseObject&) = delete;
    CBaseObject& operator=(const CBaseObject&) = delete;
};

struct INonDelegatingUnknown {
    virtual HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG STDMETHODCALLTYPE NonDelegatingAddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE NonDelegatingRelease() = 0;

protected:
    // Protected and not virtual, so an object cannot be deleted through this interface; it ends
    // through NonDelegatingRelease.
    ~INonDelegatingUnknown() = default;
};

class CUnknown : public INonDelegatingUnknown, public CBaseObject {
public:
    explicit CUnknown(LPUNKNOWN outer);
    ~CUnknown() override = default;

    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE NonDelegatingAddRef() override;
    ULONG STDMETHODCALLTYPE NonDelegatingRelease() override;

protected:
    // Interfaces of a derived class should forward their IUnknown calls here, so that in an
    // aggregate they reach the outer object's count and identity.
    LPUNKNOWN GetOwner() const { return m_pUnknown; }

private:
    // The non-delegating unknown as an IUnknown that callers can hold.
    class Inner final : public IUnknown {
    public:
        explicit Inner(CUnknown* owner) : owner_(owner) {}
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
            return owner_->NonDelegatingQueryInterface(riid, ppv);
        }
        STDMETHODIMP_(ULONG) AddRef() override { return owner_->NonDelegatingAddRef(); }
        STDMETHODIMP_(ULONG) Release() override { return owner_->NonDelegatingRelease(); }

    private:
        CUnknown* owner_;
    };
    // Has no count of its own: its calls go to the owner, and as a member it lives exactly as long
    // as the owner does.
    Inner m_inner{this};
    LPUNKNOWN m_pUnknown;  // the outer unknown, or this object's own
    std::atomic<LONG> m_cRef{0};

public:
    LPUNKNOWN NonDelegatingUnknown() { return &m_inner; }
};

// Hands out the interface with one reference taken.
HRESULT GetInterface(LPUNKNOWN unknown, void** ppv);

// CreateInstance sets *phr to S_OK beforehand. Returning null is reported as E_OUTOFMEMORY;
// returning an object with a failure in *phr makes the factory delete it and pass that code on.
typedef CUnknown* (*LPFNNewCOMObject)(LPUNKNOWN outer, HRESULT* phr);
typedef void (*LPFNInitRoutine)(BOOL bLoading, const CLSID* rclsid);

struct CFactoryTemplate {
    const WCHAR* m_Name;
    const CLSID* m_ClsID;
    LPFNNewCOMObject m_lpfnNew;
    // May be null. Otherwise called with TRUE at process attach and FALSE at process detach.
    LPFNInitRoutine m_lpfnInit;
};
extern CFactoryTemplate g_Templates[];
// Must equal the number of entries in g_Templates, as it is the only bound of the loops over the
// table.
extern int g_cTemplates;

class CClassFactory final : public IClassFactory, public CBaseObject {
public:
    explicit CClassFactory(const CFactoryTemplate* entry) : m_pTemplate(entry) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP CreateInstance(LPUNKNOWN outer, REFIID riid, void** ppv) override;
    STDMETHODIMP LockServer(BOOL lock) override;

private:
    LONG m_cRef = 0;
    // Borrowed from the static table, never freed here.
    const CFactoryTemplate* m_pTemplate;
};

// Movable global memory and its locked address.
struct CGlobalBuffer {
    HGLOBAL handle = nullptr;
    void* locked = nullptr;
    // There is no destructor, so the owner must call this. A copy shares the same handle, and only
    // one of the two may be released.
    void release();
};

// A handle closed on release.
struct CHandleHolder {
    HANDLE handle = nullptr;
    // Null is the only empty value, so a holder must not be given INVALID_HANDLE_VALUE.
    void release();
};

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv);
STDAPI DllCanUnloadNow();
STDAPI DllRegisterServer();
STDAPI DllUnregisterServer();
extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD reason, LPVOID reserved);
