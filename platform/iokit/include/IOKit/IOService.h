// Registry entries and services: properties, the provider/client tree, matching life cycle
// (probe, start, stop, terminate), exclusive open, power management.
#pragma once

#include <IOKit/IOLib.h>
#include <IOKit/IOTypes.h>
#include <IOKit/pwr_mgt/IOPMpowerState.h>
#include <libkern/c++/OSDictionary.h>
#include <libkern/c++/OSNumber.h>
#include <libkern/c++/OSObject.h>
#include <libkern/c++/OSString.h>

#include <map>
#include <string>
#include <vector>

// Declares the registry entry, a store of named properties with an id, and the service built on
// it. A service points up to one provider and down to a list of clients, and carries flags for
// being started and inactive. Start, stop, open, terminate and power calls are virtual, so
// drivers, audio classes and user clients plug in by overriding them. The bookkeeping fields are
// public, so other classes can reach them without accessors.
class IOWorkLoop;
class IOUserClient;
class IOService;

class IORegistryEntry : public OSObject {
    OSDeclareDefaultStructors(IORegistryEntry);

public:
    virtual OSObject* getProperty(const char* key) const;
    virtual bool setProperty(const char* key, OSObject* object);
    // `bits` gives the width of the number; the overloads differ by argument type, so a literal 0
    // needs care.
    virtual bool setProperty(const char* key, unsigned long long number, unsigned int bits);
    virtual bool setProperty(const char* key, const char* text);
    virtual void removeProperty(const char* key);
    uint64_t getRegistryEntryID() const { return id_; }

protected:
    void free() override;

private:
    // The map does not release raw pointers by itself, so references to its objects have to be
    // dropped explicitly.
    std::map<std::string, OSObject*> props_;
    uint64_t id_ = 0;
};

#define kIOServiceRequired 0x00000001
#define kIOServiceTerminate 0x00000004
#define kIOMessageServiceIsTerminated 0xe0000010

class IOService : public IORegistryEntry {
    OSDeclareDefaultStructors(IOService);

public:
    // Forwards to the dictionary form, so a subclass that overrides only that one is reached by
    // both calls. The cast gives the null a type and selects the overload.
    bool init() override { return init(static_cast<OSDictionary*>(nullptr)); }
    virtual bool init(OSDictionary* dictionary);
    virtual IOService* probe(IOService* provider, SInt32* score);
    virtual bool start(IOService* provider);
    virtual void stop(IOService* provider);
    virtual bool attach(IOService* provider);
    virtual void detach(IOService* provider);
    IOService* getProvider() const { return provider_; }

    virtual bool open(IOService* forClient, IOOptionBits options = 0, void* arg = nullptr);
    virtual void close(IOService* forClient, IOOptionBits options = 0);
    // The default null names no particular client.
    virtual bool isOpen(const IOService* forClient = nullptr) const;
    virtual bool handleOpen(IOService* forClient, IOOptionBits options, void* arg);
    virtual void handleClose(IOService* forClient, IOOptionBits options);
    virtual bool handleIsOpen(const IOService* forClient) const;

    virtual bool terminate(IOOptionBits options = 0);
    virtual bool willTerminate(IOService* provider, IOOptionBits options);
    // `defer` is a pointer so that an override can answer through it as well as through the
    // result.
    virtual bool didTerminate(IOService* provider, IOOptionBits options, bool* defer);
    bool isInactive() const { return inactive_; }

    virtual IOWorkLoop* getWorkLoop() const;
    virtual IOReturn message(UInt32 type, IOService* provider, void* argument = nullptr);
    virtual IOReturn newUserClient(task_t owningTask, void* securityID, UInt32 type,
                                   OSDictionary* properties, IOUserClient** handler);
    virtual void registerService(IOOptionBits options = 0);

    virtual void PMinit();
    virtual void PMstop();
    virtual IOReturn joinPMtree(IOService* driver);
    // The states come as a bare pointer, so `count` must match the number of entries behind it.
    virtual IOReturn registerPowerDriver(IOService* controllingDriver, IOPMPowerState* states,
                                         unsigned long count);
    virtual IOReturn changePowerStateTo(unsigned long ordinal);
    virtual IOReturn setPowerState(unsigned long ordinal, IOService* whatDevice);
    virtual IOReturn powerStateWillChangeTo(IOPMPowerFlags capabilities, unsigned long ordinal,
                                            IOService* whatDevice);
    virtual IOReturn powerStateDidChangeTo(IOPMPowerFlags capabilities, unsigned long ordinal,
                                           IOService* whatDevice);

    // Stand-in bookkeeping, reached by the stand-in's own code only.
    std::vector<IOService*> clients_;
    // A single slot, so one provider is recorded at a time, while clients_ can hold many.
    IOService* provider_ = nullptr;
    // One pointer is enough for exclusive open; null means that no client is recorded.
    IOService* openClient_ = nullptr;
    bool inactive_ = false;
    bool started_ = false;
    IOService* powerDriver_ = nullptr;
    std::vector<IOPMPowerState> powerStates_;
    // An ordinal like the one changePowerStateTo takes, starting at 0 even while powerStates_ is
    // empty.
    unsigned long powerState_ = 0;
};
