#include "tav_wave_mme.h"

#include "mem.h"
#include "tav_system.h"

#include <stdio.h>
#include <string.h>

CtavWDeviceMME::CtavWDeviceMME(UINT index) : deviceIndex(index) {
    memset(&caps, 0, sizeof caps);
    memset(name, 0, sizeof name);
    memset(headers, 0, sizeof headers);
    memset(&format, 0, sizeof format);
    waveInGetDevCapsW(deviceIndex, &caps, sizeof caps);
    for (int i = 0; i < MAXPNAMELEN - 1 && caps.szPname[i]; ++i) name[i] = caps.szPname[i];

    for (const MmeFormatChoice& choice : kMmeFormatChoices) {
        if (caps.dwFormats & choice.formats) {
            sampleRate = choice.sampleRate;
            bitsPerSample = choice.bitsPerSample;
            break;
        }
    }
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = caps.wChannels != 0 ? 2 : 1;
    format.nSamplesPerSec = static_cast<DWORD>(sampleRate);
    format.nBlockAlign = static_cast<WORD>(bitsPerSample / 8 * format.nChannels);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    format.wBitsPerSample = static_cast<WORD>(bitsPerSample);
    format.cbSize = 0;
}

// Capture still running is stopped first: the driver must not keep buffers that go with
// the object, nor the callback find it current.
CtavWDeviceMME::~CtavWDeviceMME() {
    if (handle && (headers[0].lpData || headers[1].lpData)) stop();
    clearCurrent();
    if (handle) close();
}

int CtavWDeviceMME::open() {
    if (sampleRate == 0 || bitsPerSample == 0) return 0;
    if (handle) return 1;  // a second open would lose the first handle
    HWAVEIN h = nullptr;
    if (waveInOpen(&h, deviceIndex, &format, reinterpret_cast<DWORD_PTR>(&mmeInputCallback), 0,
                   CALLBACK_FUNCTION) != MMSYSERR_NOERROR)
        return 0;
    handle = h;
    return 1;
}

int CtavWDeviceMME::start() {
    // Capture already running keeps its buffers: they are the driver's until they come back.
    if (headers[0].lpData || headers[1].lpData) return 1;
    memset(headers, 0, sizeof headers);
    const int bytes = captureBufferBytes();
    for (WAVEHDR& hdr : headers) {
        void* buffer = bytes > 0 ? memCalloc(bytes, "RecvPk") : nullptr;
        if (!buffer) continue;
        hdr.lpData = static_cast<LPSTR>(buffer);
        hdr.dwBufferLength = static_cast<DWORD>(bytes);
        waveInPrepareHeader(handle, &hdr, sizeof hdr);
        waveInAddBuffer(handle, &hdr, sizeof hdr);
    }
    waveInStart(handle);
    makeCurrent();
    return 1;
}

int CtavWDeviceMME::stop() {
    // Current and stopping, the callback leaves the buffers the reset hands back alone.
    stopping.store(1);
    makeCurrent();
    if (waveInStop(handle) == MMSYSERR_INVALHANDLE)
        printf("CtavWDeviceMME::disconnectIn(): waveInStop = MMSYSERR_INVALHANDLE\n");
    if (waveInReset(handle) == MMSYSERR_INVALHANDLE)
        printf("CtavWDeviceMME::disconnectIn(): waveInReset = MMSYSERR_INVALHANDLE\n");
    for (WAVEHDR& hdr : headers) {
        if (!hdr.lpData) continue;
        waveInUnprepareHeader(handle, &hdr, sizeof hdr);
        // A buffer the driver still holds is left to it rather than freed under it.
        if (hdr.dwFlags & WHDR_INQUEUE) continue;
        memFree(hdr.lpData);
        memset(&hdr, 0, sizeof hdr);
    }
    clearCurrent();
    stopping.store(0);
    return 1;
}

int CtavWDeviceMME::close() {
    const MMRESULT r = waveInClose(handle);
    if (r == MMSYSERR_NOERROR) {
        handle = nullptr;  // so that the destructor does not close it again
        return 1;
    }
    if (r == MMSYSERR_INVALHANDLE)
        printf("CtavWDeviceMME::disconnectIn(): waveInClose = MMSYSERR_INVALHANDLE\n");
    if (r == MMSYSERR_NOMEM)
        printf("CtavWDeviceMME::disconnectIn(): waveInClose = MMSYSERR_NOMEM\n");
    return 0;
}

int CtavWDeviceMME::copyName(WCHAR* dst) {
    memcpy(dst, name, sizeof name);
    dst[kWaveNameUnits - 1] = 0;
    return 1;
}

int CtavWDeviceMME::makeCurrent() {
    if (!tavSystem) return 0;
    tavSystem->currentAudioInput.store(this);
    return 1;
}

int CtavWDeviceMME::clearCurrent() {
    if (!tavSystem) return 0;
    CtavWDeviceMME* expected = this;
    return tavSystem->currentAudioInput.compare_exchange_strong(expected, nullptr) ? 1 : 0;
}

void CALLBACK mmeInputCallback(HWAVEIN hwi, UINT uMsg, DWORD_PTR, DWORD_PTR dwParam1, DWORD_PTR) {
    if (uMsg != WIM_DATA) return;
    CtavSystemI* system = tavSystem;
    if (!system) return;
    CtavWDeviceMME* current = system->currentAudioInput.load();
    // While stopping (or with no capture current) the buffer stays with the program.
    if (!current || current->stopping.load()) return;
    WAVEHDR* hdr = reinterpret_cast<WAVEHDR*>(dwParam1);
    if (!hdr) return;
    if (system->waveMgr)
        tavWaveQueuePush(system->waveMgr, hdr->lpData, static_cast<int>(hdr->dwBytesRecorded),
                         kWaveTagFrames);
    waveInAddBuffer(hwi, hdr, sizeof *hdr);
}
