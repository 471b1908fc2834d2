// The user-space I/O Kit framework: registry objects, matching, notifications and
// user-client connections.
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <IOKit/IOKitKeys.h>
#include <IOKit/IOMessage.h>
#include <IOKit/IOReturn.h>
#include <dispatch/dispatch.h>
#include <mach/mach.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Gives user code integer handles for registry objects and the calls that find, watch and open
// them. A typical path builds a dictionary with IOServiceMatching, hands it to a lookup or a
// notification call, walks the iterator with IOIteratorNext, and opens a service to get a
// connection for the IOConnectCall functions. Handles returned to the caller are references to
// give back with IOObjectRelease, or IOServiceClose for a connection. Callbacks arrive through an
// IONotificationPort, which must be given a run-loop source or dispatch queue before they can run.
typedef mach_port_t io_object_t;
typedef io_object_t io_connect_t;
typedef io_object_t io_iterator_t;
typedef io_object_t io_registry_entry_t;
typedef io_object_t io_service_t;
// Fixed 128-byte buffer including the terminating zero; as a parameter it decays to a char
// pointer, so sizeof on the parameter gives the pointer size.
typedef char io_name_t[128];
typedef UInt32 IOOptionBits;

typedef struct IONotificationPort* IONotificationPortRef;
typedef void (*IOServiceMatchingCallback)(void* refcon, io_iterator_t iterator);
typedef void (*IOServiceInterestCallback)(void* refcon, io_service_t service, natural_t messageType,
                                          void* messageArgument);
typedef void (*IOAsyncCallback)(void* refcon, IOReturn result, void** args, UInt32 numArgs);
typedef void (*IOAsyncCallback0)(void* refcon, IOReturn result);
typedef void (*IOAsyncCallback1)(void* refcon, IOReturn result, void* arg0);

enum { kOSAsyncRef64Count = 8, kOSAsyncRefCount = 8 };
typedef uint64_t io_async_ref64_t[kOSAsyncRef64Count];
// Slots of the reference array passed to the async calls: the callback address goes in slot 1 and
// its refcon in slot 2, so at least three elements are needed.
enum { kIOAsyncReservedIndex = 0, kIOAsyncCalloutFuncIndex = 1, kIOAsyncCalloutRefconIndex = 2 };

#define IO_OBJECT_NULL ((io_object_t)0)
extern const mach_port_t kIOMainPortDefault;
extern const mach_port_t kIOMasterPortDefault;

kern_return_t IOMasterPort(mach_port_t bootstrapPort, mach_port_t* mainPort);
kern_return_t IOMainPort(mach_port_t bootstrapPort, mach_port_t* mainPort);

IONotificationPortRef IONotificationPortCreate(mach_port_t mainPort);
void IONotificationPortDestroy(IONotificationPortRef notify);
// The port owns the source; the caller must not release it, and destroying the port invalidates
// it.
CFRunLoopSourceRef IONotificationPortGetRunLoopSource(IONotificationPortRef notify);
mach_port_t IONotificationPortGetMachPort(IONotificationPortRef notify);

void IONotificationPortSetDispatchQueue(IONotificationPortRef notify, dispatch_queue_t queue);

// Each handle obtained or retained needs its own release, even when two lookups answered the same
// number.
kern_return_t IOObjectRelease(io_object_t object);
kern_return_t IOObjectRetain(io_object_t object);
boolean_t IOObjectIsEqualTo(io_object_t object, io_object_t anObject);
boolean_t IOObjectConformsTo(io_object_t object, const io_name_t className);
kern_return_t IOObjectGetClass(io_object_t object, io_name_t className);

io_object_t IOIteratorNext(io_iterator_t iterator);
void IOIteratorReset(io_iterator_t iterator);
boolean_t IOIteratorIsValid(io_iterator_t iterator);

// The returned dictionary belongs to the caller until a matching call takes it over.
CFMutableDictionaryRef IOServiceMatching(const char* name);
io_service_t IOServiceGetMatchingService(mach_port_t mainPort, CFDictionaryRef matching);
// Consumes one reference to matching, on failure as well, so the caller must not release it
// afterwards.
kern_return_t IOServiceGetMatchingServices(mach_port_t mainPort, CFDictionaryRef matching,
                                           io_iterator_t* existing);
// Walk the returned iterator to its end once: that delivers any services already present and arms
// the callback. Until then no callback is posted. The matching reference is consumed here too.
kern_return_t IOServiceAddMatchingNotification(IONotificationPortRef notifyPort,
                                               const io_name_t notificationType,
                                               CFDictionaryRef matching,
                                               IOServiceMatchingCallback callback, void* refCon,
                                               io_iterator_t* notification);
kern_return_t IOServiceAddInterestNotification(IONotificationPortRef notifyPort,
                                               io_service_t service, const io_name_t interestType,
                                               IOServiceInterestCallback callback, void* refCon,
                                               io_object_t* notification);

// Null when the entry or key is unknown; otherwise the caller owns the result and releases it with
// CFRelease.
CFTypeRef IORegistryEntryCreateCFProperty(io_registry_entry_t entry, CFStringRef key,
                                          CFAllocatorRef allocator, IOOptionBits options);
kern_return_t IORegistryEntryGetRegistryEntryID(io_registry_entry_t entry, uint64_t* entryID);

kern_return_t IOServiceOpen(io_service_t service, task_port_t owningTask, uint32_t type,
                            io_connect_t* connect);
kern_return_t IOServiceClose(io_connect_t connect);

// outputCnt and outputStructCnt carry the buffer capacity in; a nonzero count needs a non-null
// buffer.
kern_return_t IOConnectCallMethod(mach_port_t connection, uint32_t selector, const uint64_t* input,
                                  uint32_t inputCnt, const void* inputStruct, size_t inputStructCnt,
                                  uint64_t* output, uint32_t* outputCnt, void* outputStruct,
                                  size_t* outputStructCnt);
// wake_port is the number from IONotificationPortGetMachPort, and the completion callback is run
// through that port.
kern_return_t IOConnectCallAsyncMethod(mach_port_t connection, uint32_t selector,
                                       mach_port_t wake_port, uint64_t* reference,
                                       uint32_t referenceCnt, const uint64_t* input,
                                       uint32_t inputCnt, const void* inputStruct,
                                       size_t inputStructCnt, uint64_t* output, uint32_t* outputCnt,
                                       void* outputStruct, size_t* outputStructCnt);
kern_return_t IOConnectCallStructMethod(mach_port_t connection, uint32_t selector,
                                        const void* inputStruct, size_t inputStructCnt,
                                        void* outputStruct, size_t* outputStructCnt);
kern_return_t IOConnectCallAsyncStructMethod(mach_port_t connection, uint32_t selector,
                                             mach_port_t wake_port, uint64_t* reference,
                                             uint32_t referenceCnt, const void* inputStruct,
                                             size_t inputStructCnt, void* outputStruct,
                                             size_t* outputStructCnt);
kern_return_t IOConnectCallScalarMethod(mach_port_t connection, uint32_t selector,
                                        const uint64_t* input, uint32_t inputCnt, uint64_t* output,
                                        uint32_t* outputCnt);
kern_return_t IOConnectCallAsyncScalarMethod(mach_port_t connection, uint32_t selector,
                                             mach_port_t wake_port, uint64_t* reference,
                                             uint32_t referenceCnt, const uint64_t* input,
                                             uint32_t inputCnt, uint64_t* output,
                                             uint32_t* outputCnt);

#ifdef __cplusplus
}
#endif
