// The preference pane's channel to the sibling driver's kernel extension: every unit found by
// its I/O Kit class, opened through its user client, gets the settings pushed to it.
#pragma once

#include <IOKit/IOKitLib.h>

#include <vector>

#include "prefpane_fifo.h"

#define KX_PP_DEVICE_CLASS "velmoraco_KXUSB011EDev_AudioDevice"

// Commands of the command block (selector 4).
enum { kPpCmdIsAlive = 0, kPpCmdGetLocationId = 1, kPpCmdGetUserProps = 2, kPpCmdSetUserProps = 3 };

#pragma pack(push, 1)
// One block serves as request and answer for reading and writing settings. It crosses into the
// kernel byte for byte, so field order and packing must not change: bufferLevel sits at offset 12
// and sampleRate at 32.
struct CKextIoCmd {
    uint32_t command;
    // Cleared before a write; 2 or 4 in the answer counts as a refusal.
    uint32_t result;
    uint8_t flag;
    uint8_t pad[3];
    int32_t bufferLevel;
    int32_t recordMargin;
    int32_t reserved0;
    int32_t recordTiming;
    int32_t reserved1;
    uint32_t sampleRate;
};
#pragma pack(pop)
static_assert(sizeof(CKextIoCmd) == 36, "settings block");

// Owns one reference to the service and one connection, both returned by the destructor, so an
// instance must not be copied.
class CIO_KXUSB011EPP {
public:
    ~CIO_KXUSB011EPP();
    bool Init(io_service_t service, const char* className);
    bool Start();
    bool Open(uint64_t flag);
    bool Funcs(void* block, size_t size);
    bool IsAlive();
    bool LocationId(uint32_t* location);
    void Close();
    void Stop();
    // Borrowed: the reference stays with this object.
    io_service_t Service() const { return service_; }

private:
    io_service_t service_ = IO_OBJECT_NULL;
    io_connect_t connection_ = IO_OBJECT_NULL;
    bool opened_ = false;
};

struct CUSBDeviceItem_KXUSB011EPP {
    CIO_KXUSB011EPP io;
};

class CPnpBase_KXUSB011EPP {
public:
    virtual ~CPnpBase_KXUSB011EPP();
    bool Open(const char* className);
    void ScanServices(io_iterator_t iterator, bool published);
    // The service is valid for the length of the call; an implementation that keeps it must retain
    // it.
    virtual void Published(io_service_t service) = 0;
    virtual void Terminated(io_service_t service) = 0;

private:
    static void NotifyPublish(void* refcon, io_iterator_t iterator);
    static void NotifyTerminate(void* refcon, io_iterator_t iterator);
    void IterPublish(io_iterator_t iterator);
    void IterTerminate(io_iterator_t iterator);
    IONotificationPortRef port_ = nullptr;
    io_iterator_t publish_ = IO_OBJECT_NULL, terminate_ = IO_OBJECT_NULL;
    bool scanning_ = false;
};

class CPnpManager_KXUSB011EPP : public CPnpBase_KXUSB011EPP {
public:
    // The preference object is not owned and must outlive the manager; null means units are held
    // but get no settings when they appear.
    explicit CPnpManager_KXUSB011EPP(CQmPreference_KXUSB011EPP* preference)
        : preference_(preference) {}
    ~CPnpManager_KXUSB011EPP() override;
    bool Open() { return CPnpBase_KXUSB011EPP::Open(KX_PP_DEVICE_CLASS); }
    void Published(io_service_t service) override;
    void Terminated(io_service_t service) override;
    bool SetParameterToKext(const CUIDispParameters& parameters);
    size_t Units() const { return units_.size(); }

private:
    bool UseDev(CUSBDeviceItem_KXUSB011EPP* item);
    CQmPreference_KXUSB011EPP* preference_;
    // Owned items, one for each location id.
    std::vector<CUSBDeviceItem_KXUSB011EPP*> units_;
};
