// USB descriptor layouts and constants.
#pragma once

#include <MacTypes.h>

#pragma pack(push, 1)
typedef struct IOUSBDescriptorHeader {
    UInt8 bLength;
    UInt8 bDescriptorType;
} IOUSBDescriptorHeader;

typedef struct IOUSBDeviceDescriptor {
    UInt8 bLength;
    UInt8 bDescriptorType;
    UInt16 bcdUSB;
    UInt8 bDeviceClass;
    UInt8 bDeviceSubClass;
    UInt8 bDeviceProtocol;
    UInt8 bMaxPacketSize0;
    UInt16 idVendor;
    UInt16 idProduct;
    UInt16 bcdDevice;
    UInt8 iManufacturer;
    UInt8 iProduct;
    UInt8 iSerialNumber;
    UInt8 bNumConfigurations;
} IOUSBDeviceDescriptor;

typedef struct IOUSBConfigurationDescriptor {
    UInt8 bLength;
    UInt8 bDescriptorType;
    UInt16 wTotalLength;
    UInt8 bNumInterfaces;
    UInt8 bConfigurationValue;
    UInt8 iConfiguration;
    UInt8 bmAttributes;
    UInt8 MaxPower;
} IOUSBConfigurationDescriptor;

typedef struct IOUSBInterfaceDescriptor {
    UInt8 bLength;
    UInt8 bDescriptorType;
    UInt8 bInterfaceNumber;
    UInt8 bAlternateSetting;
    UInt8 bNumEndpoints;
    UInt8 bInterfaceClass;
    UInt8 bInterfaceSubClass;
    UInt8 bInterfaceProtocol;
    UInt8 iInterface;
} IOUSBInterfaceDescriptor;

typedef struct IOUSBEndpointDescriptor {
    UInt8 bLength;
    UInt8 bDescriptorType;
    UInt8 bEndpointAddress;
    UInt8 bmAttributes;
    UInt16 wMaxPacketSize;
    UInt8 bInterval;
} IOUSBEndpointDescriptor;
#pragma pack(pop)

typedef struct IOUSBDevRequest {
    UInt8 bmRequestType;
    UInt8 bRequest;
    UInt16 wValue;
    UInt16 wIndex;
    UInt16 wLength;
    void* pData;
    UInt32 wLenDone;
} IOUSBDevRequest;

enum {
    kUSBDeviceDesc = 1,
    kUSBConfDesc = 2,
    kUSBStringDesc = 3,
    kUSBInterfaceDesc = 4,
    kUSBEndpointDesc = 5,
    kUSBAudioInterfaceDesc = 0x24,
};

enum { kUSBIsoc = 1, kUSBBulk = 2, kUSBInterrupt = 3 };
enum { kUSBVendorSpecificClass = 0xFF };

#define kUSBVendorID "idVendor"
#define kUSBProductID "idProduct"
#define kUSBProductIdsArrayName "idProductArray"
#define kUSBDevicePropertyLocationID "locationID"
#define kUSBHostMatchingPropertyInterfaceNumber "bInterfaceNumber"
#define kUSBHostMatchingPropertyConfigurationValue "bConfigurationValue"
#define kUSBHostMatchingPropertyVendorID "idVendor"
#define kUSBHostMatchingPropertyProductID "idProduct"
#define kUSBHostMatchingPropertyProductIDArray "idProductArray"
