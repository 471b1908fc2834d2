// The user-space USB host framework: devices, interfaces and pipes of a USB unit, rendered
// as C++ classes (one method per message of the framework; completion blocks as functions).
// Objects are reference-counted: the creating call hands over one reference.
#pragma once

#include <IOKit/IOKitLib.h>
#include <IOKit/usb/USB.h>
#include <dispatch/dispatch.h>
#include <stddef.h>

#include <functional>

class IOUSBHostStandIn;  // the stand-in's object behind each framework object

// A reference-counted byte buffer.
class NSMutableData {
public:
    static NSMutableData* dataWithLength(size_t length);
    void* mutableBytes() { return length_ ? bytes_ : nullptr; }
    const void* bytes() const { return length_ ? bytes_ : nullptr; }
    size_t length() const { return length_; }
    NSMutableData* retain();
    void release();

private:
    explicit NSMutableData(size_t length);
    ~NSMutableData();
    unsigned char* bytes_;
    size_t length_;
    long refs_ = 1;
};

typedef struct IOUSBHostIsochronousFrame {
    IOReturn status;
    UInt32 requestCount;
    UInt32 completeCount;
    UInt32 reserved;
    UInt64 timeStamp;  // host time of the frame
} IOUSBHostIsochronousFrame;

typedef struct IOUSBDeviceRequest {
    UInt8 bmRequestType;
    UInt8 bRequest;
    UInt16 wValue;
    UInt16 wIndex;
    UInt16 wLength;
} IOUSBDeviceRequest;

enum { kIOUSBHostObjectInitOptionsNone = 0 };
#define kIOReturnIsoTooOld iokit_common_err(0x2f2)

using IOUSBHostInterestHandler = std::function<void(natural_t messageType, void* argument)>;
using IOUSBHostCompletionHandler = std::function<void(IOReturn status, UInt32 bytesTransferred)>;
using IOUSBHostIsochronousCompletionHandler =
    std::function<void(IOReturn status, IOUSBHostIsochronousFrame* frames)>;

class IOUSBHostPipe;

class IOUSBHostObject {
public:
    IOUSBHostObject* retain();
    void release();
    // Ends the object's use of the unit; later calls answer kIOReturnNotOpen.
    void destroy();

    io_service_t ioService() const;
    dispatch_queue_t queue() const;
    UInt64 deviceAddress() const;
    const IOUSBDeviceDescriptor* deviceDescriptor() const;
    const IOUSBConfigurationDescriptor* configurationDescriptorWithIndex(UInt8 index,
                                                                         IOReturn* error) const;
    // The current bus frame (1 ms) and its host time.
    UInt64 frameNumberWithTime(UInt64* time) const;
    IOReturn deviceRequest(const IOUSBDeviceRequest& request, NSMutableData* data,
                           UInt32* bytesTransferred, UInt32 completionTimeoutMs);
    // A buffer the unit's transfers can use with the lowest latency.
    NSMutableData* ioDataWithCapacity(size_t capacity, IOReturn* error);

protected:
    explicit IOUSBHostObject(IOUSBHostStandIn* impl) : impl_(impl) {}
    virtual ~IOUSBHostObject();
    IOUSBHostStandIn* impl_;
    long refs_ = 1;
};

class IOUSBHostDevice : public IOUSBHostObject {
public:
    static IOUSBHostDevice* create(io_service_t service, UInt32 options, dispatch_queue_t queue,
                                   IOReturn* error, IOUSBHostInterestHandler interestHandler);
    IOReturn configureWithValue(UInt8 value, bool matchInterfaces);
    const IOUSBConfigurationDescriptor* configurationDescriptor() const;
    static CFMutableDictionaryRef createMatchingDictionary(CFNumberRef vendorID,
                                                           CFNumberRef productID,
                                                           CFArrayRef productIDArray);

private:
    using IOUSBHostObject::IOUSBHostObject;
};

class IOUSBHostInterface : public IOUSBHostObject {
public:
    static IOUSBHostInterface* create(io_service_t service, UInt32 options, dispatch_queue_t queue,
                                      IOReturn* error, IOUSBHostInterestHandler interestHandler);
    IOReturn selectAlternateSetting(UInt8 alternateSetting);
    IOUSBHostPipe* copyPipeWithAddress(UInt8 address, IOReturn* error);
    const IOUSBInterfaceDescriptor* interfaceDescriptor() const;
    const IOUSBConfigurationDescriptor* configurationDescriptor() const;
    static CFMutableDictionaryRef createMatchingDictionary(CFNumberRef vendorID,
                                                           CFNumberRef productID,
                                                           CFNumberRef interfaceNumber,
                                                           CFNumberRef configurationValue);

private:
    using IOUSBHostObject::IOUSBHostObject;
};

class IOUSBHostPipe {
public:
    IOUSBHostPipe* retain();
    void release();
    UInt8 endpointAddress() const { return address_; }
    IOReturn sendIORequestWithData(NSMutableData* data, UInt32* bytesTransferred,
                                   UInt32 completionTimeoutMs);
    IOReturn enqueueIORequestWithData(NSMutableData* data, UInt32 completionTimeoutMs,
                                      IOUSBHostCompletionHandler completionHandler);
    IOReturn enqueueIORequestWithData(NSMutableData* data, IOUSBHostIsochronousFrame* frameList,
                                      UInt32 frameListCount, UInt64 firstFrameNumber,
                                      IOUSBHostIsochronousCompletionHandler completionHandler);
    IOReturn abort();
    IOReturn clearStall();

private:
    friend class IOUSBHostInterface;
    IOUSBHostPipe(IOUSBHostStandIn* impl, UInt8 address) : impl_(impl), address_(address) {}
    ~IOUSBHostPipe();
    IOUSBHostStandIn* impl_;
    UInt8 address_;
    long refs_ = 1;
};
