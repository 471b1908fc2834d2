// The ASIO driver object: the units of the device set as one ASIO device.
#pragma once

#include <iasiodrv.h>

#include "asio_ioctl.h"
#include "asio_thread.h"
#include "com_base.h"

class AsioOurs final : public IASIO, public CUnknown {
public:
    AsioOurs(LPUNKNOWN outer, HRESULT* phr);
    ~AsioOurs() override;

    static CUnknown* CreateInstance(LPUNKNOWN outer, HRESULT* phr);

    // IUnknown, forwarded to the outer unknown.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        return GetOwner()->QueryInterface(riid, ppv);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return GetOwner()->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return GetOwner()->Release(); }
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    ASIOBool init(void* sysHandle) override;
    void getDriverName(char* name) override;
    long getDriverVersion() override;
    void getErrorMessage(char* string) override;
    ASIOError start() override;
    ASIOError stop() override;
    ASIOError getChannels(long* numInputChannels, long* numOutputChannels) override;
    ASIOError getLatencies(long* inputLatency, long* outputLatency) override;
    ASIOError getBufferSize(long* minSize, long* maxSize, long* preferredSize,
                            long* granularity) override;
    ASIOError canSampleRate(ASIOSampleRate sampleRate) override;
    ASIOError getSampleRate(ASIOSampleRate* sampleRate) override;
    ASIOError setSampleRate(ASIOSampleRate sampleRate) override;
    ASIOError getClockSources(ASIOClockSource* clocks, long* numSources) override;
    ASIOError setClockSource(long reference) override;
    ASIOError getSamplePosition(ASIOSamples* sPos, ASIOTimeStamp* tStamp) override;
    ASIOError getChannelInfo(ASIOChannelInfo* info) override;
    ASIOError createBuffers(ASIOBufferInfo* bufferInfos, long numChannels, long bufferSize,
                            ASIOCallbacks* callbacks) override;
    ASIOError disposeBuffers() override;
    ASIOError controlPanel() override;
    ASIOError future(long selector, void* opt) override;
    ASIOError outputReady() override;

private:
    bool noDevice() const { return m_thread.m_unitCount == 0; }
    ASIOError sampleRateCheck(ASIOSampleRate rate);

    AsioPositionState m_pos;
    CAsioTh m_thread{&m_pos};
    char m_errorText[124] = {};
    // The master's settings, kept as they came: this driver reads none of them.
    KxwmClientSettings m_settings{};
};
