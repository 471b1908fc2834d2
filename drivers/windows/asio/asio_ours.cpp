#include "asio_ours.h"

#include <stdio.h>
#include <string.h>

#include <new>
#include <string>

#include "asio_model.h"

CFactoryTemplate g_Templates[] = {
    {TEXT("PM-44"), &CLSID_AsioOurs, AsioOurs::CreateInstance, nullptr},
};
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);

namespace {

void splitWords(uint64_t v, unsigned long* hi, unsigned long* lo) {
    *hi = static_cast<unsigned long>(v >> 32);
    *lo = static_cast<unsigned long>(v & 0xFFFFFFFFu);
}

// The folder this driver's file lies in, with its trailing backslash; empty if unknown.
std::string ownFolder() {
    char path[MAX_PATH + 1] = {};
    const DWORD n = GetModuleFileNameA(g_hInst, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return {};
    std::string s(path, n);
    const size_t slash = s.rfind('\\');
    if (slash == std::string::npos) return {};
    return s.substr(0, slash + 1);
}

}  // namespace

CUnknown* AsioOurs::CreateInstance(LPUNKNOWN outer, HRESULT* phr) {
    return new (std::nothrow) AsioOurs(outer, phr);
}

AsioOurs::AsioOurs(LPUNKNOWN outer, HRESULT*) : CUnknown(outer) {
    kxwmFormatTailDefaults(&m_settings.state);
    InitializeCriticalSection(&m_pos.positionLock);
    InitializeCriticalSection(&m_pos.pollLock);
    if (m_thread.queryDevices()) {
        for (int s = 0; s < kAsioSlots; ++s) {
            if (!m_thread.m_opened[s]) continue;
            AsioTwoWords sync{0, m_thread.m_slots[s].clockSync};
            m_thread.slotIoctl(s, IOCTL_KXWM_ASIO_SYNC_TIME, &sync, sizeof(sync), &sync,
                               sizeof(sync));
        }
        m_thread.masterIoctl(IOCTL_KXWM_GET_SETTINGS, &m_settings, sizeof(m_settings), &m_settings,
                             sizeof(m_settings));
    } else {
        snprintf(m_errorText, sizeof(m_errorText), "%s",
                 "Can not found a device. Please connect the device.");
    }
}

AsioOurs::~AsioOurs() {
    stop();
    disposeBuffers();
    m_thread.closeDevices();
    DeleteCriticalSection(&m_pos.positionLock);
    DeleteCriticalSection(&m_pos.pollLock);
}

HRESULT STDMETHODCALLTYPE AsioOurs::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    // Hosts ask for the driver by its class id.
    if (riid == CLSID_AsioOurs) return GetInterface(static_cast<IASIO*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

ASIOBool AsioOurs::init(void*) { return m_thread.m_unitCount > 0 ? ASIOTrue : ASIOFalse; }

void AsioOurs::getDriverName(char* name) {
    if (name) memcpy(name, kAsioDriverName, sizeof(kAsioDriverName));
}

long AsioOurs::getDriverVersion() { return 1; }

void AsioOurs::getErrorMessage(char* text) {
    if (!text) return;
    const size_t n = strnlen(m_errorText, 123);
    memcpy(text, m_errorText, n);
    text[n] = 0;
}

ASIOError AsioOurs::start() {
    if (noDevice()) return ASE_NotPresent;
    if (m_pos.bufferSize == 0) return ASE_InvalidMode;
    if (m_pos.running) stop();
    m_pos.currentHalf = 0;
    m_pos.total = 0;
    EnterCriticalSection(&m_pos.positionLock);
    m_pos.samplePosition = 0;
    m_pos.stampMs = m_pos.lastSwitchMs = timeGetTime();
    LeaveCriticalSection(&m_pos.positionLock);
    m_thread.clearBuffers();
    m_thread.bufferSwitch();
    m_pos.running = true;
    if (!m_thread.attach()) {
        stop();
        return ASE_NotPresent;
    }
    return ASE_OK;
}

ASIOError AsioOurs::stop() {
    if (noDevice()) return ASE_NotPresent;
    if (m_pos.bufferSize == 0) return ASE_InvalidMode;
    m_pos.running = false;
    m_thread.detach();
    EnterCriticalSection(&m_pos.pollLock);  // waits out a poll in progress
    LeaveCriticalSection(&m_pos.pollLock);
    return ASE_OK;
}

ASIOError AsioOurs::getChannels(long* numInputs, long* numOutputs) {
    if (noDevice()) return ASE_NotPresent;
    if (!numInputs || !numOutputs) return ASE_InvalidParameter;
    *numInputs = m_thread.m_unitCount * m_thread.m_inputsPerUnit;
    *numOutputs = m_thread.m_unitCount * m_thread.m_outputsPerUnit;
    return ASE_OK;
}

ASIOError AsioOurs::getLatencies(long* inputLatency, long* outputLatency) {
    if (noDevice()) return ASE_NotPresent;
    if (!inputLatency || !outputLatency) return ASE_InvalidParameter;
    AsioLatencyRecord l{0, 0, 0};
    if (!m_thread.masterIoctl(IOCTL_KXWM_ASIO_GET_LATENCIES, &l, sizeof(l), &l, sizeof(l)))
        l = {0, 0, 0};
    long size = m_pos.bufferSize;
    if (size == 0) {
        AsioKernelBufferSize sizes{};
        if (m_thread.bufferSizes(&sizes)) size = sizes.preferredSize;
    }
    *inputLatency = l.inputLatency + size;
    *outputLatency = size + l.outputLatency;
    return ASE_OK;
}

ASIOError AsioOurs::getBufferSize(long* minSize, long* maxSize, long* preferredSize,
                                  long* granularity) {
    if (noDevice()) return ASE_NotPresent;
    if (!minSize || !maxSize || !preferredSize || !granularity) return ASE_InvalidParameter;
    AsioKernelBufferSize sizes{};
    if (!m_thread.bufferSizes(&sizes)) return ASE_NotPresent;
    *minSize = sizes.minSize;
    *maxSize = sizes.maxSize;
    *preferredSize = sizes.preferredSize;
    *granularity = sizes.granularity;
    return ASE_OK;
}

ASIOError AsioOurs::sampleRateCheck(ASIOSampleRate rate) {
    if (noDevice()) return ASE_NotPresent;
    const double current = m_thread.m_sampleRate;
    return (current - 0.1 < rate && rate < current + 0.1) ? ASE_OK : ASE_NoClock;
}

ASIOError AsioOurs::canSampleRate(ASIOSampleRate rate) { return sampleRateCheck(rate); }
ASIOError AsioOurs::setSampleRate(ASIOSampleRate rate) { return sampleRateCheck(rate); }

ASIOError AsioOurs::getSampleRate(ASIOSampleRate* rate) {
    if (noDevice()) return ASE_NotPresent;
    if (!rate) return ASE_InvalidParameter;
    *rate = m_thread.m_sampleRate;
    return ASE_OK;
}

ASIOError AsioOurs::getClockSources(ASIOClockSource* clocks, long* numSources) {
    if (noDevice()) return ASE_NotPresent;
    if (!clocks || !numSources) return ASE_InvalidParameter;
    clocks[0].index = 0;
    clocks[0].associatedChannel = 0;
    clocks[0].associatedGroup = 0;
    clocks[0].isCurrentSource = ASIOTrue;
    snprintf(clocks[0].name, sizeof(clocks[0].name), "%s", "Internal");
    *numSources = 1;
    return ASE_OK;
}

ASIOError AsioOurs::setClockSource(long reference) {
    if (noDevice()) return ASE_NotPresent;
    return reference == 0 ? ASE_OK : ASE_InvalidParameter;
}

ASIOError AsioOurs::getSamplePosition(ASIOSamples* sPos, ASIOTimeStamp* tStamp) {
    if (noDevice()) return ASE_NotPresent;
    if (!sPos || !tStamp) return ASE_InvalidParameter;
    EnterCriticalSection(&m_pos.positionLock);
    const uint64_t position = m_pos.samplePosition;
    const uint64_t stampNs = uint64_t{m_pos.stampMs} * 1000000u;
    LeaveCriticalSection(&m_pos.positionLock);
    splitWords(position, &sPos->hi, &sPos->lo);
    splitWords(stampNs, &tStamp->hi, &tStamp->lo);
    return ASE_OK;
}

ASIOError AsioOurs::getChannelInfo(ASIOChannelInfo* info) {
    if (noDevice()) return ASE_NotPresent;
    if (!info) return ASE_InvalidParameter;
    const bool input = info->isInput != ASIOFalse;
    const long count =
        m_thread.m_unitCount * (input ? m_thread.m_inputsPerUnit : m_thread.m_outputsPerUnit);
    if (info->channel < 0 || info->channel >= count || info->channel >= kAsioMaxChannels)
        return ASE_InvalidParameter;
    int slot = 0, k = 0;
    if (!m_thread.locateChannel(input, info->channel, &slot, &k)) return ASE_InvalidParameter;
    info->isActive = (input ? m_thread.m_inputActive : m_thread.m_outputActive)[info->channel]
                         ? ASIOTrue
                         : ASIOFalse;
    info->channelGroup = 0;
    info->type = (m_thread.m_sampleBytes == 3 || m_thread.m_sampleBytes == 4) ? ASIOSTInt32LSB
                                                                              : ASIOSTInt16LSB;
    const char* base = input ? (k == 0 ? "IN" : "IN(R)") : (k == 0 ? "OUT" : "OUT(R)");
    if (slot == 0)
        snprintf(info->name, sizeof(info->name), "%s", base);
    else
        snprintf(info->name, sizeof(info->name), "%s (%d)", base, slot + 1);
    return ASE_OK;
}

ASIOError AsioOurs::createBuffers(ASIOBufferInfo* infos, long count, long size,
                                  ASIOCallbacks* callbacks) {
    if (noDevice()) return ASE_NotPresent;
    if (!infos || count <= 0) return ASE_InvalidParameter;
    const long inputs = m_thread.m_unitCount * m_thread.m_inputsPerUnit;
    const long outputs = m_thread.m_unitCount * m_thread.m_outputsPerUnit;
    long wantIn = 0, wantOut = 0;
    for (long i = 0; i < count; ++i) {
        const bool input = infos[i].isInput != ASIOFalse;
        (input ? wantIn : wantOut) += 1;
        if (infos[i].channelNum < 0 || infos[i].channelNum >= (input ? inputs : outputs))
            return ASE_InvalidParameter;
    }
    if (wantIn > inputs || wantOut > outputs || wantIn > kAsioMaxChannels ||
        wantOut > kAsioMaxChannels)
        return ASE_InvalidParameter;
    // Buffers of an earlier call go first, so that no kernel mapping is lost.
    if (m_pos.bufferSize != 0) disposeBuffers();
    if (!m_thread.allocateBuffers(size)) return ASE_NoMemory;
    int nIn = 0, nOut = 0;
    for (long i = 0; i < count; ++i) {
        ASIOBufferInfo& info = infos[i];
        const bool input = info.isInput != ASIOFalse;
        int slot = 0, k = 0;
        m_thread.locateChannel(input, info.channelNum, &slot, &k);
        AsioChannelMapEntry* map = input ? m_thread.m_inputMap : m_thread.m_outputMap;
        int& used = input ? nIn : nOut;
        map[used++] = {slot, k};
        (input ? m_thread.m_inputActive : m_thread.m_outputActive)[info.channelNum] = 1;
        info.buffers[0] = m_thread.channelHalf(slot, input, k, 0);
        info.buffers[1] = m_thread.channelHalf(slot, input, k, 1);
    }
    m_pos.callbacks = callbacks;
    m_pos.bufferSize = size;
    return ASE_OK;
}

ASIOError AsioOurs::disposeBuffers() {
    if (noDevice()) return ASE_NotPresent;
    if (m_pos.bufferSize == 0) return ASE_InvalidMode;
    stop();
    m_thread.freeBuffers();
    m_pos.callbacks = nullptr;
    m_pos.bufferSize = 0;
    return ASE_OK;
}

ASIOError AsioOurs::controlPanel() {
    // The panel is started from this driver's own folder by its full path, never found
    // through the host's folders or PATH.
    const std::string folder = ownFolder();
    char command[3 * MAX_PATH];
    if (kAsio32BitBuild)
        snprintf(command, sizeof(command), "\"%s%s\" \"%s%s\" DrvConfig %d", folder.c_str(),
                 kAsioPanelHost, folder.c_str(), kAsioPanelProgram, 0);
    else
        snprintf(command, sizeof(command), "\"%s%s\" DrvConfig %d", folder.c_str(),
                 kAsioPanelProgram, 0);
    if (folder.empty() || WinExec(command, SW_SHOW) < 32)
        MessageBoxA(nullptr, command, nullptr, MB_OK);
    return ASE_OK;
}

ASIOError AsioOurs::future(long selector, void*) {
    if (selector < 1 || selector > 16) return ASE_InvalidParameter;
    if (selector == kAsioSetInputMonitor || selector == kAsioCanInputMonitor) return ASE_SUCCESS;
    return ASE_NotPresent;
}

ASIOError AsioOurs::outputReady() { return ASE_OK; }
