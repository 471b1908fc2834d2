// Audio input devices as the device system holds them. Only what the link glue
// reaches is here; the capture itself comes with the wave viewer.
#pragma once

#include <windows.h>

#include <vector>

class CtavWDeviceI {
public:
    virtual ~CtavWDeviceI() {}
    virtual int open() = 0;
    virtual int close() = 0;
    virtual int stop() = 0;
    // 1 with the name copied, 0 when it cannot be had.
    virtual int copyName(WCHAR* dst) = 0;
};

class CtavWDeviceMgr {
public:
    ~CtavWDeviceMgr();
    std::vector<CtavWDeviceI*> devices[2];  // 0 multimedia, 1 ASIO
    std::vector<void*> sampleQueue;
    void clearSampleQueue();
};

void tavWaveEnumerate(CtavWDeviceMgr* mgr);
void tavWaveTerm(CtavWDeviceMgr* mgr);
