// The USB family over simulated units: devices, interfaces, pipes, and transfers scheduled on
// the bus clock; completions run on the completion thread.
#include <IOKit/usb/IOUSBDevice.h>

#include <usb_unit.h>

#include <string.h>

#include <list>
#include <mutex>
#include <set>

#include "sim_core.h"
#include "usb_bus.h"

namespace {

// Simulates USB traffic in software: pipes queue transfers, the bus clock moves their data to and
// from simulated units, and callbacks report the outcome. Read and Write build an Xfer and pass it
// to submit, which checks it and appends it to the pending list. busStep walks that list once per
// microframe and hands what is done to finish, which posts the callback to the completion worker.
// The pending list and the bus list are shared between threads and guarded by busMutex. A device
// has no interfaces until SetConfiguration builds them, and an interface's pipes are replaced when
// its alternate setting changes.
enum class Kind { BulkIn, BulkOut, IsocIn, IsocOut };

// One transfer, copied by value into the pending list and again into the completion job. Bulk uses
// reqCount and c; isochronous uses frames, numFrames and ic, and a null frames marks a bulk
// transfer. The frames array still belongs to the caller and must live until the completion has
// run.
struct Xfer {
    IOUSBPipe* pipe;
    IOMemoryDescriptor* md;
    Kind kind;
    IOByteCount reqCount = 0;
    IOUSBCompletion c{};
    IOUSBIsocCompletion ic{};
    IOUSBIsocFrame* frames = nullptr;
    UInt32 numFrames = 0;
    uint64_t startMicro = 0;  // the microframe of the first entry, or of submission for bulk
    UInt32 offset = 0;        // bytes of the entries done
    UInt32 done = 0;          // entries done
};

// Not recursive, so code that holds it must not call submit, Abort or ClearPipeStall. The mutex is
// allocated once and not deleted, so it stays usable while other statics are destroyed at exit.
std::mutex& busMutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::list<iokitsim::Bus*>& buses() {
    static auto* l = new std::list<iokitsim::Bus*>;
    return *l;
}
// Kept in submission order, which decides which of several bulk reads on a pipe gets data first.
std::list<Xfer>& pending() {
    static auto* l = new std::list<Xfer>;
    return *l;
}

iokitsim::Bus* busOf(void* p) { return static_cast<iokitsim::Bus*>(p); }

// Posts the callback instead of calling it, because callers hold the bus lock and a callback that
// submits its next transfer would need that lock. The transfer is captured by value, since the
// caller erases its list entry right afterwards.
void finish(Xfer x, IOReturn status) {
    iokitsim::post(iokitsim::completionWorker(), [x, status] {
        {
            iokitsim::DriverMeter meter;
            if (x.kind == Kind::IsocIn || x.kind == Kind::IsocOut) {
                if (x.ic.action) x.ic.action(x.ic.target, x.ic.parameter, status, x.frames);
            } else if (x.c.action) {
                // Bulk callbacks receive the bytes left over, not the bytes moved. A successful
                // read of 100 bytes for a 512-byte request reports 412, while an aborted or
                // stalled one reports the full 512.
                const UInt32 remaining =
                    static_cast<UInt32>(status == kIOReturnSuccess || status == kIOReturnUnderrun
                                            ? x.reqCount - x.offset
                                            : x.reqCount);
                x.c.action(x.c.target, x.c.parameter, status, remaining);
            }
        }
        // Drops the references taken in submit. This comes after the callback so that buffer and
        // pipe are still alive while it runs.
        x.md->release();
        x.pipe->release();
    });
}

// Aborts what matches; the bus lock is held.
void abortWhere(IOReturn status, const std::function<bool(const Xfer&)>& match) {
    for (auto it = pending().begin(); it != pending().end();) {
        if (match(*it)) {
            // Entries already served keep their results: with 3 of 10 done, entries 0 to 2 are
            // left alone and 3 to 9 get the abort status and a zero count.
            if (it->frames)
                for (UInt32 i = it->done; i < it->numFrames; ++i) {
                    it->frames[i].frStatus = status;
                    it->frames[i].frActCount = 0;
                }
            finish(*it, status);
            it = pending().erase(it);
        } else {
            ++it;
        }
    }
}

// Checks a transfer and queues it. On success the pipe and buffer stay retained until the callback
// has run; on an error nothing is retained and no callback follows, so the caller must act on the
// return value.
IOReturn submit(IOUSBPipe* pipe, Xfer x) {
    iokitsim::StandInScope aside;
    iokitsim::Bus* bus = busOf(pipe->bus_);
    std::lock_guard<std::mutex> g(busMutex());
    if (!bus || bus->removed) return kIOReturnNoDevice;
    if (pipe->closed_) return kIOReturnNotOpen;
    if (pipe->halted_) return kIOUSBPipeStalled;
    // Memory that belongs to a task other than the kernel must have been prepared before the
    // transfer; kernel memory needs no such step.
    if (!x.md || (x.md->task_ != kernel_task && !x.md->prepared_)) return kIOReturnNotReady;
    IOByteCount need = x.reqCount;
    if (x.frames) {
        need = 0;
        for (UInt32 i = 0; i < x.numFrames; ++i) need += x.frames[i].frReqCount;
        // The start must lie in a later frame than the current one, at most 1000 ahead. In frame
        // 50, starts 51 to 1050 are accepted, 50 is too old and 1051 too new.
        const uint64_t frameNow = iokitsim::microframe() / 8;
        if (x.startMicro / 8 <= frameNow) return kIOReturnIsoTooOld;
        if (x.startMicro / 8 > frameNow + 1000) return kIOReturnIsoTooNew;
    } else {
        // busStep moves bulk data when its microframe is greater than this stamp, so the next
        // microframe is the earliest.
        x.startMicro = iokitsim::microframe();
    }
    // busStep hands the unit pointers into the buffer without another length check, so the bound
    // has to be enforced here. Ten isochronous entries of 192 bytes need at least 1920 bytes.
    if (need > x.md->getLength()) return kIOReturnBadArgument;
    pipe->retain();
    x.md->retain();
    pending().push_back(x);
    return kIOReturnSuccess;
}

IOReturn isocSubmit(IOUSBPipe* pipe, IOMemoryDescriptor* buffer, UInt64 frameStart, UInt32 n,
                    IOUSBIsocFrame* frames, IOUSBIsocCompletion* completion, Kind kind) {
    if (!frames || !n || !buffer) return kIOReturnBadArgument;
    if (pipe->GetType() != kUSBIsoc) return kIOReturnBadArgument;
    Xfer x{pipe, buffer, kind};
    x.frames = frames;
    x.numFrames = n;
    // Callers count in frames of 1 ms and the bus in microframes, eight to a frame: frame 100
    // starts at microframe 800.
    x.startMicro = frameStart * 8;
    if (completion) x.ic = *completion;
    for (UInt32 i = 0; i < n; ++i) {
        // Reset before queuing, because the clock thread may serve the first entry as soon as
        // submit releases the lock.
        frames[i].frActCount = 0;
        frames[i].frStatus = kIOReturnNotReady;
    }
    return submit(pipe, x);
}

}  // namespace

// One microframe of every bus: what is due moves, what is done completes.
void iokitsim::busStep(uint64_t mf) {
    std::lock_guard<std::mutex> g(busMutex());
    // Several units can share a controller, so the set makes sure it ticks once per microframe and
    // not once per unit.
    std::set<simusb::SimUsbController*> ticked;
    for (Bus* b : buses())
        if (ticked.insert(b->unit->controller()).second) b->unit->controller()->tick();
    // Pipes whose bulk read has had its turn in this microframe.
    std::set<IOUSBPipe*> bulkInServed;
    for (auto it = pending().begin(); it != pending().end();) {
        Xfer& x = *it;
        Bus* bus = busOf(x.pipe->bus_);
        simusb::SimUsbUnit* u = bus->unit;
        uint8_t* data = x.md->address_;
        bool complete = false;
        IOReturn status = kIOReturnSuccess;
        switch (x.kind) {
        case Kind::BulkOut:
            if (mf > x.startMicro) {
                complete = true;
                if (!u->bulkOut(data, static_cast<uint32_t>(x.reqCount))) {
                    status = kIOUSBPipeStalled;
                    x.pipe->halted_ = true;
                } else {
                    x.offset = static_cast<UInt32>(x.reqCount);
                }
            }
            break;
        case Kind::BulkIn:
            // The insert succeeds for the oldest eligible read on the pipe and fails for those
            // behind it. The turn is used up even if the unit has no data, so a later read cannot
            // overtake an earlier one.
            if (mf > x.startMicro && bulkInServed.insert(x.pipe).second) {
                if (u->stallBulkIn) {
                    complete = true;
                    status = kIOUSBPipeStalled;
                    // From now on submit refuses this pipe with kIOUSBPipeStalled until
                    // ClearPipeStall resets the flag.
                    x.pipe->halted_ = true;
                } else if (u->bulkInReady()) {
                    complete = true;
                    x.offset = u->bulkIn(data, static_cast<uint32_t>(x.reqCount));
                }
            }
            break;
        case Kind::IsocIn:
        case Kind::IsocOut: {
            const bool high = u->highSpeed();
            if (!high && mf % 8 != 0) break;
            // The entry due now: one per microframe at high speed, one per frame otherwise. For a
            // start at microframe 800, microframe 816 is entry 16 at high speed and entry 2 at
            // full speed. Before the start the subtraction wraps, which the comparison with
            // startMicro below catches.
            const uint64_t index = high ? mf - x.startMicro : mf / 8 - x.startMicro / 8;
            if (mf < x.startMicro || index != x.done || x.done >= x.numFrames) {
                // With loseCompletions set, a fully served transfer stays pending. It completes on
                // a later pass once the flag is cleared, or when it is aborted.
                if (x.done >= x.numFrames && !u->loseCompletions) complete = true;
                break;
            }
            IOUSBIsocFrame& f = x.frames[x.done];
            if (x.kind == Kind::IsocOut) {
                u->isoOut(data + x.offset, f.frReqCount);
                f.frActCount = f.frReqCount;
                f.frStatus = kIOReturnSuccess;
            } else {
                // A negative result marks this entry as stalled with no bytes, and the transfer
                // carries on with the next entry.
                const int32_t n = u->isoIn(data + x.offset, f.frReqCount);
                f.frActCount = static_cast<UInt16>(n < 0 ? 0 : n);
                f.frStatus = n < 0 ? kIOUSBPipeStalled : kIOReturnSuccess;
                if (n < 0) status = kIOReturnError;
            }
            // Advances by the requested size, not the received one, so entries keep fixed places.
            // With 100-byte entries the second starts at offset 100 even if the first received 40
            // bytes.
            x.offset += f.frReqCount;
            if (++x.done == x.numFrames && !u->loseCompletions) complete = true;
            break;
        }
        }
        if (complete) {
            // status covers just this microframe, so the entries are scanned again: one failed
            // entry anywhere turns the result of the whole isochronous transfer into
            // kIOReturnError.
            for (UInt32 i = 0; x.frames && i < x.numFrames; ++i)
                if (x.frames[i].frStatus != kIOReturnSuccess) status = kIOReturnError;
            finish(x, status);
            it = pending().erase(it);
        } else {
            ++it;
        }
    }
}

void iokitsim::busAdd(Bus* bus) {
    std::lock_guard<std::mutex> g(busMutex());
    buses().push_back(bus);
}
// Sets the flag and aborts under one lock, so no transfer can be queued on this bus in between.
// Later submissions get kIOReturnNoDevice. The Bus itself is deleted by IOUSBDevice::free.
void iokitsim::busRemove(Bus* bus) {
    std::lock_guard<std::mutex> g(busMutex());
    bus->removed = true;
    bus->unit->removed = true;
    abortWhere(kIOReturnNotResponding, [bus](const Xfer& x) { return x.pipe->bus_ == bus; });
    buses().remove(bus);
}

// ---------------------------------------------------------------- pipes
OSDefineMetaClassAndStructors(IOUSBPipe, OSObject)

    IOReturn IOUSBPipe::Read(IOMemoryDescriptor* buffer, UInt32, UInt32, IOByteCount reqCount,
                             IOUSBCompletion* completion, IOByteCount*) {
    if (GetType() != kUSBBulk || GetDirection() != kUSBIn || !buffer) return kIOReturnBadArgument;
    Xfer x{this, buffer, Kind::BulkIn};
    x.reqCount = reqCount;
    // The completion is copied, so the caller's structure need not outlive the call.
    if (completion) x.c = *completion;
    return submit(this, x);
}
IOReturn IOUSBPipe::Write(IOMemoryDescriptor* buffer, UInt32, UInt32, IOByteCount reqCount,
                          IOUSBCompletion* completion) {
    if (GetType() != kUSBBulk || GetDirection() != kUSBOut || !buffer) return kIOReturnBadArgument;
    Xfer x{this, buffer, Kind::BulkOut};
    x.reqCount = reqCount;
    if (completion) x.c = *completion;
    return submit(this, x);
}
IOReturn IOUSBPipe::Read(IOMemoryDescriptor* buffer, UInt64 frameStart, UInt32 numFrames,
                         IOUSBIsocFrame* frames, IOUSBIsocCompletion* completion) {
    if (GetDirection() != kUSBIn) return kIOReturnBadArgument;
    return isocSubmit(this, buffer, frameStart, numFrames, frames, completion, Kind::IsocIn);
}
IOReturn IOUSBPipe::Write(IOMemoryDescriptor* buffer, UInt64 frameStart, UInt32 numFrames,
                          IOUSBIsocFrame* frames, IOUSBIsocCompletion* completion) {
    if (GetDirection() != kUSBOut) return kIOReturnBadArgument;
    return isocSubmit(this, buffer, frameStart, numFrames, frames, completion, Kind::IsocOut);
}
// Takes this pipe's transfers off the queue. Their callbacks are posted to the completion worker
// and may still be waiting to run when this returns.
IOReturn IOUSBPipe::Abort() {
    iokitsim::StandInScope aside;
    std::lock_guard<std::mutex> g(busMutex());
    abortWhere(kIOReturnAborted, [this](const Xfer& x) { return x.pipe == this; });
    return kIOReturnSuccess;
}
IOReturn IOUSBPipe::ClearPipeStall(bool) {
    std::lock_guard<std::mutex> g(busMutex());
    // Aborting and clearing the halt happen under one lock, so no new transfer slips in between
    // and gets aborted too. Calling Abort here would lock the mutex twice.
    abortWhere(kIOReturnAborted, [this](const Xfer& x) { return x.pipe == this; });
    halted_ = false;
    return kIOReturnSuccess;
}
void IOUSBPipe::free() { OSObject::free(); }

// ---------------------------------------------------------------- interfaces
OSDefineMetaClassAndStructors(IOUSBInterface, IOService)

    namespace {
    // The endpoints of one alternate setting, from the configuration descriptor.
    bool endpointsOf(const std::vector<uint8_t>& d, UInt8 number, UInt8 alt,
                     std::vector<IOUSBEndpointDescriptor>* out, UInt8* cls) {
        bool found = false, inside = false;
        // Each descriptor starts with its own length. A length below 2 would stall the walk and
        // one past the end would read outside the vector, so either ends the loop.
        for (size_t p = 0; p + 2 <= d.size() && d[p] >= 2 && p + d[p] <= d.size(); p += d[p]) {
            if (d[p + 1] == kUSBInterfaceDesc && d[p] >= 9) {
                // Endpoints belong to the interface descriptor before them, so the next interface
                // descriptor switches collecting on or off. A setting without endpoints still
                // counts as found.
                inside = d[p + 2] == number && d[p + 3] == alt;
                if (inside) {
                    found = true;
                    if (cls) *cls = d[p + 5];
                }
            } else if (inside && d[p + 1] == kUSBEndpointDesc && d[p] >= 7) {
                IOUSBEndpointDescriptor e;
                memcpy(&e, &d[p], 7);
                out->push_back(e);
            }
        }
        return found;
    }
}  // namespace

IOReturn IOUSBInterface::SetAlternateInterface(IOService* forClient, UInt16 alternateSetting) {
    if (!device_ || isInactive()) return kIOReturnNoDevice;
    if (!isOpen(forClient)) return kIOReturnNotOpen;
    std::vector<IOUSBEndpointDescriptor> eps;
    // The range check comes before the cast, which would turn 0x101 into setting 1. Failing here
    // leaves the current pipes untouched.
    if (alternateSetting > 0xFF ||
        !endpointsOf(device_->config_, number_, static_cast<UInt8>(alternateSetting), &eps,
                     nullptr))
        return kIOReturnBadArgument;
    for (IOUSBPipe* p : pipes_) {
        p->Abort();
        // Drivers may still hold a reference to the old pipe; the flag makes submit answer
        // kIOReturnNotOpen for it.
        p->closed_ = true;
        p->release();
    }
    pipes_.clear();
    alternate_ = static_cast<UInt8>(alternateSetting);
    for (auto& e : eps) {
        auto* p = new IOUSBPipe;
        p->desc_ = e;
        p->interface_ = this;
        p->bus_ = device_->bus_;
        pipes_.push_back(p);
    }
    return kIOReturnSuccess;
}
IOUSBPipe* IOUSBInterface::FindNextPipe(IOUSBPipe* current, IOUSBFindEndpointRequest* request,
                                        bool withRetain) {
    if (!request) return nullptr;
    size_t i = 0;
    if (current) {
        while (i < pipes_.size() && pipes_[i] != current) ++i;
        if (i == pipes_.size()) return nullptr;
        ++i;
    }
    for (; i < pipes_.size(); ++i) {
        IOUSBPipe* p = pipes_[i];
        if (request->type != kUSBAnyType && request->type != p->GetType()) continue;
        if (request->direction != kUSBAnyDirn && request->direction != p->GetDirection()) continue;
        // The request is overwritten with what was found. A caller that searched for any type and
        // got a bulk pipe will find just bulk pipes next time unless it sets the wildcards again.
        request->type = p->GetType();
        request->direction = p->GetDirection();
        request->maxPacketSize = p->GetMaxPacketSize();
        request->interval = p->desc_.bInterval;
        if (withRetain) p->retain();
        return p;
    }
    return nullptr;
}
// The returned pipe is not retained, so it is borrowed from the interface and may be gone after
// SetAlternateInterface.
IOUSBPipe* IOUSBInterface::FindNextPipe(IOUSBPipe* current, IOUSBFindEndpointRequest* request) {
    return FindNextPipe(current, request, false);
}
IOUSBPipe* IOUSBInterface::GetPipeObj(UInt8 index) {
    return index < pipes_.size() ? pipes_[index] : nullptr;
}
void IOUSBInterface::free() {
    for (IOUSBPipe* p : pipes_) {
        p->closed_ = true;
        p->release();
    }
    pipes_.clear();
    IOService::free();
}

// ---------------------------------------------------------------- devices and controller
OSDefineMetaClassAndStructors(IOUSBController, IOService) UInt64 IOUSBController::GetFrameNumber() {
    return iokitsim::microframe() / 8;
}

OSDefineMetaClassAndStructors(IOUSBDevice, IOService)

    const IOUSBConfigurationDescriptor* IOUSBDevice::GetFullConfigurationDescriptor(UInt8 index) {
    if (index != 0 || config_.size() < sizeof(IOUSBConfigurationDescriptor)) return nullptr;
    // Points into config_, so it is valid only while the device lives and config_ is unchanged.
    return reinterpret_cast<const IOUSBConfigurationDescriptor*>(config_.data());
}
IOReturn IOUSBDevice::SetConfiguration(IOService* forClient, UInt8 value, bool) {
    if (isInactive() || busOf(bus_)->removed) return kIOReturnNoDevice;
    if (!isOpen(forClient)) return kIOReturnNotOpen;
    if (config_.size() < 9 || value != config_[5]) return kIOReturnBadArgument;
    for (IOUSBInterface* i : interfaces_) {
        i->terminate();
        i->release();
    }
    interfaces_.clear();
    std::set<UInt8> seen;
    const auto& d = config_;
    for (size_t p = 0; p + 2 <= d.size() && d[p] >= 2 && p + d[p] <= d.size(); p += d[p]) {
        // One interface object per number, made from its first descriptor. Interface 0 plus
        // interface 1 with settings 0 and 1 gives two objects, whose pipes come from setting 0.
        if (d[p + 1] != kUSBInterfaceDesc || d[p] < 9 || !seen.insert(d[p + 2]).second) continue;
        auto* i = new IOUSBInterface;
        i->init();
        i->device_ = this;
        i->number_ = d[p + 2];
        std::vector<IOUSBEndpointDescriptor> eps;
        endpointsOf(d, i->number_, 0, &eps, &i->class_);
        for (auto& e : eps) {
            auto* pipe = new IOUSBPipe;
            pipe->desc_ = e;
            pipe->interface_ = i;
            pipe->bus_ = bus_;
            i->pipes_.push_back(pipe);
        }
        i->attach(this);
        i->started_ = true;
        interfaces_.push_back(i);
    }
    return kIOReturnSuccess;
}
// Unlike FindNextPipe, this leaves the request unchanged, so it can be reused to continue the
// search. The result is not retained.
IOUSBInterface* IOUSBDevice::FindNextInterface(IOUSBInterface* current,
                                               IOUSBFindInterfaceRequest* request) {
    if (!request) return nullptr;
    size_t i = 0;
    if (current) {
        while (i < interfaces_.size() && interfaces_[i] != current) ++i;
        if (i == interfaces_.size()) return nullptr;
        ++i;
    }
    for (; i < interfaces_.size(); ++i) {
        IOUSBInterface* f = interfaces_[i];
        if (request->bInterfaceClass != kIOUSBFindInterfaceDontCare &&
            request->bInterfaceClass != f->class_)
            continue;
        if (request->bAlternateSetting != kIOUSBFindInterfaceDontCare &&
            request->bAlternateSetting != f->alternate_)
            continue;
        return f;
    }
    return nullptr;
}
IOReturn IOUSBDevice::DeviceRequest(IOUSBDevRequest* request, IOUSBCompletion*) {
    if (!request) return kIOReturnBadArgument;
    iokitsim::Bus* bus = busOf(bus_);
    if (isInactive() || !bus || bus->removed) return kIOReturnNoDevice;
    // Bits 5 and 6 hold the request type, and 0x40 means vendor. 0xC0 is passed to the unit; 0x21,
    // a class request, is not, yet still succeeds.
    if ((request->bmRequestType & 0x60) == 0x40)
        bus->unit->vendorRequest(request->bRequest, request->wValue, request->wIndex);
    request->wLenDone = 0;
    return kIOReturnSuccess;
}
void IOUSBDevice::free() {
    for (IOUSBInterface* i : interfaces_) i->release();
    interfaces_.clear();
    if (controller_) controller_->release();
    // The bus list holds plain pointers, so busRemove must have run before the device is freed.
    // The unit behind the Bus is not deleted here.
    delete busOf(bus_);
    IOService::free();
}
