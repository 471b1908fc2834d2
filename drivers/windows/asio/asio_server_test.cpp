// The driver as an in-process server: registration, the class factory, and a host that
// finds the driver in the ASIO list and creates it through COM.
#include <gtest/gtest.h>

#include <iasiodrv.h>
#include <objbase.h>
#include <win32_registry_store.h>
#include <win32_sim_exec.h>
#include <windows.h>

#include <string>

#include "asio_test_rig.h"

namespace {

const std::u16string kClassKey =
    u"HKEY_CLASSES_ROOT\\CLSID\\{DF509550-3355-48dd-A050-CEFE82EE84B9}";
const std::u16string kListKey = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\ASIO\\PM-44";

typedef HRESULT(STDMETHODCALLTYPE* ServerProc)();
typedef HRESULT(STDMETHODCALLTYPE* GetClassProc)(REFCLSID, REFIID, void**);

std::u16string text(const std::u16string& key, const std::u16string& name) {
    win32reg::Value v;
    if (!win32reg::getValue(key, name, &v)) return u"<none>";
    std::u16string t(reinterpret_cast<const char16_t*>(v.data.data()), v.data.size() / 2);
    while (!t.empty() && t.back() == 0) t.pop_back();  // stored with its terminator
    return t;
}

// Everything below a key, as text, to compare registry states.
std::u16string dump(const std::u16string& key) {
    if (!win32reg::keyExists(key)) return {};
    std::u16string out = key + u"\n";
    for (const auto& n : win32reg::valueNames(key)) out += n + u"=" + text(key, n) + u"\n";
    for (const auto& s : win32reg::subkeyNames(key)) out += dump(key + u"\\" + s);
    return out;
}

// The keys every system has.
void standardKeys() {
    win32reg::createKey(u"HKEY_CLASSES_ROOT\\CLSID");
    win32reg::createKey(u"HKEY_LOCAL_MACHINE\\SOFTWARE");
}

class AsioServer : public ::testing::Test {
protected:
    void SetUp() override {
        win32SimSetSystemDirectory(KZ_ASIO_SYSTEM_DIR);
        win32reg::reset();
        standardKeys();
        const std::string dll = std::string("Z:") + KZ_ASIO_SYSTEM_DIR + "/Kxas1127.dll";
        module_ = LoadLibraryA(dll.c_str());
        ASSERT_TRUE(module_);
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
    }
    void TearDown() override {
        CoUninitialize();
        FreeLibrary(module_);
        CoFreeUnusedLibraries();
    }
    HRESULT call(const char* name) {
        auto f =
            reinterpret_cast<ServerProc>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
        return f ? f() : E_FAIL;
    }
    std::u16string ourPath() { return text(kClassKey + u"\\InprocServer32", u""); }

    HMODULE module_ = nullptr;
};

TEST_F(AsioServer, RegisterWritesTheClassAndTheAsioListOnceHoweverOften) {
    ASSERT_EQ(call("DllRegisterServer"), S_OK);
    EXPECT_EQ(text(kClassKey, u""), u"PM-44");
    const std::u16string path = ourPath();
    EXPECT_EQ(path.substr(0, 3), u"Z:\\");
    EXPECT_EQ(path.substr(path.size() - 13), u"\\Kxas1127.dll");
    EXPECT_EQ(text(kClassKey + u"\\InprocServer32", u"ThreadingModel"), u"Apartment");
    EXPECT_EQ(text(kListKey, u"CLSID"), u"{DF509550-3355-48dd-A050-CEFE82EE84B9}");
    EXPECT_EQ(text(kListKey, u"Description"), u"PM-44");
    const std::u16string once = dump(kClassKey) + dump(kListKey);
    ASSERT_EQ(call("DllRegisterServer"), S_OK);
    EXPECT_EQ(dump(kClassKey) + dump(kListKey), once);
    ASSERT_EQ(call("DllUnregisterServer"), S_OK);
    EXPECT_FALSE(win32reg::keyExists(kClassKey));
    EXPECT_FALSE(win32reg::keyExists(kListKey));
    EXPECT_TRUE(win32reg::keyExists(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\ASIO"));
    EXPECT_EQ(call("DllUnregisterServer"), S_OK);  // nothing left to remove
}

TEST_F(AsioServer, AClassIdOwnedByAnotherFileStaysItsOwn) {
    // Another file, and one named by a path too long to compare (360 bytes or more).
    for (const std::u16string& other : {std::u16string(u"Z:\\opt\\other\\Other.dll"),
                                        u"Z:\\" + std::u16string(400, u'a') + u"\\Kxas1127.dll"}) {
        win32reg::reset();
        standardKeys();
        const std::u16string server = kClassKey + u"\\InprocServer32";
        ASSERT_TRUE(win32reg::createKey(server));
        win32reg::Value v{REG_SZ, {}};
        v.data.assign(reinterpret_cast<const uint8_t*>(other.c_str()),
                      reinterpret_cast<const uint8_t*>(other.c_str() + other.size() + 1));
        win32reg::setValue(server, u"", v);
        const std::u16string before = dump(kClassKey);
        ASSERT_EQ(call("DllRegisterServer"), S_OK);
        EXPECT_EQ(dump(kClassKey), before);
        EXPECT_EQ(text(kListKey, u"Description"), u"PM-44");
        ASSERT_EQ(call("DllUnregisterServer"), S_OK);
        EXPECT_EQ(dump(kClassKey), before);
        EXPECT_FALSE(win32reg::keyExists(kListKey));
    }
}

TEST_F(AsioServer, ClassFactoryAndUnloading) {
    auto get = reinterpret_cast<GetClassProc>(
        reinterpret_cast<void*>(GetProcAddress(module_, "DllGetClassObject")));
    ASSERT_TRUE(get);
    CLSID clsid;
    ASSERT_EQ(CLSIDFromString(u"{DF509550-3355-48dd-A050-CEFE82EE84B9}", &clsid), S_OK);
    void* p = nullptr;
    EXPECT_EQ(get(IID_IUnknown, IID_IClassFactory, &p), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(get(clsid, clsid, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(get(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    EXPECT_EQ(call("DllCanUnloadNow"), S_FALSE);  // a factory is held
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &p), E_NOINTERFACE);
    IUnknown* outer = reinterpret_cast<IUnknown*>(factory);
    EXPECT_EQ(factory->CreateInstance(outer, clsid, &p), E_NOINTERFACE);
    EXPECT_EQ(factory->CreateInstance(nullptr, clsid, nullptr), E_POINTER);
    IASIO* asio = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, clsid, reinterpret_cast<void**>(&asio)), S_OK);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    factory->Release();
    EXPECT_EQ(asio->init(nullptr), ASIOFalse);  // no unit plugged
    asio->Release();
    EXPECT_EQ(call("DllCanUnloadNow"), S_FALSE);  // still locked
    ASSERT_EQ(get(clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)), S_OK);
    factory->LockServer(FALSE);
    factory->Release();
    // The refused objects went as well.
    EXPECT_EQ(call("DllCanUnloadNow"), S_OK);
}

// What an ASIO host does: the ASIO list, CoCreateInstance, then streaming.
struct Counter {
    static inline std::atomic<int> switches{0};
    static void bufferSwitch(long, ASIOBool) { ++switches; }
};

TEST_F(AsioServer, AHostCreatesTheDriverThroughComAndStreams) {
    AsioRig rig;  // forgets the registry: register after it
    standardKeys();
    rig.plug();
    ASSERT_EQ(call("DllRegisterServer"), S_OK);
    char clsidText[64] = {};
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ASIO\\PM-44", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD size = sizeof(clsidText) - 1;
    ASSERT_EQ(
        RegQueryValueExA(key, "CLSID", nullptr, nullptr, reinterpret_cast<BYTE*>(clsidText), &size),
        ERROR_SUCCESS);
    RegCloseKey(key);
    WCHAR wide[64] = {};
    for (int i = 0; clsidText[i]; ++i) wide[i] = static_cast<WCHAR>(clsidText[i]);
    CLSID clsid;
    ASSERT_EQ(CLSIDFromString(wide, &clsid), S_OK);
    IASIO* asio = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, clsid,
                               reinterpret_cast<void**>(&asio)),
              S_OK);
    ASSERT_EQ(asio->init(nullptr), ASIOTrue);
    long in, out, mn, mx, pref, gran;
    ASSERT_EQ(asio->getChannels(&in, &out), ASE_OK);
    ASSERT_EQ(asio->getBufferSize(&mn, &mx, &pref, &gran), ASE_OK);
    ASIOBufferInfo infos[4] = {
        {ASIOTrue, 0, {}}, {ASIOTrue, 1, {}}, {ASIOFalse, 0, {}}, {ASIOFalse, 1, {}}};
    ASIOCallbacks callbacks{Counter::bufferSwitch, nullptr, nullptr, nullptr};
    ASSERT_EQ(asio->createBuffers(infos, 4, pref, &callbacks), ASE_OK);
    Counter::switches = 0;
    ASSERT_EQ(asio->start(), ASE_OK);
    rig.advanceMs(500);
    EXPECT_EQ(asio->stop(), ASE_OK);
    EXPECT_NEAR(Counter::switches.load(), 1 + 44100.0 / pref / 2, 3.0);
    // The panel comes from the driver's own folder.
    win32SimExecReset();
    asio->controlPanel();
    ASSERT_EQ(win32SimExecCalls().size(), 1u);
    std::string folder = std::string("Z:") + KZ_ASIO_SYSTEM_DIR;
    for (char& c : folder)
        if (c == '/') c = '\\';
    EXPECT_EQ(win32SimExecCalls()[0].commandLine, "\"" + folder + "\\Kxdp1127.exe\" DrvConfig 0");
    EXPECT_EQ(asio->disposeBuffers(), ASE_OK);
    asio->Release();
}

TEST_F(AsioServer, TheThirtyTwoBitBuildRegistersItsFileAndStartsThePanelThroughItsHost) {
    const std::string dll = std::string("Z:") + KZ_ASIO_SYSTEM_DIR + "/Kxaw1127.dll";
    HMODULE other = LoadLibraryA(dll.c_str());
    ASSERT_TRUE(other);
    auto reg = reinterpret_cast<ServerProc>(
        reinterpret_cast<void*>(GetProcAddress(other, "DllRegisterServer")));
    ASSERT_EQ(reg(), S_OK);
    const std::u16string path = ourPath();
    EXPECT_EQ(path.substr(path.size() - 13), u"\\Kxaw1127.dll");
    CLSID clsid;
    CLSIDFromString(u"{DF509550-3355-48dd-A050-CEFE82EE84B9}", &clsid);
    IASIO* asio = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, clsid,
                               reinterpret_cast<void**>(&asio)),
              S_OK);
    win32SimExecReset();
    EXPECT_EQ(asio->controlPanel(), ASE_OK);
    std::string folder = std::string("Z:") + KZ_ASIO_SYSTEM_DIR;
    for (char& c : folder)
        if (c == '/') c = '\\';
    ASSERT_EQ(win32SimExecCalls().size(), 1u);
    EXPECT_EQ(win32SimExecCalls()[0].commandLine,
              "\"" + folder + "\\Kxah1127.dat\" \"" + folder + "\\Kxdp1127.exe\" DrvConfig 0");
    asio->Release();
    // Our registration goes; the 64-bit build's unregistration leaves it, as it names
    // another file.
    EXPECT_EQ(call("DllUnregisterServer"), S_OK);
    EXPECT_TRUE(win32reg::keyExists(kClassKey));
    auto unreg = reinterpret_cast<ServerProc>(
        reinterpret_cast<void*>(GetProcAddress(other, "DllUnregisterServer")));
    EXPECT_EQ(unreg(), S_OK);
    EXPECT_FALSE(win32reg::keyExists(kClassKey));
    CoFreeUnusedLibraries();
    FreeLibrary(other);
}

TEST_F(AsioServer, CoCreateInstanceWithoutRegistrationOrInitialisation) {
    CLSID clsid;
    CLSIDFromString(u"{DF509550-3355-48dd-A050-CEFE82EE84B9}", &clsid);
    void* p = nullptr;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, clsid, &p),
              REGDB_E_CLASSNOTREG);
    CoUninitialize();
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, clsid, &p),
              CO_E_NOTINITIALIZED);
    CoInitialize(nullptr);
}

}  // namespace
