/*
 * Makes the wave, topology and MIDI miniports for port-class registration, each through a factory.
 * A factory's createMiniport builds a pool object and hands it out with one reference; afterCreate
 * then writes the factory and its settings into that same object, so it must follow a successful
 * create. Lifetime rests on the count in KxUnknown, which starts at zero and deletes the object
 * when Release brings it back there.
 */
#include "miniports.h"

#include "kxwm_defs.h"
#include "midi_miniport.h"

#include <new>
#include <string.h>

void* KxPoolObject::operator new(size_t size, POOL_TYPE pool, ULONG tag) {
    void* p = ExAllocatePoolWithTag(pool, size, tag);
    if (p) memset(p, 0, size);
    return p;
}
void KxPoolObject::operator delete(void* p) {
    if (p) ExFreePool(p);
}

STDMETHODIMP_(ULONG) KxUnknown::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&refs_));
}
STDMETHODIMP_(ULONG) KxUnknown::Release() {
    // The new count is kept in a local because the object, refs_ included, is gone after the
    // delete.
    const LONG n = InterlockedDecrement(&refs_);
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
}

namespace {
// A refused interface leaves the caller's pointer NULL; a match carries a reference that the
// caller must release.
NTSTATUS answer(IUnknown* self, REFIID iid, const GUID& own, PVOID* object) {
    *object = NULL;
    if (iid == IID_IUnknown || iid == IID_IMiniport || iid == own) {
        *object = self;
        self->AddRef();
        return STATUS_SUCCESS;
    }
    return STATUS_INVALID_PARAMETER;
}

template <class T>
NTSTATUS create(PUNKNOWN outer, POOL_TYPE pool, PUNKNOWN* miniport) {
    *miniport = NULL;
    T* m = new (pool, kKxwmPoolTag) T(outer);
    if (!m) return STATUS_INSUFFICIENT_RESOURCES;
    // Without this reference, the first AddRef and Release pair by a user would delete the object
    // while the creator still holds it.
    m->AddRef();
    *miniport = m;
    return STATUS_SUCCESS;
}
}  // namespace

STDMETHODIMP CMiniportWaveCyclic::QueryInterface(REFIID iid, PVOID* object) {
    return answer(this, iid, IID_IMiniportWaveCyclic, object);
}
STDMETHODIMP CMiniportTopology::QueryInterface(REFIID iid, PVOID* object) {
    return answer(this, iid, IID_IMiniportTopology, object);
}

NTSTATUS MidiFactory::createMiniport(PUNKNOWN outer, REFCLSID, POOL_TYPE pool, PUNKNOWN* miniport) {
    *miniport = NULL;
    auto* m = new (pool, kKxwmPoolTag) CMiniportMidi(outer);
    if (!m) return STATUS_INSUFFICIENT_RESOURCES;
    m->AddRef();
    *miniport = static_cast<IMiniportMidi*>(m);
    return STATUS_SUCCESS;
}
void MidiFactory::afterCreate(PUNKNOWN miniport) {
    // The cast goes back through IMiniportMidi because createMiniport handed out that base's
    // pointer; both casts must change together.
    static_cast<CMiniportMidi*>(static_cast<IMiniportMidi*>(miniport))->factory = this;
}

NTSTATUS WaveFactory::createMiniport(PUNKNOWN outer, REFCLSID, POOL_TYPE pool, PUNKNOWN* miniport) {
    return create<CMiniportWaveCyclic>(outer, pool, miniport);
}
void WaveFactory::afterCreate(PUNKNOWN miniport) {
    auto* m = static_cast<CMiniportWaveCyclic*>(miniport);
    m->factory = this;
    m->capture = capture_;
}

NTSTATUS TopologyFactory::createMiniport(PUNKNOWN outer, REFCLSID, POOL_TYPE pool,
                                         PUNKNOWN* miniport) {
    return create<CMiniportTopology>(outer, pool, miniport);
}
void TopologyFactory::afterCreate(PUNKNOWN miniport) {
    auto* m = static_cast<CMiniportTopology*>(miniport);
    m->factory = this;
    m->contextValue = value_;
}
