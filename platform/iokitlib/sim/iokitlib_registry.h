// The user-space I/O Kit registry of the stand-in: what other stand-ins publish (USB devices of
// the host library, kernel services with user clients) for matching, notifications, registry
// properties and IOServiceOpen. Between stand-ins and tests only; the system never includes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace iokitlib {

using Property = std::variant<int64_t, std::string>;

// One connection that IOServiceOpen handed out.
class UserClientConnection {
public:
    virtual ~UserClientConnection() = default;
    // Called (on any thread) when an asynchronous request completes.
    using AsyncResult = std::function<void(int32_t result, const uint64_t* args, uint32_t count)>;
    // IOConnectCallMethod when `async` is empty, IOConnectCallAsyncMethod otherwise; answers a
    // kern_return_t.
    virtual int32_t callMethod(uint32_t selector, const uint64_t* scalarIn, uint32_t scalarInCount,
                               const void* structIn, size_t structInSize, uint64_t* scalarOut,
                               uint32_t* scalarOutCount, void* structOut, size_t* structOutSize,
                               AsyncResult async) = 0;
    // IOServiceClose.
    virtual int32_t close() = 0;
};

struct Entry {
    // Most derived class first, e.g. the driver's class, "IOAudioDevice", "IOService".
    std::vector<std::string> classChain;
    std::vector<std::pair<std::string, Property>> properties;
    // IOServiceOpen(type); empty when the entry has no user client. Answers a kern_return_t.
    std::function<int32_t(uint32_t type, std::unique_ptr<UserClientConnection>* out)>
        openUserClient;
    // What the publishing stand-in keeps behind the entry (its device object, for example).
    void* native = nullptr;
};

// Publishes an entry and fires the matching notifications; answers its registry entry id.
uint64_t publish(Entry entry);
// Terminates an entry and fires the termination notifications; open connections stay usable
// until they are closed.
void terminate(uint64_t entryId);

}  // namespace iokitlib
