// The MIDI, wave and topology miniports: what port-class registration and the
// physical connections need of them.
#pragma once

#include <portcls.h>

struct DeviceContext;

// Pool objects: allocated zero-filled from the pool type given, freed to the pool.
class KxPoolObject {
public:
    static void* operator new(size_t size, POOL_TYPE pool, ULONG tag);
    static void operator delete(void* p);
    static void operator delete(void* p, POOL_TYPE, ULONG) { operator delete(p); }
};

// The non-delegating unknown with its outer unknown, as port-class objects are built.
class KxUnknown : public IUnknown, public KxPoolObject {
public:
    explicit KxUnknown(PUNKNOWN outer) : outer_(outer) {}
    virtual ~KxUnknown() = default;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

protected:
    PUNKNOWN outer_;
    LONG refs_ = 0;
};

class SubdeviceFactory;

class CMiniportWaveCyclic : public KxUnknown {
public:
    using KxUnknown::KxUnknown;
    STDMETHODIMP QueryInterface(REFIID iid, PVOID* object) override;
    SubdeviceFactory* factory = NULL;
    bool capture = false;
};
class CMiniportTopology : public KxUnknown {
public:
    using KxUnknown::KxUnknown;
    STDMETHODIMP QueryInterface(REFIID iid, PVOID* object) override;
    SubdeviceFactory* factory = NULL;
    ULONG contextValue = 0;
};

// One per subdevice: its create and after-create operations and what it holds.
class SubdeviceFactory : public KxPoolObject {
public:
    virtual NTSTATUS createMiniport(PUNKNOWN outer, REFCLSID classId, POOL_TYPE pool,
                                    PUNKNOWN* miniport) = 0;
    virtual void afterCreate(PUNKNOWN miniport) = 0;
    virtual ~SubdeviceFactory() = default;
    PUNKNOWN portUnknown = NULL;
    PUNKNOWN miniportHolder = NULL;
    PPORT portInterface = NULL;
    PUNKNOWN portOwnUnknown = NULL;
};

class MidiFactory final : public SubdeviceFactory {
public:
    explicit MidiFactory(DeviceContext* context) : context(context) {}
    DeviceContext* context;  // whose MIDI transport the miniport's streams use
    NTSTATUS createMiniport(PUNKNOWN, REFCLSID, POOL_TYPE, PUNKNOWN*) override;
    void afterCreate(PUNKNOWN miniport) override;
};
class WaveFactory final : public SubdeviceFactory {
public:
    explicit WaveFactory(bool capture) : capture_(capture) {}
    NTSTATUS createMiniport(PUNKNOWN, REFCLSID, POOL_TYPE, PUNKNOWN*) override;
    void afterCreate(PUNKNOWN miniport) override;

private:
    bool capture_;
};
class TopologyFactory final : public SubdeviceFactory {
public:
    explicit TopologyFactory(ULONG value) : value_(value) {}
    NTSTATUS createMiniport(PUNKNOWN, REFCLSID, POOL_TYPE, PUNKNOWN*) override;
    void afterCreate(PUNKNOWN miniport) override;

private:
    ULONG value_;
};
