// Support classes between the audio device and the USB family: descriptor parsing, the port
// sets of audio and MIDI interfaces, the device wrapper, lock helpers and the timer holder.
#pragma once

#include <IOKit/IOLib.h>
#include <IOKit/IOLocks.h>
#include <IOKit/IOTimerEventSource.h>
#include <IOKit/usb/IOUSBDevice.h>

struct CkUsbConfDesc {
    UInt8* desc;
    UInt32 length;
};

struct IFInfo {
    UInt8 valid;
    UInt8 bFormatType;
    UInt8 bNrChannels;
    UInt8 bBitResolution;
    UInt8 bSamFreqType;
    UInt32 sampleRate;
    UInt8 isIn;
    UInt8 isIsoc;
    UInt16 wMaxPacketSize;
};

class CkUsbDevDev;

struct CkIfEntry {
    IOUSBDevice* device;
    CkUsbDevDev* devDev;
    IOUSBInterface* interface;
    UInt8 opened;
    IOUSBPipe* pipes[8];
};
constexpr int kCkMaxInterfaces = 8;

class CkDscLeastInfo {
public:
    static bool GetIFInfo(const CkUsbConfDesc& conf, UInt8 interfaceNumber, UInt8 alternateSetting,
                          IFInfo* info);
};

class CkUsbDevDev {
public:
    void Close();
    IOUSBDevice* device = nullptr;
    IOService* client = nullptr;
    CkUsbConfDesc conf = {nullptr, 0};
    IOLock* lock = nullptr;
};

class CkUsbPorts {
public:
    struct Side {
        UInt8 used;
        UInt32 number;
        UInt8 flags[2];
        CkIfEntry* entry;
    };
    // Kinds: 2 MIDI (both sides on one interface), 4 audio (output side 0, input side 1).
    bool Open(IOService* client, CkIfEntry* table, const IFInfo& out, const IFInfo& in, int kind);
    void Close(IOService* client);
    void StopIsoc(IOService* client);
    Side side[2] = {};
};

class CkLock {
public:
    bool Alloc();
    void Free();
    IOLock* lock = nullptr;
};

class CkLockMan {
public:
    explicit CkLockMan(IOLock* l) : lock(l), held(0) {
        if (lock) {
            IOLockLock(lock);
            held = 1;
        }
    }
    ~CkLockMan() { UnLock(); }
    void UnLock() {
        if (held) {
            held = 0;
            IOLockUnlock(lock);
        }
    }
    void Lock() {
        if (lock && !held) {
            IOLockLock(lock);
            held = 1;
        }
    }
    IOLock* lock;
    UInt8 held;
};

class CkWaitSyncA {
public:
    bool Alloc();
    void Free();
    // Waits while busy, then takes it; false only without a lock.
    bool Wait();
    // Waits for Signal until the deadline (virtual or real ns of uptime); true when signalled.
    bool WaitSignal(UInt32 timeoutMs);
    void Signal(UInt32 result);
    void Reset();
    IOLock* lock = nullptr;
    UInt8 busy = 0;
    void* waiter = nullptr;
    UInt32 result = 0;
    UInt8 signalled = 0;
};

class CkEvTimerDev {
public:
    bool Alloc();
    void Free();
    bool Arm(UInt32 ms);
    void Cancel();
    IOLock* lock = nullptr;
    IOService* owner = nullptr;
    IOTimerEventSource* source = nullptr;
    UInt8 running = 0;
};
