// The user client: user space opens and closes the device, starts and stops MIDI, reads and
// writes MIDI asynchronously, and runs the command block's small command set.
#pragma once

#include <IOKit/IOUserClient.h>

#include "audio_device.h"

// Declares the object behind one user-space connection and the state that guards its closing.
// Calls enter through externalMethod and the method table, and Enter and Leave count those in
// progress. CloseIo uses that count to hold back teardown until nothing uses the device I/O. Locks
// are created in start and freed with the object, while devIo and midiIo are valid only between
// open and close.
constexpr UInt32 kKxMaxMidiRequest = 4096;  // bytes a single MIDI request may wire

class velmoraco_KXUSB0111Dev_KextUserClient : public IOUserClient {
    OSDeclareDefaultStructors(velmoraco_KXUSB0111Dev_KextUserClient);

public:
    using IOService::close;
    using IOService::open;
    using IOUserClient::initWithTask;
    bool initWithTask(task_t owningTask, void* securityToken, UInt32 type,
                      OSDictionary* properties) override;
    bool start(IOService* provider) override;
    void stop(IOService* provider) override;
    IOReturn clientClose() override;
    IOReturn clientDied() override;
    bool didTerminate(IOService* provider, IOOptionBits options, bool* defer) override;
    IOReturn externalMethod(uint32_t selector, IOExternalMethodArguments* arguments,
                            IOExternalMethodDispatch* dispatch, OSObject* target,
                            void* reference) override;

    virtual IOReturn open(bool flag);
    virtual IOReturn close();
    virtual IOReturn MidiStart(unsigned int bits);
    virtual IOReturn MidiStop();
    virtual IOReturn FuncEntry(void* input, void* output, unsigned int inSize,
                               unsigned int* outSize);
    virtual IOReturn FinishEv(unsigned int value);
    virtual IOReturn CplFuncEntry(void* input, void* output, unsigned int inSize,
                                  unsigned int* outSize);
    virtual IOReturn SetAsyncPort(unsigned long long* reference);
    virtual IOReturn MidiInAsync(unsigned long long* reference, unsigned long long address,
                                 unsigned int length, unsigned int flag);
    virtual IOReturn MidiOutAsync(unsigned long long* reference, unsigned long long address,
                                  unsigned int length, unsigned int flag);
    virtual IOReturn PrepareEv(unsigned long long* reference, int value);

    static const IOExternalMethodDispatch s_Methods[11];

    // The busy protocol around every call and queued request.
    bool Enter();
    // Must be called once for each successful Enter, and once for each queued MIDI request when it
    // ends.
    void Leave();
    // Returns true only for the call that begins the close. It waits for busy to reach zero, so a
    // caller holding a count would wait for itself.
    bool CloseIo();
    bool Died() const { return died; }

protected:
    void free() override;

private:
    IOReturn MidiAsync(unsigned long long* reference, unsigned long long address,
                       unsigned int length, unsigned int flag, bool input);
    UInt32 RunCommand(UInt32 command, UInt8* block, UInt32 size);
    void FreeLocks();

    velmoraco_KXUSB0111Dev_AudioDevice* provider = nullptr;
    task_t owningTask = nullptr;
    UInt8 died = 0;
    UInt64 portWord = 0;
    // Guards busy and closing, which must be read and changed together.
    IORecursiveLock* busyLock = nullptr;
    SInt32 busy = 0;
    IOLock* idleLock = nullptr;
    UInt8 notSignalled = 1;
    // Never given a value: its address serves as the event CloseIo sleeps on and Leave wakes.
    void* waiter = nullptr;
    UInt8 closing = 0;
    CkDevIo* devIo = nullptr;
    CkMidiIo* midiIo = nullptr;
    CkMiUserItem inItem;
    CkMoUserItem outItem;
    // Serializes starting and stopping of both MIDI items.
    IORecursiveLock* midiLock = nullptr;
};
