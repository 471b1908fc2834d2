// The device set of the ASIO driver and its time-critical stream thread: up to four
// units of the kernel driver opened as one device, their shared audio buffers, and the
// turning of the kernel's buffer-half changes into the host's buffer switches.
#pragma once

#include <asio.h>
#include <windows.h>

#include <stdint.h>

#include <atomic>

#include "asio_ioctl.h"
#include "com_base.h"

constexpr int kAsioSlots = 4;
constexpr int kAsioMaxChannels = 256;

// Position state of the driver object, used by the stream thread.
struct AsioPositionState {
    std::atomic<bool> running{false};
    std::atomic<ASIOCallbacks*> callbacks{nullptr};
    long bufferSize = 0;  // frames; 0 = no buffers
    uint64_t total = 0;   // running sample total
    uint64_t samplePosition = 0;
    uint32_t stampMs = 0;
    uint32_t lastSwitchMs = 0;
    long currentHalf = 0;
    CRITICAL_SECTION positionLock;
    CRITICAL_SECTION pollLock;
};

struct AsioDeviceSlot {
    int index = 0;
    char path[260] = {};
    HANDLE handle = INVALID_HANDLE_VALUE;
    CGlobalBuffer memory;
    DWORD memoryBytes = 0;
    OVERLAPPED mapOverlapped{};
    AsioStreamRecord stream{};
    uint32_t clockSync = 0;
};

struct AsioChannelMapEntry {
    int32_t slot;
    int32_t channel;
};

class CThreadBase {
public:
    virtual ~CThreadBase() = default;

protected:
    HANDLE m_hThread = nullptr;
    DWORD m_threadId = 0;
    HANDLE m_hStart = nullptr;
};

class CUsrThread : public CThreadBase {
protected:
    HANDLE m_hQuit = nullptr;
    HANDLE m_hWake = nullptr;
};

class CAsioTh : public CUsrThread {
public:
    explicit CAsioTh(AsioPositionState* owner);
    ~CAsioTh() override;

    bool openDevices();
    bool queryDevices();
    void closeDevices();
    bool allocateBuffers(long frames);
    bool mapAsioBuffer(int slot, bool opened, long frames, DWORD bytes);
    void freeBuffers();
    void clearBuffers();
    bool attach();
    void detach();
    void restartUnit(int slot);
    void pollPosition();
    void bufferSwitch();
    void resetRequest();
    bool bufferSizes(AsioKernelBufferSize* record);

    // Requests to the master; false when there is none or the request failed.
    bool masterIoctl(DWORD code, void* in, DWORD inLength, void* out, DWORD outLength);
    bool slotIoctl(int slot, DWORD code, void* in, DWORD inLength, void* out, DWORD outLength);

    // Where channel k of a unit's buffer lies (input or output), half h.
    void* channelHalf(int slot, bool input, int channel, int half) const;
    // The unit of an ASIO channel number and its index within it; false when outside.
    bool locateChannel(bool input, long channel, int* slot, int* index) const;

    AsioDeviceSlot m_slots[kAsioSlots];
    AsioDeviceSlot* m_master = nullptr;
    uint32_t m_opened[kAsioSlots] = {};
    AsioChannelMapEntry m_inputMap[kAsioMaxChannels];
    AsioChannelMapEntry m_outputMap[kAsioMaxChannels];
    uint32_t m_inputActive[kAsioMaxChannels] = {};
    uint32_t m_outputActive[kAsioMaxChannels] = {};
    int32_t m_unitCount = 0;
    int32_t m_inputsPerUnit = 0;
    int32_t m_outputsPerUnit = 0;
    uint32_t m_sampleRate = 44100;
    uint32_t m_sampleBytes = 2;
    uint32_t m_bytesPerHalf = 0;

private:
    static DWORD WINAPI threadEntry(LPVOID self);
    DWORD streamThreadProc();
    bool startThread();
    void endThread();
    bool openPresent(AsioDeviceSlot& slot);
    void setMaster(AsioDeviceSlot* slot);
    void closeStream(AsioDeviceSlot& slot);
    void closeSlot(AsioDeviceSlot& slot);
    void stopMap(AsioDeviceSlot& slot);
    void resetMaps();

    AsioPositionState* m_owner;
    // Guards the slots' handles and the master pointer: the stream thread closes a vanished
    // unit's handle and moves the master while host threads send requests through them.
    CRITICAL_SECTION m_handleLock;
    // The kernel's events, by slot: each unit's own (its index), the group's first event
    // (the host is asked to reset) and the master's switch event.
    static constexpr int kResetEvent = kAsioSlots, kSwitchEvent = kAsioSlots + 1,
                         kEvents = kAsioSlots + 2;
    // What the stream thread waits on: quit, wake, then the events in their order.
    static constexpr int kWaitQuit = 0, kWaitWake = 1, kWaitEvents = 2,
                         kWaits = kWaitEvents + kEvents;
    HANDLE m_events[kEvents] = {};
    HANDLE m_wait[kWaits] = {};
};
