// Core of the class library: CObject with its run-time class, exceptions, strings and
// the point, size and rectangle classes.
#pragma once

#include <windows.h>
#include <tchar.h>

#include <afxstr.h>
#include <atltypes.h>

#define afx_msg
#define AFX_MSG_CALL
#define AFXAPI WINAPI
#ifndef PASCAL
#define PASCAL WINAPI
#endif
#ifndef AFX_IDS_APP_TITLE
#define AFX_IDS_APP_TITLE 0xE000
#endif

// Clang warns when a class marks some overrides and not others; the declarations the
// macros add carry no mark (as in the library), so that warning is off for them alone.
#ifdef __clang__
#define AFX_MACRO_DECLS_BEGIN_       \
    _Pragma("clang diagnostic push") \
        _Pragma("clang diagnostic ignored \"-Winconsistent-missing-override\"")
#define AFX_MACRO_DECLS_END_ _Pragma("clang diagnostic pop")
#else
#define AFX_MACRO_DECLS_BEGIN_
#define AFX_MACRO_DECLS_END_
#endif

class CObject;

struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;
    CObject* (*m_pfnCreateObject)();
    CRuntimeClass* (*m_pfnGetBaseClass)();
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

#define DECLARE_DYNAMIC(class_name)                 \
public:                                             \
    static CRuntimeClass* GetThisClass();           \
    AFX_MACRO_DECLS_BEGIN_                          \
    virtual CRuntimeClass* GetRuntimeClass() const; \
    AFX_MACRO_DECLS_END_

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();

#define IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, creator)                         \
    CRuntimeClass* class_name::GetThisClass() {                                               \
        static CRuntimeClass rc = {#class_name, static_cast<int>(sizeof(class_name)), 0xFFFF, \
                                   creator, &base_class_name::GetThisClass};                  \
        return &rc;                                                                           \
    }                                                                                         \
    CRuntimeClass* class_name::GetRuntimeClass() const { return class_name::GetThisClass(); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)           \
    CObject* class_name::CreateObject() { return new class_name; } \
    IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, &class_name::CreateObject)

class CObject {
public:
    virtual ~CObject() = default;
    static CRuntimeClass* GetThisClass();
    virtual CRuntimeClass* GetRuntimeClass() const;
    BOOL IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// Exceptions are thrown as pointers and deleted by whoever catches them, as in the library.
class CException : public CObject {
public:
    DECLARE_DYNAMIC(CException)
    void Delete() { delete this; }
};

class CUserException : public CException {
public:
    DECLARE_DYNAMIC(CUserException)
};

class CNotSupportedException : public CException {
public:
    DECLARE_DYNAMIC(CNotSupportedException)
};

[[noreturn]] void AFXAPI AfxThrowUserException();
[[noreturn]] void AFXAPI AfxThrowNotSupportedException();

HINSTANCE AFXAPI AfxGetInstanceHandle();
HINSTANCE AFXAPI AfxGetResourceHandle();
void AFXAPI AfxSetResourceHandle(HINSTANCE instance);
