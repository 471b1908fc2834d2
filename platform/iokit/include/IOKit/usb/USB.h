// USB descriptors, requests, completions and constants of the USB family.
#pragma once

#include <IOKit/IOReturn.h>
#include <IOKit/IOTypes.h>

// Puts a USB family code into the I/O Kit error base: 0x4f gives 0xe000404f.
#define iokit_usb_err(return ) ((IOReturn)(0xe0004000u | (return )))
#define kIOUSBPipeStalled iokit_usb_err(0x4f)
#define kIOUSBTransactionTimeout iokit_usb_err(0x51)
#define kIOUSBNotSent2Err iokit_usb_err(0x3e)

enum { kUSBDeviceSpeedLow = 0, kUSBDeviceSpeedFull = 1, kUSBDeviceSpeedHigh = 2 };
// The first four equal the type bits of bmAttributes, so GetType compares with them directly;
// kUSBAnyType is a search wildcard.
enum { kUSBControl = 0, kUSBIsoc = 1, kUSBBulk = 2, kUSBInterrupt = 3, kUSBAnyType = 0xFF };
enum { kUSBOut = 0, kUSBIn = 1, kUSBNone = 2, kUSBAnyDirn = 3 };
enum { kUSBStandard = 0, kUSBClass = 1, kUSBVendor = 2 };
enum { kUSBDevice = 0, kUSBInterface = 1, kUSBEndpoint = 2 };
enum {
    kUSBDeviceDesc = 1,
    kUSBConfDesc = 2,
    kUSBInterfaceDesc = 4,
    kUSBEndpointDesc = 5,
    kUSBClassSpecificDescriptor = 0x24,
};
// Lies above what an 8-bit descriptor field can hold, which is why the find request uses 16-bit
// fields.
#define kIOUSBFindInterfaceDontCare 0xFFFF
// An IN class request to an interface gives 0x80 | 0x20 | 0x01 = 0xA1.
#define USBmakebmRequestType(direction, type, recipient) \
    (((direction & 1) << 7) | ((type & 3) << 5) | (recipient & 0x1F))

#pragma pack(push, 1)
// Starts every descriptor, so a walker can step by bLength over types it does not know.
struct IOUSBDescriptorHeader {
    UInt8 bLength;
    UInt8 bDescriptorType;
};
// Nine bytes as on the wire; without the packing the 16-bit field would pad it to ten. Its
// multi-byte field is little-endian.
struct IOUSBConfigurationDescriptor {
    UInt8 bLength;
    UInt8 bDescriptorType;
    UInt16 wTotalLength;
    UInt8 bNumInterfaces;
    UInt8 bConfigurationValue;
    UInt8 iConfiguration;
    UInt8 bmAttributes;
    // In units of 2 mA: 250 means 500 mA.
    UInt8 MaxPower;
};
struct IOUSBInterfaceDescriptor {
    UInt8 bLength;
    UInt8 bDescriptorType;
    UInt8 bInterfaceNumber;
    UInt8 bAlternateSetting;
    UInt8 bNumEndpoints;
    UInt8 bInterfaceClass;
    UInt8 bInterfaceSubClass;
    UInt8 bInterfaceProtocol;
    UInt8 iInterface;
};
struct IOUSBEndpointDescriptor {
    UInt8 bLength;
    UInt8 bDescriptorType;
    UInt8 bEndpointAddress;
    UInt8 bmAttributes;
    UInt16 wMaxPacketSize;
    UInt8 bInterval;
};
#pragma pack(pop)

struct IOUSBDevRequest {
    UInt8 bmRequestType;
    UInt8 bRequest;
    UInt16 wValue;
    UInt16 wIndex;
    UInt16 wLength;
    void* pData;
    UInt32 wLenDone;
};

// The last argument counts bytes not transferred: 512 requested and 500 moved gives 12.
typedef void (*IOUSBCompletionAction)(void* target, void* parameter, IOReturn status,
                                      UInt32 bufferSizeRemaining);
struct IOUSBCompletion {
    void* target;
    IOUSBCompletionAction action;
    void* parameter;
};

// The caller sets frReqCount; the transfer fills in frStatus and frActCount.
struct IOUSBIsocFrame {
    IOReturn frStatus;
    UInt16 frReqCount;
    UInt16 frActCount;
};
typedef void (*IOUSBIsocCompletionAction)(void* target, void* parameter, IOReturn status,
                                          IOUSBIsocFrame* pFrames);
struct IOUSBIsocCompletion {
    void* target;
    IOUSBIsocCompletionAction action;
    void* parameter;
};

struct IOUSBFindInterfaceRequest {
    UInt16 bInterfaceClass;
    UInt16 bInterfaceSubClass;
    UInt16 bInterfaceProtocol;
    UInt16 bAlternateSetting;
};
// Used for input and output: a found pipe overwrites the fields, so set the wildcards again before
// the next search.
struct IOUSBFindEndpointRequest {
    UInt8 type;
    UInt8 direction;
    UInt16 maxPacketSize;
    UInt8 interval;
};
