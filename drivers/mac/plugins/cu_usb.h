// The Cu library's layer over the USB host framework: one unit's descriptors, interfaces with
// their alternate settings, pipes, ports and vendor requests.
#pragma once

#include <IOUSBHost/IOUSBHost.h>

#include "cu_thread.h"

// One audio alternate setting.
struct IFInfo {
    UInt8 valid;
    UInt8 interfaceNumber;
    UInt8 altSetting;
    UInt8 bFormatType;
    UInt8 bNrChannels;
    UInt8 bBitResolution;
    UInt8 bSamFreqType;
    UInt32 sampleRate;
    UInt8 endpointIn;
    UInt8 endpointIsoc;
    UInt16 wMaxPacketSize;
};

class CuUsbConfDesc {
public:
    // Room per direction; settings found beyond it are dropped. With nine input settings on each
    // of two interfaces, the list keeps nine of the first and two of the second.
    static constexpr int kMaxIf = 11;
    ~CuUsbConfDesc() { Free(); }
    // Copies the configuration and collects the audio alternate settings; false for a zero
    // location or a descriptor shorter than it says.
    bool Set(const IOUSBConfigurationDescriptor* conf, UInt32 locationId, UInt16 bcdDevice);
    void Free();
    bool Valid() const { return mValid; }
    UInt32 LocationId() const { return mLocationId; }
    // The device release read as decimal digits: bcdDevice 0x0102 comes out as 102.
    UInt32 FirmwareVersion() const { return mFirmware; }
    int NumIn() const { return mNumIn; }
    int NumOut() const { return mNumOut; }
    // k is not checked here and has to lie between 0 and NumIn() - 1; the same holds for Out with
    // NumOut().
    const IFInfo& In(int k) const { return mIn[k]; }
    const IFInfo& Out(int k) const { return mOut[k]; }
    UInt8 NumInterfaces() const { return mData ? mData[4] : 0; }
    UInt32 FsFromDesc() const;
    // Rate, alternate setting and wMaxPacketSize of the first entries (at most 10 each).
    void Copy(int* nIn, int* nOut, UInt32* ratesIn, UInt8* altsIn, UInt16* maxIn, UInt32* ratesOut,
              UInt8* altsOut, UInt16* maxOut) const;
    // The index-th (1 is the first) endpoint descriptor of an interface's alternate setting.
    const IOUSBEndpointDescriptor* Endpoint(UInt8 interfaceNumber, UInt8 alt, UInt8 index) const;
    // Audio alternate settings of one interface, walked as the collection does (tests use it).
    static int CollectAlts(const UInt8* data, UInt32 length, UInt8 interfaceNumber, IFInfo* out,
                           int room);

private:
    UInt8* mData = nullptr;
    UInt32 mLength = 0;
    UInt32 mLocationId = 0;
    bool mValid = false;
    UInt32 mFirmware = 0;
    IFInfo mIn[kMaxIf] = {};
    IFInfo mOut[kMaxIf] = {};
    int mNumIn = 0;
    int mNumOut = 0;
};

class CuUsbDevIf {
public:
    // The getters read 0 until mHasDesc is set, so a zero vendor or product means that no device
    // descriptor is held.
    UInt16 Vid() const { return mHasDesc ? mDesc.idVendor : 0; }
    UInt16 Pid() const { return mHasDesc ? mDesc.idProduct : 0; }
    UInt8 DeviceClass() const { return mHasDesc ? mDesc.bDeviceClass : 0; }
    UInt16 BcdDevice() const { return mHasDesc ? mDesc.bcdDevice : 0; }
    UInt8 iSerialNumber() const { return mHasDesc ? mDesc.iSerialNumber : 0; }
    UInt8 NumConfig() const { return mHasDesc ? mDesc.bNumConfigurations : 0; }
    // Zero is USB's value for an unconfigured device, so it also stands for the lack of a valid
    // configuration descriptor.
    UInt8 CurrentConfigure() const { return mConf.Valid() ? mConfValue : 0; }
    bool DeviceRequest(IOUSBHostInterface* interface, IOUSBDevRequest* request);
    const CuUsbConfDesc& Conf() const { return mConf; }

protected:
    IOUSBDeviceDescriptor mDesc{};
    bool mHasDesc = false;
    CuUsbConfDesc mConf;
    UInt8 mConfValue = 0;
};

class CuUsbDev;

// Receives the end of asynchronous transfers: plain ones report a byte count, isochronous ones a
// list with a status and count per frame. The pipe takes the handler as a plain pointer, so the
// object has to live until its transfer has completed.
class CuUsbCompletionHandler {
public:
    virtual ~CuUsbCompletionHandler() = default;
    virtual void CompletionHandler(int status, UInt64 bytesTransferred) = 0;
    virtual void IsocCompletionHandler(int status, IOUSBHostIsochronousFrame* frames) = 0;
};

class CuUsbIfIf;

class CuUsbPipe {
public:
    ~CuUsbPipe() { Close(); }
    // endpointIndex counts an alternate setting's endpoint descriptors from 1 and is not the
    // endpoint address; on the unit's MIDI interface 1 opens the output and 2 the input.
    bool Open(CuUsbIfIf* interface, UInt8 endpointIndex);
    void Close();
    IOReturn Abort();
    IOReturn ClearPipeStall();
    // length carries the buffer's size in and the number of bytes copied out; what arrived beyond
    // that size is not written. A size of 4 leaves the fifth byte of the buffer as it was. An
    // output pipe returns kIOReturnNotReadable.
    IOReturn Read(void* buffer, UInt32* length);
    // One call carries at most MaxPacket() bytes: a longer length gives kIOReturnBadArgument, and
    // an input pipe gives kIOReturnNotWritable.
    IOReturn Write(const void* buffer, UInt32* length);
    IOReturn ReadAsync(void* buffer, UInt32 length, CuUsbCompletionHandler* handler);
    IOReturn WriteAsync(const void* buffer, UInt32 length, CuUsbCompletionHandler* handler);
    IOReturn ReadIsochPipeAsync(NSMutableData* data, UInt32 length, UInt64 firstFrame,
                                UInt32 frameCount, IOUSBHostIsochronousFrame* frames,
                                CuUsbCompletionHandler* handler);
    IOReturn WriteIsochPipeAsync(NSMutableData* data, UInt32 length, UInt64 firstFrame,
                                 UInt32 frameCount, IOUSBHostIsochronousFrame* frames,
                                 CuUsbCompletionHandler* handler);
    CuUsbIfIf* HostIf() const { return mIf; }
    bool IsOpen() const { return mPipe != nullptr && mDirection != 2; }
    UInt16 MaxPacket() const { return mMaxPacket; }

private:
    CuUsbIfIf* mIf = nullptr;
    IOUSBHostPipe* mPipe = nullptr;
    NSMutableData* mBuffer = nullptr;
    UInt8 mDirection = 2;  // 0 out, 1 in, 2 none
    UInt8 mNumber = 0;
    UInt8 mType = 0xFF;
    UInt16 mMaxPacket = 0;
};

class CuUsbIfIf {
public:
    ~CuUsbIfIf() { FreeIfIf(); }
    bool AllocIfIf(CuUsbDev* dev, UInt8 interfaceNumber, UInt8 configurationValue,
                   UInt64 deviceAddress);
    void FreeIfIf();
    bool OpenIf();
    void CloseIf();
    UInt8 IfNo() const { return mIfNo; }
    UInt8 AltSet() const { return mAlt; }
    bool SetAltIf(UInt8 alt, bool force);
    bool StartIsoc(UInt8 alt);
    void StopIsoc();
    void AbortIsocPipe() { mPipe.Abort(); }
    NSMutableData* LowLatencyCreateBuffer(UInt64 capacity);
    void LowLatencyDestroyBuffer(NSMutableData* data);
    bool GetBusFrameNumber(UInt64* frame);
    // Gives the bus frame together with a host time, which lets the wave engine date frames before
    // and after the current one.
    IOReturn GetBusFrameNumber(UInt64* frame, UInt64* time);
    IOUSBHostInterface* Host() const { return mHost; }
    CuUsbDev* Dev() const { return mDev; }
    CuUsbPipe& Pipe() { return mPipe; }
    bool IsOpen() const { return mOpen; }

private:
    CuUsbDev* mDev = nullptr;
    UInt8 mIfNo = 0;
    UInt8 mAlt = 0;
    bool mOpen = false;
    IOUSBHostInterface* mHost = nullptr;
    CuUsbPipe mPipe;
};

class CuUsbDev : public CuUsbDevIf {
public:
    virtual ~CuUsbDev() { Close(); }
    bool Open(UInt32 service, UInt16 vendorId, UInt16 productId);
    void Close();
    bool probe(UInt16 vendorId, UInt16 productId) const;
    bool DevReqCall(IOUSBHostInterface* interface, UInt8 request, UInt16 value);
    bool DevReqCall2(IOUSBHostInterface* interface, UInt8 requestType, UInt8 request, UInt16 value,
                     UInt16* length, void* buffer);
    UInt64 DeviceAddress() const { return mAddress; }
    bool Configured() const { return mConfigured; }
    UInt32 Service() const { return mService; }

protected:
    UInt64 mAddress = 0;
    CuLock mReqLock;
    bool mConfigured = false;
    UInt32 mService = 0;
};

class CuUsbDevIfs : public CuUsbDev {
public:
    static constexpr int kMaxIfs = 8;
    // The interfaces are freed first; the base destructor runs afterwards and closes the device.
    ~CuUsbDevIfs() override { FreeIfs(); }
    // With midiBuild set the MIDI interface is the one claimed, and If() returns null for the
    // audio interfaces.
    bool Open(UInt32 service, UInt16 vendorId, UInt16 productId, bool midiBuild);
    void Close();
    // The index is the USB interface number; null means out of range or not claimed, so callers
    // have to test the result.
    CuUsbIfIf* If(int number) const {
        return number >= 0 && number < kMaxIfs ? mIfs[number] : nullptr;
    }
    // The number depends on the audio lists: 2 if the unit has both input and output settings, 1
    // if either list is empty.
    UInt8 MidiInterface() const { return Conf().NumIn() > 0 && Conf().NumOut() > 0 ? 2 : 1; }

private:
    bool initIfs(bool midiBuild);
    void FreeIfs();
    CuUsbIfIf* mIfs[kMaxIfs] = {};
};

struct CuUsbConfPort {
    UInt8 valid = 0;
    UInt8 interfaceNumber = 0;
    UInt8 endpointIndex = 0;
    // Borrowed from the device, which frees its interfaces on closing, so the ports are closed
    // before the device.
    CuUsbIfIf* interface = nullptr;
};

enum { kCuPortMidi = 2, kCuPortWave = 4 };

class CuUsbPorts {
public:
    bool Open(CuUsbDevIfs* dev, int kind);
    void Close();
    bool IsSameIf() const;
    bool ChangeAltset(UInt8 alt);
    bool StartIsoc(UInt8 altFirst, UInt8 altSecond);
    void StopIsoc();
    // For kCuPortWave, First is the input side and Second the output side.
    const CuUsbConfPort& First() const { return mPort[0]; }
    const CuUsbConfPort& Second() const { return mPort[1]; }
    static bool GetConfPort(const CuUsbDevIfs* dev, CuUsbConfPort* port, int kind, int which);

private:
    CuUsbConfPort mPort[2];
};
