// A scripted ASIO driver for host tests: registered under HKLM\SOFTWARE\ASIO and as a class
// object of the test program, so that the host library finds and creates it as it would a
// real driver. The test plays the driver's thread: it fills the input halves and calls the
// callbacks it was handed.
#pragma once

#include <asio.h>
#include <iasiodrv.h>
#include <objbase.h>
#include <win32_ansi.h>
#include <win32_registry_store.h>
#include <win32_sim.h>
#include <windows.h>

#include <string.h>

#include <string>
#include <vector>

class FakeAsioDriver : public IASIO {
public:
    // --- What the test sets
    bool initOk = true;
    std::string name = "Fake Driver";
    std::string errorText;
    long version = 3;
    long inputs = 2, outputs = 2;
    long minSize = 64, maxSize = 2048, preferred = 256, granularity = -1;
    double rate = 44100.0;
    bool rateSettable = true;  // setSampleRate answers ASE_OK and takes the rate
    ASIOError getRateResult = ASE_OK;
    ASIOError outputReadyResult = ASE_OK;
    ASIOError createResult = ASE_OK;
    ASIOError channelInfoResult = ASE_OK;
    ASIOError latenciesResult = ASE_OK;
    ASIOError startResult = ASE_OK;
    ASIOSampleType inputType = ASIOSTInt32LSB;
    ASIOSampleType outputType = ASIOSTInt32LSB;
    std::vector<ASIOSampleType> inputTypes;  // per input channel, over inputType

    // --- What the driver saw
    long refs = 0;
    std::vector<double> rateSets;
    int outputReadyCalls = 0;
    int starts = 0, stops = 0, disposes = 0;
    ASIOCallbacks* callbacks = nullptr;
    std::vector<ASIOBufferInfo> created;
    long createdSize = 0;

    // Halves of the created records, 8 bytes a sample so that every type fits.
    std::vector<std::vector<unsigned char>> storage;

    ASIOSampleType typeOf(bool input, long channel) const {
        if (!input) return outputType;
        if (channel >= 0 && static_cast<size_t>(channel) < inputTypes.size())
            return inputTypes[static_cast<size_t>(channel)];
        return inputType;
    }
    // The half of created record `record`.
    unsigned char* half(size_t record, int index) {
        return static_cast<unsigned char*>(created[record].buffers[index]);
    }

    // IUnknown: the object belongs to the test; the count shows who still holds it.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
        *ppv = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--refs); }

    ASIOBool init(void*) override { return initOk ? ASIOTrue : ASIOFalse; }
    void getDriverName(char* out) override { snprintf(out, 32, "%s", name.c_str()); }
    long getDriverVersion() override { return version; }
    void getErrorMessage(char* out) override { snprintf(out, 124, "%s", errorText.c_str()); }
    ASIOError start() override {
        ++starts;
        return startResult;
    }
    ASIOError stop() override {
        ++stops;
        return ASE_OK;
    }
    ASIOError getChannels(long* in, long* out) override {
        *in = inputs;
        *out = outputs;
        return ASE_OK;
    }
    ASIOError getLatencies(long* in, long* out) override {
        *in = preferred + 10;
        *out = preferred + 20;
        return latenciesResult;
    }
    ASIOError getBufferSize(long* mn, long* mx, long* pref, long* gran) override {
        *mn = minSize;
        *mx = maxSize;
        *pref = preferred;
        *gran = granularity;
        return ASE_OK;
    }
    ASIOError canSampleRate(ASIOSampleRate r) override {
        return rateSettable || r == rate ? ASE_OK : ASE_NoClock;
    }
    ASIOError getSampleRate(ASIOSampleRate* r) override {
        *r = rate;
        return getRateResult;
    }
    ASIOError setSampleRate(ASIOSampleRate r) override {
        rateSets.push_back(r);
        if (!rateSettable) return ASE_NoClock;
        rate = r;
        return ASE_OK;
    }
    ASIOError getClockSources(ASIOClockSource*, long* n) override {
        *n = 0;
        return ASE_OK;
    }
    ASIOError setClockSource(long) override { return ASE_OK; }
    ASIOError getSamplePosition(ASIOSamples* s, ASIOTimeStamp* t) override {
        *s = ASIOSamples{0, 1000};
        *t = ASIOTimeStamp{0, 2000};
        return ASE_OK;
    }
    ASIOError getChannelInfo(ASIOChannelInfo* info) override {
        if (channelInfoResult != ASE_OK) return channelInfoResult;
        info->isActive = ASIOTrue;
        info->channelGroup = 0;
        info->type = typeOf(info->isInput != ASIOFalse, info->channel);
        snprintf(info->name, sizeof(info->name), "%s %ld", info->isInput ? "In" : "Out",
                 info->channel);
        return ASE_OK;
    }
    ASIOError createBuffers(ASIOBufferInfo* infos, long n, long size, ASIOCallbacks* cb) override {
        if (createResult != ASE_OK) return createResult;
        storage.assign(static_cast<size_t>(n) * 2,
                       std::vector<unsigned char>(static_cast<size_t>(size) * 8, 0xAA));
        for (long i = 0; i < n; ++i) {
            infos[i].buffers[0] = storage[static_cast<size_t>(2 * i)].data();
            infos[i].buffers[1] = storage[static_cast<size_t>(2 * i + 1)].data();
        }
        created.assign(infos, infos + n);
        createdSize = size;
        callbacks = cb;
        return ASE_OK;
    }
    ASIOError disposeBuffers() override {
        ++disposes;
        return ASE_OK;
    }
    ASIOError controlPanel() override { return ASE_OK; }
    ASIOError future(long, void*) override { return ASE_InvalidParameter; }
    ASIOError outputReady() override {
        ++outputReadyCalls;
        return outputReadyResult;
    }
};

// The class factory that hands out one FakeAsioDriver.
class FakeAsioFactory : public IClassFactory {
public:
    explicit FakeAsioFactory(FakeAsioDriver* d) : driver_(d) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
        *ppv = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs_; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID riid, void** ppv) override {
        if (!driver_) return E_NOINTERFACE;
        return driver_->QueryInterface(riid, ppv);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    FakeAsioDriver* driver_;
    ULONG refs_ = 0;
};

// Writes one ASIO list entry (name, class id text, description) into the registry.
inline void fakeAsioListEntry(const char* name, const char* clsidText, const char* description) {
    const std::string key = std::string("SOFTWARE\\ASIO\\") + name;
    HKEY h;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                        nullptr) != ERROR_SUCCESS)
        return;
    if (clsidText)
        RegSetValueExA(h, "CLSID", 0, REG_SZ, reinterpret_cast<const BYTE*>(clsidText),
                       static_cast<DWORD>(strlen(clsidText) + 1));
    if (description)
        RegSetValueExA(h, "Description", 0, REG_SZ, reinterpret_cast<const BYTE*>(description),
                       static_cast<DWORD>(strlen(description) + 1));
    RegCloseKey(h);
}

// A driver registered for the length of a test: a fresh registry holding its list entry,
// and its class object in the COM stand-in.
class FakeAsioRegistration {
public:
    static constexpr const char* kClsid = "{6A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9}";

    FakeAsioRegistration(FakeAsioDriver* d, const char* name) : factory_(d) {
        win32SimRegistryUseFile(nullptr);
        win32reg::reset();
        win32reg::createKey(u"HKEY_LOCAL_MACHINE\\SOFTWARE");
        fakeAsioListEntry(name, kClsid, name);
        CoInitialize(nullptr);
        WCHAR wide[64] = {};
        for (int i = 0; kClsid[i]; ++i) wide[i] = static_cast<WCHAR>(kClsid[i]);
        CLSIDFromString(wide, &clsid_);
        CoRegisterClassObject(clsid_, &factory_, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                              &cookie_);
    }
    ~FakeAsioRegistration() {
        CoRevokeClassObject(cookie_);
        CoUninitialize();
    }
    FakeAsioRegistration(const FakeAsioRegistration&) = delete;
    FakeAsioRegistration& operator=(const FakeAsioRegistration&) = delete;

private:
    FakeAsioFactory factory_;
    CLSID clsid_{};
    DWORD cookie_ = 0;
};
