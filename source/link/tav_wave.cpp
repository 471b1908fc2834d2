#include "tav_wave.h"

CtavWDeviceMgr::~CtavWDeviceMgr() {
    for (auto& list : devices) {
        for (CtavWDeviceI* d : list) delete d;
        list.clear();
    }
}

void CtavWDeviceMgr::clearSampleQueue() { sampleQueue.clear(); }

// No audio input is listed until the capture classes exist.
void tavWaveEnumerate(CtavWDeviceMgr*) {}

void tavWaveTerm(CtavWDeviceMgr* mgr) {
    if (mgr) mgr->clearSampleQueue();
}
