/*
 * Tests class id parsing and printing, and the failure answers of CoCreateInstance, against a
 * registry store that the test resets and fills directly. The second test depends on its order: it
 * goes from uninitialised, to initialised with nothing registered, to registered with server paths
 * that cannot be loaded.
 */
#include <gtest/gtest.h>

#include <objbase.h>
#include <win32_registry_store.h>

#include <string>

namespace {

TEST(Com, ClassIdTextRoundTripsAndBadTextIsRefused) {
    CLSID id;
    ASSERT_EQ(CLSIDFromString(u"{df509550-3355-48dd-A050-CEFE82EE84B9}", &id), S_OK);
    EXPECT_EQ(id.Data1, 0xdf509550u);
    EXPECT_EQ(id.Data4[7], 0xb9);
    // 39 units hold 36 digits and hyphens, two braces and the terminator. The returned count
    // includes the terminator, and a buffer of 38 gets 0.
    WCHAR text[39];
    EXPECT_EQ(StringFromGUID2(id, text, 39), 39);
    EXPECT_EQ(std::u16string(text), u"{DF509550-3355-48DD-A050-CEFE82EE84B9}");
    EXPECT_EQ(StringFromGUID2(id, text, 38), 0);
    for (const char16_t* bad :
         {u"", u"DF509550-3355-48dd-A050-CEFE82EE84B9", u"{DF509550-3355-48dd-A050-CEFE82EE84BX}",
          u"{DF509550+3355-48dd-A050-CEFE82EE84B9}", u"{DF509550-3355-48dd-A050-CEFE82EE84B9"})
        EXPECT_EQ(CLSIDFromString(bad, &id), CO_E_CLASSSTRING)
            << std::string(bad, bad + std::u16string(bad).size());
    EXPECT_EQ(CLSIDFromString(nullptr, &id), E_INVALIDARG);
}

TEST(Com, CreateInstanceNeedsInitialisationAndARegisteredLoadableServer) {
    win32reg::reset();
    CLSID id;
    CLSIDFromString(u"{00000001-0002-0003-0405-060708090A0B}", &id);
    // Starts non-null so that the later null check proves the failed call cleared it.
    void* p = &id;
    EXPECT_EQ(CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p),
              CO_E_NOTINITIALIZED);
    EXPECT_EQ(p, nullptr);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    // A repeated initialisation answers S_FALSE but still counts, so it is paired with its own
    // CoUninitialize and COM stays up for the calls below.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    CoUninitialize();
    EXPECT_EQ(CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoCreateInstance(id, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &p),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, nullptr),
              E_POINTER);
    // A registered file that does not exist, or is named without its folder, is not loaded.
    for (const std::u16string path : {u"Z:\\nonexistent\\x.dll", u"x.dll"}) {
        const std::u16string key =
            u"HKEY_CLASSES_ROOT\\CLSID\\{00000001-0002-0003-0405-060708090A0B}\\InprocServer32";
        win32reg::createKey(key);
        win32reg::Value v{REG_SZ, {}};
        // Stores the raw UTF-16 bytes with their terminator: x.dll is 5 units, so 12 bytes are
        // written.
        v.data.assign(reinterpret_cast<const uint8_t*>(path.c_str()),
                      reinterpret_cast<const uint8_t*>(path.c_str() + path.size() + 1));
        win32reg::setValue(key, u"", v);
        EXPECT_EQ(CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p),
                  CO_E_DLLNOTFOUND);
    }
    CoUninitialize();
}

}  // namespace
