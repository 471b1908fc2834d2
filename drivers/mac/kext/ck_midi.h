// MIDI over the USB-MIDI interface's bulk pipes: the bulk-in side keeps reads pending and fans
// received packets out to every client that started input; the bulk-out side writes clients'
// buffers. Requests are whole 4-byte USB-MIDI event packets and complete exactly once.
#pragma once

#include <IOKit/IOMemoryDescriptor.h>
#include <IOKit/IOUserClient.h>

#include "ck_usb.h"

class CkMoUserItem;
class CkMiDev;
class CkMoDev;

// One user request of selectors 8 and 9.
struct CkAsyncBufItem {
    OSAsyncReference64 reference;
    IOMemoryDescriptor* md;
    UInt32 length;
    UInt32 bytesDone;
    class velmoraco_KXUSB0111Dev_KextUserClient* client;
    CkMoUserItem* owner;
    CkAsyncBufItem* next;
    // Sends the result (unless the client died), gives back the request's busy count.
    void Complete(bool ok);
};

// The head of a receive buffer; the data follow at offset 48.
struct CkIoBuf {
    UInt64 zero;
    IOMemoryDescriptor* md;
    UInt32 length;
    IOUSBCompletion completion;
};
static_assert(sizeof(CkIoBuf) == 48, "receive buffer head");

struct CkBufEntry {
    SInt32 index;
    UInt8 busy;
    UInt8* address;
    UInt32 requested;
    UInt32 allocated;
};

class CkIoRingRaw {
public:
    virtual ~CkIoRingRaw() = default;
    virtual bool BegIoBuf(CkBufEntry* entry) = 0;
    virtual void EndIoBuf(CkBufEntry* entry) = 0;
    void Free(CkBufEntry* table, SInt32* count);
};

class CkIoRingMidi : public CkIoRingRaw {
public:
    bool BegIoBuf(CkBufEntry* entry) override;
    void EndIoBuf(CkBufEntry* entry) override;
    CkMiDev* dev = nullptr;
};

class CkBulkIo {
public:
    virtual ~CkBulkIo() = default;
    virtual IOLock* GetLock() { return devLock.lock; }
    virtual bool IsEmpty() { return inFlight == 0; }
    bool StartIo();
    bool StopIo(bool clearStall);
    IOUSBPipe* FindPipe();
    void ResetStop();
    void SignalStop();
    void WaitStop();
    // Runnable: open, not shut, not stopping, no error.
    bool Runs() const { return open && !shut && !stopRequested && !error; }
    void Closed();

    CkIfEntry* iface = nullptr;
    UInt32 pipeIndex = 0;
    IOLock* stopLock = nullptr;
    UInt8 notSignalled = 1;
    SInt32 spare = 0;
    void* waiter = nullptr;
    IOUSBPipe* pipe = nullptr;
    UInt8 open = 0, shut = 1, stopRequested = 1, error = 0;
    UInt32 total = 0;
    UInt16 maxPacket = 0;
    CkIoRingMidi ring;
    SInt32 bufferCount = 0;
    SInt32 inFlight = 0;
    CkBufEntry bufs[16] = {};
    CkLock devLock;
};

class CkMiUserItem {
public:
    bool UserStart(CkMiDev* dev);
    void UserStop();
    void ForceStop();
    bool SendAsync(CkAsyncBufItem* request);
    void ForceStopLocked();
    UInt32 Held() const { return (wr + 512 - rd) % 512; }
    void Serve();
    bool Alloc();
    void Free();

    UInt8 started = 0;
    CkAsyncBufItem* queue = nullptr;
    UInt32 end = 512, wr = 0, rd = 0;
    UInt32 ring[512] = {};
    CkMiDev* dev = nullptr;
    IOLock* lock = nullptr;
    UInt8 forceStopped = 0;
    CkMiUserItem* next = nullptr;
};

class CkMoUserItem {
public:
    bool UserStart(CkMoDev* dev);
    void UserStop();
    void ForceStop();
    bool SendAsync(CkAsyncBufItem* request);
    void WriteBack();  // one write fewer; the device lock is held
    bool Alloc();
    void Free();

    UInt8 started = 0, stoppedByShutdown = 0;
    CkMoDev* dev = nullptr;
    SInt32 inFlight = 0;
    IOLock* idleLock = nullptr;
    UInt8 notSignalled = 1;
    SInt32 spare = 0;
    void* waiter = nullptr;
    IOLock* lock = nullptr;
    UInt8 forceStopped = 0;
    CkMoUserItem* next = nullptr;
};

class CkMiDev : public CkBulkIo {
public:
    bool Start();  // the first start after the device's MIDI set-up
    bool Wakeup();
    bool SendAsync(CkLockMan& held);
    void Arm(CkLockMan& held);
    void Stop();
    bool AllocBuffers();
    void FreeBuffers();
    static void CompleteEntry(void* target, void* parameter, IOReturn status, UInt32 remaining);
    void OnReceive(CkIoBuf* buffer, IOReturn status, UInt32 remaining);
    CkMiUserItem* users = nullptr;
};

class CkMoDev : public CkBulkIo {
public:
    static void CompleteEntry(void* target, void* parameter, IOReturn status, UInt32 remaining);
    void OnWritten(CkAsyncBufItem* request, IOReturn status);
    CkMoUserItem* users = nullptr;
    SInt32 pending = 0;
};

class CkMidiIo {
public:
    // Binds both sides to the MIDI interface and starts them; false leaves nothing running.
    bool Open(CkIfEntry* entry);
    void Close(bool freeLocks);
    // Restarts a side whose pipe failed; called by the device's timer.
    void RestartIn();
    void RestartOut();
    CkMiDev in;
    CkMoDev out;
    UInt8 running = 0;
    CkLock settingsLock;
    UInt16 altRequested = 0, altInForce = 0;
    UInt8 altSelected = 0;
};
