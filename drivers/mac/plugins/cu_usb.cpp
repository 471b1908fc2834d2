/*
 * Opens a USB unit, keeps copies of its descriptors, claims its interfaces and moves data through
 * their pipes. The device object is held just long enough to check identity, set the configuration
 * and copy descriptors; interfaces are then claimed separately and matched by device address.
 * Streaming runs from ports to interfaces to a pipe, and the alternate setting is selected first
 * because the pipe looks up its endpoint under the current one. Failed device and port opens close
 * what they had opened. Memory given to asynchronous transfers must live until the completion
 * handler runs.
 */
#include "cu_usb.h"

#include <string.h>

#include "cu_pnp.h"
#include "user_props.h"

namespace {

// 50 tries with 49 waits of 100 ms between them, so about 4.9 s of waiting before Open gives up.
constexpr int kDevCreateTries = 50;
constexpr UInt32 kDevCreateWaitMs = 100;
// A round waits 100 ms, then looks up to 11 times with 50 ms between looks. With nothing found
// that is 600 ms a round, or about 30 s for all 50.
constexpr int kIfClaimRounds = 50;
constexpr UInt32 kIfClaimWaitMs = 100;
constexpr int kIfListTries = 10;
constexpr UInt32 kIfListWaitMs = 50;

// The next descriptor at or after `pos` of `type` (and, for 0x24, `subtype`) before `stopType`,
// or -1. A descriptor shorter than its header ends the walk: it would never advance.
long findDesc(const UInt8* d, UInt32 len, UInt32 pos, UInt8 type, int subtype, UInt32 minLen,
              int stopType) {
    while (pos + 2 <= len) {
        const UInt8 bl = d[pos];
        if (bl < 2) return -1;
        // Callers pass the interface type here, so a search stays within one alternate setting and
        // cannot pick up a descriptor of the next.
        if (pos != 0 && int(d[pos + 1]) == stopType) return -1;
        if (d[pos + 1] == type && (subtype < 0 || (pos + 3 <= len && d[pos + 2] == subtype))) {
            // The bytes left must cover minLen, so callers may read that far. With a subtype the
            // descriptor's own length must cover it too. A match that fails ends the search; later
            // ones are not tried.
            if (len - pos < minLen || bl < (subtype >= 0 ? minLen : UInt32(2))) return -1;
            return long(pos);
        }
        pos += bl;
    }
    return -1;
}

// Each alternate setting has its own interface descriptor, so both numbers must match. The 9 bytes
// asked for cover the number at offset 2 and the setting at offset 3.
long findInterface(const UInt8* d, UInt32 len, UInt8 ifn, UInt8 alt) {
    UInt32 pos = 0;
    for (;;) {
        const long p = findDesc(d, len, pos, kUSBInterfaceDesc, -1, 9, -1);
        if (p < 0) return -1;
        if (d[p + 2] == ifn && d[p + 3] == alt) return p;
        // Steps over the descriptor just seen; its length is at least 2, so the walk advances.
        pos = UInt32(p) + d[p];
    }
}

}  // namespace

// ---- CuUsbConfDesc ----

int CuUsbConfDesc::CollectAlts(const UInt8* d, UInt32 len, UInt8 ifn, IFInfo* out, int room) {
    int n = 0;
    // Setting 0 is left out, being the one StopIsoc returns to. The numbers must run without a
    // gap: with 1, 2 and 4 present, the loop stops at 3 and returns two.
    for (UInt8 alt = 1; alt <= 9 && n < room; ++alt) {
        const long ifp = findInterface(d, len, ifn, alt);
        if (ifp < 0) break;
        const UInt32 body = UInt32(ifp) + d[ifp];
        const long fp = findDesc(d, len, body, kUSBAudioInterfaceDesc, 2, 11, kUSBInterfaceDesc);
        const long ep = findDesc(d, len, body, kUSBEndpointDesc, -1, 7, kUSBInterfaceDesc);
        // Eleven bytes are eight fixed ones and a single three-byte rate. A setting with a longer
        // rate list ends the collection.
        if (fp < 0 || ep < 0 || d[fp] != 11) break;
        IFInfo& i = out[n++];
        i = IFInfo{};
        i.valid = 1;
        i.interfaceNumber = ifn;
        i.altSetting = alt;
        i.bFormatType = d[fp + 3];
        i.bNrChannels = d[fp + 4];
        i.bBitResolution = d[fp + 6];
        i.bSamFreqType = d[fp + 7];
        // The rate is stored low byte first: 44 AC 00 (hex) gives 0x00AC44 = 44100.
        i.sampleRate = UInt32(d[fp + 8]) | UInt32(d[fp + 9]) << 8 | UInt32(d[fp + 10]) << 16;
        i.endpointIn = (d[ep + 2] & 0x80) ? 1 : 0;
        i.endpointIsoc = (d[ep + 3] & 3) == kUSBIsoc;
        i.wMaxPacketSize = UInt16(d[ep + 4] | d[ep + 5] << 8);
    }
    return n;
}

bool CuUsbConfDesc::Set(const IOUSBConfigurationDescriptor* conf, UInt32 locationId,
                        UInt16 bcdDevice) {
    Free();
    // Nine bytes is the size of the configuration header itself. A location of 0 means that none
    // was found.
    if (!conf || locationId == 0 || conf->wTotalLength < 9) return false;
    mLength = conf->wTotalLength;
    mData = new UInt8[mLength + 1]();
    // Copies wTotalLength bytes, so conf must point to the whole configuration, with its interface
    // and endpoint descriptors, and not to the header alone.
    memcpy(mData, conf, mLength);
    mLocationId = locationId;
    // Turns the four BCD digits into a decimal number: 0x0123 gives 0 + 100 + 20 + 3 = 123.
    mFirmware = ((bcdDevice >> 12) & 0xF) * 1000 + ((bcdDevice >> 8) & 0xF) * 100 +
                ((bcdDevice >> 4) & 0xF) * 10 + (bcdDevice & 0xF);
    IFInfo found[9];
    // Interfaces 0 and 1 are searched, and the endpoint's direction, not the interface number,
    // decides which list a setting joins.
    for (UInt8 ifn = 0; ifn <= 1; ++ifn) {
        const int n = CollectAlts(mData, mLength, ifn, found, 9);
        for (int k = 0; k < n; ++k) {
            // Lists of eleven: what does not fit is left out.
            if (found[k].endpointIn && mNumIn < kMaxIf)
                mIn[mNumIn++] = found[k];
            else if (!found[k].endpointIn && mNumOut < kMaxIf)
                mOut[mNumOut++] = found[k];
        }
    }
    mValid = true;
    return true;
}

// Also ends the life of pointers returned by Endpoint, which point into this copy.
void CuUsbConfDesc::Free() {
    delete[] mData;
    mData = nullptr;
    mLength = 0;
    mValid = false;
    mNumIn = mNumOut = 0;
    mLocationId = 0;
}

// The first input setting decides, then the first output setting; 44100 is the answer when neither
// list has an entry.
UInt32 CuUsbConfDesc::FsFromDesc() const {
    if (mNumIn > 0 && mIn[0].valid) return mIn[0].sampleRate;
    if (mNumOut > 0 && mOut[0].valid) return mOut[0].sampleRate;
    return 44100;
}

// Each array needs room for ten entries. The lists can hold eleven, so the counts are cut to ten
// before copying.
void CuUsbConfDesc::Copy(int* nIn, int* nOut, UInt32* ratesIn, UInt8* altsIn, UInt16* maxIn,
                         UInt32* ratesOut, UInt8* altsOut, UInt16* maxOut) const {
    *nIn = mNumIn < 10 ? mNumIn : 10;
    *nOut = mNumOut < 10 ? mNumOut : 10;
    for (int k = 0; k < *nIn; ++k) {
        ratesIn[k] = mIn[k].sampleRate;
        altsIn[k] = mIn[k].altSetting;
        maxIn[k] = mIn[k].wMaxPacketSize;
    }
    for (int k = 0; k < *nOut; ++k) {
        ratesOut[k] = mOut[k].sampleRate;
        altsOut[k] = mOut[k].altSetting;
        maxOut[k] = mOut[k].wMaxPacketSize;
    }
}

// The index counts from 1 in descriptor order within one alternate setting. Null means that there
// is no such setting or endpoint. The result is valid until Free or the next Set.
const IOUSBEndpointDescriptor* CuUsbConfDesc::Endpoint(UInt8 ifn, UInt8 alt, UInt8 index) const {
    if (!mData || index == 0) return nullptr;
    const long ifp = findInterface(mData, mLength, ifn, alt);
    if (ifp < 0) return nullptr;
    UInt32 pos = UInt32(ifp) + mData[ifp];
    for (UInt8 k = 1;; ++k) {
        const long ep = findDesc(mData, mLength, pos, kUSBEndpointDesc, -1, 7, kUSBInterfaceDesc);
        if (ep < 0) return nullptr;
        if (k == index) return reinterpret_cast<const IOUSBEndpointDescriptor*>(mData + ep);
        pos = UInt32(ep) + mData[ep];
    }
}

// ---- Device requests ----

bool CuUsbDevIf::DeviceRequest(IOUSBHostInterface* interface, IOUSBDevRequest* r) {
    if (!interface || !r) return false;
    const IOUSBDeviceRequest req = {r->bmRequestType, r->bRequest, r->wValue, r->wIndex,
                                    r->wLength};
    // The payload travels through a temporary data object, filled from pData before the call, so
    // one path serves both directions.
    if (r->wLength && r->pData) {
        NSMutableData* data = NSMutableData::dataWithLength(r->wLength);
        memcpy(data->mutableBytes(), r->pData, r->wLength);
        UInt32 done = 0;
        const IOReturn st = interface->deviceRequest(req, data, &done, 0);
        if (st == kIOReturnSuccess) {
            // Keeps the copy within the caller's buffer, whatever count was reported.
            if (done > r->wLength) done = r->wLength;
            memcpy(r->pData, data->bytes(), done);
            r->wLenDone = done;
        }
        data->release();
        return st == kIOReturnSuccess;
    }
    UInt32 done = 0;
    return interface->deviceRequest(req, nullptr, &done, 0) == kIOReturnSuccess;
}

// Request type 0x40 is a vendor request to the device with no data stage here; the lock keeps it
// from overlapping with DevReqCall2.
bool CuUsbDev::DevReqCall(IOUSBHostInterface* interface, UInt8 request, UInt16 value) {
    CuLockMan l(mReqLock);
    IOUSBDevRequest r = {0x40, request, value, 0, 0, nullptr, 0};
    return DeviceRequest(interface, &r);
}

bool CuUsbDev::DevReqCall2(IOUSBHostInterface* interface, UInt8 type, UInt8 request, UInt16 value,
                           UInt16* length, void* buffer) {
    const UInt16 len = length ? *length : 0;
    // Accepts at most 255 bytes, which fits the stage buffer. A length without a buffer is refused
    // as well.
    if ((buffer && len >= 256) || (len && !buffer)) return false;
    CuLockMan l(mReqLock);
    UInt8 stage[256] = {};
    // Only the outgoing vendor type carries the caller's bytes; for other types the stage starts
    // as zeros.
    if (buffer && type == 0x40) memcpy(stage, buffer, len);
    IOUSBDevRequest r = {type, request, value, 0, len, buffer ? stage : nullptr, 0};
    // On failure the caller's buffer and length are left as they were.
    if (!DeviceRequest(interface, &r)) return false;
    if (buffer && length) {
        // On success the length becomes the count actually moved, which may be less than
        // requested.
        if (r.wLenDone <= len) {
            memcpy(buffer, stage, r.wLenDone);
            *length = UInt16(r.wLenDone);
        } else {
            *length = 0;
        }
    }
    return true;
}

// ---- Opening a unit ----

bool CuUsbDev::probe(UInt16 vendorId, UInt16 productId) const {
    // Uses the stored device descriptor, so Open must have filled it in first.
    return DeviceClass() == kUSBVendorSpecificClass && Vid() == vendorId && Pid() == productId;
}

bool CuUsbDev::Open(UInt32 service, UInt16 vendorId, UInt16 productId) {
    // Clears mHasDesc too, so the descriptor below is read anew for each unit.
    Close();
    if (service == 0) return false;
    IOUSBHostDevice* dev = nullptr;
    // Creation is retried because it can fail for a while; the first try comes without a wait.
    for (int k = 0; k < kDevCreateTries && !dev; ++k) {
        if (k) CuSleepMs(kDevCreateWaitMs);
        IOReturn err = kIOReturnSuccess;
        dev = IOUSBHostDevice::create(service, kIOUSBHostObjectInitOptionsNone, nullptr, &err,
                                      [](natural_t, void*) {});
    }
    bool ok = dev != nullptr;
    if (ok) {
        mAddress = dev->deviceAddress();
        if (!mHasDesc && dev->deviceDescriptor()) {
            mDesc = *dev->deviceDescriptor();
            mHasDesc = true;
        }
        ok = probe(vendorId, productId) && NumConfig() >= 1;
    }
    if (ok) {
        IOReturn err = kIOReturnSuccess;
        const IOUSBConfigurationDescriptor* c0 = dev->configurationDescriptorWithIndex(0, &err);
        const IOUSBConfigurationDescriptor* cur = dev->configurationDescriptor();
        ok = c0 != nullptr;
        if (ok) {
            // Leaves a unit alone that already runs its first configuration, as setting it again
            // would reset its interfaces.
            if (cur && cur->bConfigurationValue == c0->bConfigurationValue)
                mConfigured = true;
            else
                mConfigured =
                    dev->configureWithValue(c0->bConfigurationValue, true) == kIOReturnSuccess;
            mConfValue = c0->bConfigurationValue;
            // Read again, since the pointer taken earlier may describe the previous configuration.
            cur = dev->configurationDescriptor();
            ok = mConfigured && cur && mConf.Set(cur, GetLocationIDFromIOReg(service), BcdDevice());
        }
    }
    // The descriptors stay as copies; each interface is claimed by its own object.
    if (dev) {
        dev->destroy();
        dev->release();
    }
    if (!ok || !mHasDesc) {
        Close();
        return false;
    }
    // The caller's reference is borrowed; this one lasts until Close.
    IOObjectRetain(service);
    mService = service;
    return true;
}

// Works on a unit that is only partly open, which is how Open uses it after a failure.
void CuUsbDev::Close() {
    mConf.Free();
    mHasDesc = false;
    mConfigured = false;
    mAddress = 0;
    if (mService) IOObjectRelease(mService);
    mService = 0;
}

bool CuUsbDevIfs::Open(UInt32 service, UInt16 vendorId, UInt16 productId, bool midiBuild) {
    Close();
    if (!CuUsbDev::Open(service, vendorId, productId)) return false;
    if (!initIfs(midiBuild)) {
        Close();
        return false;
    }
    return true;
}

void CuUsbDevIfs::Close() {
    FreeIfs();
    CuUsbDev::Close();
}

// Claims either the MIDI interface or all the others, so two objects can share a unit without
// claiming the same interface. On false some slots may be filled; Open then frees them through
// Close.
bool CuUsbDevIfs::initIfs(bool midiBuild) {
    const UInt8 midi = MidiInterface();
    UInt8 n = Conf().NumInterfaces();
    if (n > kMaxIfs) n = kMaxIfs;
    for (UInt8 k = 0; k < n; ++k) {
        // With MIDI on interface 2 of 3, midiBuild true keeps 2, and false keeps 0 and 1.
        if ((k == midi) != midiBuild) continue;
        // A filled slot would lose its interface if overwritten.
        if (mIfs[k]) return false;
        auto* i = new CuUsbIfIf;
        if (!i->AllocIfIf(this, k, CurrentConfigure(), DeviceAddress())) {
            delete i;
            return false;
        }
        mIfs[k] = i;
    }
    return true;
}

void CuUsbDevIfs::FreeIfs() {
    for (auto*& i : mIfs) {
        delete i;
        i = nullptr;
    }
}

// ---- Interfaces ----

bool CuUsbIfIf::AllocIfIf(CuUsbDev* dev, UInt8 ifn, UInt8 config, UInt64 address) {
    FreeIfIf();
    mDev = dev;
    mIfNo = ifn;
    // All four numbers take part in the match, so another interface or configuration of the same
    // unit is not returned.
    SInt32 vid = dev->Vid(), pid = dev->Pid(), inum = ifn, cval = config;
    CFNumberRef v = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &vid);
    CFNumberRef p = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &pid);
    CFNumberRef i = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &inum);
    CFNumberRef c = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &cval);
    CFMutableDictionaryRef m = IOUSBHostInterface::createMatchingDictionary(v, p, i, c);
    CFRelease(v);
    CFRelease(p);
    CFRelease(i);
    CFRelease(c);
    // Claiming is retried because interface services may appear some time after the configuration
    // was set.
    for (int round = 0; round < kIfClaimRounds && !mHost; ++round) {
        CuSleepMs(kIfClaimWaitMs);
        io_iterator_t it = IO_OBJECT_NULL;
        for (int l = 0; l <= kIfListTries; ++l) {
            if (l) CuSleepMs(kIfListWaitMs);
            if (it) IOObjectRelease(it);
            it = IO_OBJECT_NULL;
            // Each lookup consumes a reference to the dictionary, and the rounds go on using it.
            CFRetain(m);
            if (IOServiceGetMatchingServices(kIOMasterPortDefault, m, &it) != KERN_SUCCESS) break;
            io_service_t s = IOIteratorNext(it);
            if (s) {
                // The look consumed the first service; the reset lets the loop below see it again.
                IOIteratorReset(it);
                IOObjectRelease(s);
                break;
            }
        }
        while (io_service_t s = it ? IOIteratorNext(it) : IO_OBJECT_NULL) {
            // Once one interface is held, the rest of the list is merely released.
            if (!mHost) {
                IOReturn err = kIOReturnSuccess;
                IOUSBHostInterface* h = IOUSBHostInterface::create(
                    s, kIOUSBHostObjectInitOptionsNone, nullptr, &err, [](natural_t, void*) {});
                // Two identical units differ only in their address.
                if (h && h->deviceAddress() == address)
                    mHost = h;
                else if (h)
                    h->release();
            }
            IOObjectRelease(s);
        }
        if (it) IOObjectRelease(it);
    }
    CFRelease(m);
    return mHost != nullptr;
}

// Streaming stops first, because closing still uses the host object to select setting 0.
void CuUsbIfIf::FreeIfIf() {
    CloseIf();
    if (mHost) {
        mHost->destroy();
        mHost->release();
    }
    mHost = nullptr;
    mDev = nullptr;
}

bool CuUsbIfIf::OpenIf() {
    mOpen = true;
    // The open succeeds even if this selection fails; mAlt then keeps its earlier value.
    if (mHost && mHost->selectAlternateSetting(0) == kIOReturnSuccess) mAlt = 0;
    return true;
}

void CuUsbIfIf::CloseIf() {
    if (!mOpen) return;
    StopIsoc();
    mOpen = false;
}

// Selecting the current setting sends nothing unless force is set. mAlt changes after success
// only, so it follows what the device accepted.
bool CuUsbIfIf::SetAltIf(UInt8 alt, bool force) {
    if (!mOpen || !mHost) return false;
    if (alt == mAlt && !force) return true;
    if (mHost->selectAlternateSetting(alt) != kIOReturnSuccess) return false;
    mAlt = alt;
    return true;
}

bool CuUsbIfIf::StartIsoc(UInt8 alt) {
    if (!mOpen || !mHost) return false;
    if (alt == mAlt) return true;
    // A change between two streaming settings passes through 0: from 2 to 5 the device sees 0,
    // then 5.
    bool ok = mAlt == 0 || SetAltIf(0, true);
    // The order matters: the pipe finds its endpoint by mAlt, so the setting has to be in place
    // before Open.
    ok = ok && SetAltIf(alt, true) && mPipe.Open(this, 1);
    if (!ok) StopIsoc();
    return ok;
}

// The pipe belongs to the current setting, so it is closed before the switch back to 0.
void CuUsbIfIf::StopIsoc() {
    mPipe.Close();
    if (mAlt != 0 && mHost && mHost->selectAlternateSetting(0) == kIOReturnSuccess) mAlt = 0;
}

// The caller owns the result and gives it back through LowLatencyDestroyBuffer; null means no
// interface or no memory.
NSMutableData* CuUsbIfIf::LowLatencyCreateBuffer(UInt64 capacity) {
    if (!mHost) return nullptr;
    IOReturn err = kIOReturnSuccess;
    return mHost->ioDataWithCapacity(size_t(capacity), &err);
}

void CuUsbIfIf::LowLatencyDestroyBuffer(NSMutableData* data) {
    if (data) data->release();
}

bool CuUsbIfIf::GetBusFrameNumber(UInt64* frame) {
    if (!frame || !mHost) return false;
    *frame = mHost->frameNumberWithTime(nullptr);
    return true;
}

// Also returns the host time that goes with the frame number, so the two can be paired.
IOReturn CuUsbIfIf::GetBusFrameNumber(UInt64* frame, UInt64* time) {
    if (!mHost) return kIOReturnNoDevice;
    if (!frame) return 1;
    *frame = mHost->frameNumberWithTime(time);
    return kIOReturnSuccess;
}

// ---- Pipes ----

bool CuUsbPipe::Open(CuUsbIfIf* interface, UInt8 index) {
    Close();
    if (!interface || !interface->Host() || !interface->Dev()) return false;
    // Looks in the copied descriptors under the interface's current alternate setting; a later
    // change of setting makes the pipe stale.
    const IOUSBEndpointDescriptor* ep =
        interface->Dev()->Conf().Endpoint(interface->IfNo(), interface->AltSet(), index);
    if (!ep) return false;
    IOReturn err = kIOReturnSuccess;
    mPipe = interface->Host()->copyPipeWithAddress(ep->bEndpointAddress, &err);
    if (!mPipe) return false;
    mIf = interface;
    // Bit 7 of the address gives the direction, 1 for in; the low four bits are the endpoint
    // number. Address 0x81 is endpoint 1, in.
    mDirection = (ep->bEndpointAddress & 0x80) ? 1 : 0;
    mNumber = ep->bEndpointAddress & 0x0F;
    mType = ep->bmAttributes & 3;
    mMaxPacket = ep->wMaxPacketSize;
    // One packet long; Read receives into it.
    mBuffer = NSMutableData::dataWithLength(mMaxPacket);
    return true;
}

void CuUsbPipe::Close() {
    if (mPipe) mPipe->release();
    if (mBuffer) mBuffer->release();
    mPipe = nullptr;
    mBuffer = nullptr;
    mIf = nullptr;
    // Neither 0 nor 1, so a closed pipe passes for neither readable nor writable.
    mDirection = 2;
    mType = 0xFF;
    mMaxPacket = 0;
}

IOReturn CuUsbPipe::Abort() { return mPipe ? mPipe->abort() : kIOReturnNotOpen; }

IOReturn CuUsbPipe::ClearPipeStall() { return mPipe ? mPipe->clearStall() : kIOReturnNotOpen; }

// Blocks until the transfer ends. On entry length is the buffer's size, on return the bytes
// copied, or 0 after an error. The receive buffer is shared, so reads on one pipe must not
// overlap.
IOReturn CuUsbPipe::Read(void* buffer, UInt32* length) {
    if (!buffer || !length) return kIOReturnBadArgument;
    if (!IsOpen()) return kIOReturnNotOpen;
    if (mDirection != 1) return kIOReturnNotReadable;
    memset(buffer, 0, *length);
    // Clears the previous packet from the shared buffer.
    memset(mBuffer->mutableBytes(), 0, mBuffer->length());
    UInt32 done = 0;
    const IOReturn st = mPipe->sendIORequestWithData(mBuffer, &done, 0);
    // Never more than the caller's buffer holds.
    const UInt32 n = done < *length ? done : *length;
    if (st == kIOReturnSuccess) memcpy(buffer, mBuffer->bytes(), n);
    *length = st == kIOReturnSuccess ? n : 0;
    return st;
}

// Blocks like Read, and reports in length the bytes sent, on an error too.
IOReturn CuUsbPipe::Write(const void* buffer, UInt32* length) {
    if (!buffer || !length) return kIOReturnBadArgument;
    if (!IsOpen()) return kIOReturnNotOpen;
    if (mDirection != 0) return kIOReturnNotWritable;
    if (*length > mMaxPacket) return kIOReturnBadArgument;  // the buffer holds one packet
    NSMutableData* data = NSMutableData::dataWithLength(*length);
    if (*length) memcpy(data->mutableBytes(), buffer, *length);
    UInt32 done = 0;
    const IOReturn st = mPipe->sendIORequestWithData(data, &done, 0);
    data->release();
    *length = done;
    return st;
}

namespace {
struct AsyncRead {
    NSMutableData* data;
    void* dest;
    UInt32 length;
    CuUsbCompletionHandler* handler;
};
}  // namespace

// Returns at once. The buffer and the handler must stay valid until CompletionHandler runs, which
// gets the count limited to length.
IOReturn CuUsbPipe::ReadAsync(void* buffer, UInt32 length, CuUsbCompletionHandler* handler) {
    if (!buffer || !handler) return kIOReturnBadArgument;
    if (!IsOpen()) return kIOReturnNotOpen;
    if (mDirection != 1) return kIOReturnNotReadable;
    memset(buffer, 0, length);
    // Receives a full packet even if the caller wants less; the completion copies the part that
    // fits.
    NSMutableData* data = NSMutableData::dataWithLength(mMaxPacket);
    const IOReturn st = mPipe->enqueueIORequestWithData(
        data, 0, [data, buffer, length, handler](IOReturn status, UInt32 bytes) {
            const UInt32 n = bytes < length ? bytes : length;
            if (status == kIOReturnSuccess) memcpy(buffer, data->bytes(), n);
            data->release();
            handler->CompletionHandler(status, n);
        });
    // A request that was not queued has no completion to release the data, so it is done here.
    if (st != kIOReturnSuccess) data->release();
    return st;
}

// The bytes are copied before queuing, so the caller may reuse its buffer at once; the handler
// must live until it is called.
IOReturn CuUsbPipe::WriteAsync(const void* buffer, UInt32 length, CuUsbCompletionHandler* handler) {
    if (!buffer || !handler) return kIOReturnBadArgument;
    if (!IsOpen()) return kIOReturnNotOpen;
    if (mDirection != 0) return kIOReturnNotWritable;
    if (length > mMaxPacket) return kIOReturnBadArgument;
    NSMutableData* data = NSMutableData::dataWithLength(length);
    memcpy(data->mutableBytes(), buffer, length);
    const IOReturn st =
        mPipe->enqueueIORequestWithData(data, 0, [data, handler](IOReturn status, UInt32 bytes) {
            data->release();
            handler->CompletionHandler(status, bytes);
        });
    if (st != kIOReturnSuccess) data->release();
    return st;
}

// Data and frame list are used in place, without a copy, and must stay valid until
// IsocCompletionHandler runs. The byte count is ignored; the frame list describes the layout.
IOReturn CuUsbPipe::ReadIsochPipeAsync(NSMutableData* data, UInt32, UInt64 firstFrame,
                                       UInt32 frameCount, IOUSBHostIsochronousFrame* frames,
                                       CuUsbCompletionHandler* handler) {
    if (!data || !frames || !handler) return kIOReturnBadArgument;
    if (!IsOpen()) return kIOReturnNotOpen;
    if (mDirection != 1) return kIOReturnNotReadable;
    // Frames that bring no data then read as zeros instead of samples from an earlier use.
    memset(data->mutableBytes(), 0, data->length());
    return mPipe->enqueueIORequestWithData(
        data, frames, frameCount, firstFrame,
        [handler](IOReturn status, IOUSBHostIsochronousFrame* f) {
            handler->IsocCompletionHandler(status, f);
        });
}

// Sends the buffer as it is, so it must be filled before the call and left alone until the
// completion.
IOReturn CuUsbPipe::WriteIsochPipeAsync(NSMutableData* data, UInt32, UInt64 firstFrame,
                                        UInt32 frameCount, IOUSBHostIsochronousFrame* frames,
                                        CuUsbCompletionHandler* handler) {
    if (!data || !frames || !handler) return kIOReturnBadArgument;
    if (!IsOpen()) return kIOReturnNotOpen;
    if (mDirection != 0) return kIOReturnNotWritable;
    return mPipe->enqueueIORequestWithData(
        data, frames, frameCount, firstFrame,
        [handler](IOReturn status, IOUSBHostIsochronousFrame* f) {
            handler->IsocCompletionHandler(status, f);
        });
}

// ---- Ports ----

bool CuUsbPorts::GetConfPort(const CuUsbDevIfs* dev, CuUsbConfPort* port, int kind, int which) {
    *port = CuUsbConfPort{};
    // A unit with both directions uses interface 1 for the first wave port and 0 for the second.
    // With one direction, both ports fall on interface 0.
    const bool both = dev->Conf().NumIn() > 0 && dev->Conf().NumOut() > 0;
    if (kind == kCuPortMidi && (which == 0 || which == 1)) {
        *port = CuUsbConfPort{1, dev->MidiInterface(), UInt8(which == 0 ? 2 : 1), nullptr};
    } else if (kind == kCuPortWave && which == 0) {
        *port = CuUsbConfPort{1, UInt8(both ? 1 : 0), 1, nullptr};
    } else if (kind == kCuPortWave && which == 1) {
        *port = CuUsbConfPort{1, 0, 1, nullptr};
    } else {
        return false;
    }
    // Null if this object did not claim that interface, for example a wave interface in a MIDI
    // build.
    port->interface = dev->If(port->interfaceNumber);
    return true;
}

bool CuUsbPorts::Open(CuUsbDevIfs* dev, int kind) {
    Close();
    GetConfPort(dev, &mPort[0], kind, 0);
    GetConfPort(dev, &mPort[1], kind, 1);
    // Both ports are required, even when they turn out to be the same interface.
    if (!mPort[0].interface || !mPort[1].interface) {
        Close();
        return false;
    }
    // A shared interface is opened once.
    if (IsSameIf()) return mPort[0].interface->OpenIf();
    if (!mPort[0].interface->OpenIf() || !mPort[1].interface->OpenIf()) {
        Close();
        return false;
    }
    return true;
}

// The shared case is tested before the ports are cleared; otherwise one interface would be closed
// twice.
void CuUsbPorts::Close() {
    if (mPort[0].interface) mPort[0].interface->CloseIf();
    if (mPort[1].interface && !IsSameIf()) mPort[1].interface->CloseIf();
    mPort[0] = mPort[1] = CuUsbConfPort{};
}

bool CuUsbPorts::IsSameIf() const {
    return mPort[0].valid && mPort[1].valid && mPort[0].interface == mPort[1].interface;
}

// A failure on the second interface leaves the first at its new setting.
bool CuUsbPorts::ChangeAltset(UInt8 alt) {
    if (!mPort[0].interface || !mPort[0].interface->SetAltIf(alt, false)) return false;
    if (!IsSameIf() && mPort[1].interface) return mPort[1].interface->SetAltIf(alt, false);
    return true;
}

// A setting of 0 leaves that port idle. On a shared interface altFirst alone counts and altSecond
// is ignored.
bool CuUsbPorts::StartIsoc(UInt8 altFirst, UInt8 altSecond) {
    bool ok = true;
    if (altFirst && mPort[0].interface) ok = mPort[0].interface->StartIsoc(altFirst);
    if (ok && altSecond && mPort[1].interface && !IsSameIf())
        ok = mPort[1].interface->StartIsoc(altSecond);
    // Both ports are stopped, so a failed second start does not leave the first streaming.
    if (!ok) StopIsoc();
    return ok;
}

void CuUsbPorts::StopIsoc() {
    if (mPort[0].interface) mPort[0].interface->StopIsoc();
    if (mPort[1].interface && !IsSameIf()) mPort[1].interface->StopIsoc();
}

// ---- CuIoMem ----

bool CuIoMem::Alloc(CuUsbIfIf* interface, UInt64 size) {
    // Drops an earlier buffer first, so Alloc can be called again to change the size.
    Free();
    if (!interface || size == 0) return false;
    const UInt64 page = 4096;
    // Rounds up to whole pages: 5000 bytes become 8192, while 4096 stay 4096. Size therefore can
    // exceed the request.
    mData = interface->LowLatencyCreateBuffer((size + page - 1) / page * page);
    if (!mData) return false;
    mIf = interface;
    return true;
}

// The buffer goes back through the interface that made it, so that interface has to outlive this
// object's memory.
void CuIoMem::Free() {
    if (mData && mIf) mIf->LowLatencyDestroyBuffer(mData);
    mData = nullptr;
    mIf = nullptr;
}

void CuIoMem::ClearMem() {
    if (mData) memset(mData->mutableBytes(), 0, mData->length());
}

void CuIoMem::SetBytes(const void* source, UInt64 count) {
    if (!mData || !source) return;
    // Longer sources are cut to the buffer; with shorter ones the rest keeps its old content.
    if (count > mData->length()) count = mData->length();
    memcpy(mData->mutableBytes(), source, size_t(count));
}

// Null while nothing is allocated; the address is valid until the next Alloc or Free.
void* CuIoMem::Bytes() const { return mData ? mData->mutableBytes() : nullptr; }
UInt64 CuIoMem::Size() const { return mData ? mData->length() : 0; }
