// Scripts are recorded and answered by the test; alerts are recorded and answered from the
// test's queue of button presses.
#include <Carbon/Carbon.h>
#include <CoreFoundation/CFUserNotification.h>

#include <applescript_sim.h>
#include <stdlib.h>
#include <string.h>

#include <deque>
#include <mutex>
#include <string>

struct ComponentInstanceRecord {
    int lastError = 0;
};

namespace {
std::mutex gMutex;
assim::ScriptAnswer gAnswer;
std::vector<std::string> gScripts;
std::vector<assim::Alert> gAlerts;
std::deque<int> gPresses;

std::string text(CFStringRef s) {
    if (!s) return std::string();
    char buf[4096];
    return CFStringGetCString(s, buf, sizeof(buf), kCFStringEncodingUTF8) ? buf : std::string();
}
}  // namespace

void assim::setScriptAnswer(ScriptAnswer answer) {
    std::lock_guard<std::mutex> g(gMutex);
    gAnswer = std::move(answer);
}
std::vector<std::string> assim::scripts() {
    std::lock_guard<std::mutex> g(gMutex);
    return gScripts;
}
void assim::pushAlertAnswer(int button) {
    std::lock_guard<std::mutex> g(gMutex);
    gPresses.push_back(button);
}
std::vector<assim::Alert> assim::alerts() {
    std::lock_guard<std::mutex> g(gMutex);
    return gAlerts;
}
void assim::reset() {
    std::lock_guard<std::mutex> g(gMutex);
    gAnswer = nullptr;
    gScripts.clear();
    gAlerts.clear();
    gPresses.clear();
}

ComponentInstance OpenDefaultComponent(OSType type, OSType subType) {
    if (type != kOSAComponentType || subType != kAppleScriptSubtype) return nullptr;
    return new ComponentInstanceRecord;
}
OSErr CloseComponent(ComponentInstance c) {
    if (!c) return paramErr;
    delete c;
    return noErr;
}

OSErr AECreateDesc(DescType type, const void* data, Size size, AEDesc* result) {
    if (!result || size < 0 || (size && !data)) return paramErr;
    auto* bytes = new std::string(static_cast<const char*>(data), static_cast<size_t>(size));
    result->descriptorType = type;
    result->dataHandle = bytes;
    return noErr;
}
OSErr AEDisposeDesc(AEDesc* d) {
    if (!d) return paramErr;
    delete static_cast<std::string*>(d->dataHandle);
    d->dataHandle = nullptr;
    d->descriptorType = typeNull;
    return noErr;
}
Size AEGetDescDataSize(const AEDesc* d) {
    return d && d->dataHandle ? static_cast<Size>(static_cast<std::string*>(d->dataHandle)->size())
                              : 0;
}
OSErr AEGetDescData(const AEDesc* d, void* out, Size max) {
    if (!d || !d->dataHandle || !out || max < 0) return paramErr;
    const auto* s = static_cast<std::string*>(d->dataHandle);
    memcpy(out, s->data(),
           s->size() < static_cast<size_t>(max) ? s->size() : static_cast<size_t>(max));
    return noErr;
}

OSAError OSACompileExecute(ComponentInstance c, const AEDesc* source, OSAID, SInt32,
                           OSAID* result) {
    if (!c || !source || !source->dataHandle ||
        (source->descriptorType != typeUTF8Text && source->descriptorType != typeChar))
        return paramErr;
    const std::string script = *static_cast<std::string*>(source->dataHandle);
    assim::ScriptAnswer answer;
    {
        std::lock_guard<std::mutex> g(gMutex);
        gScripts.push_back(script);
        answer = gAnswer;
    }
    c->lastError = answer ? answer(script) : 0;
    if (result) *result = kOSANullScript;
    return c->lastError ? OSAError{errOSAScriptError} : OSAError{noErr};
}
OSAError OSAScriptError(ComponentInstance c, OSType selector, DescType type, AEDesc* out) {
    if (!c || !out) return paramErr;
    if (selector != kOSAErrorNumber || type != typeSInt32) return errAECoercionFail;
    const SInt32 n = c->lastError;
    return AECreateDesc(typeSInt32, &n, sizeof(n), out);
}
OSAError OSADispose(ComponentInstance c, OSAID) { return c ? OSAError{noErr} : OSAError{paramErr}; }

SInt32 CFUserNotificationDisplayAlert(CFTimeInterval, CFOptionFlags, CFURLRef, CFURLRef, CFURLRef,
                                      CFStringRef header, CFStringRef message,
                                      CFStringRef defaultButton, CFStringRef alternateButton,
                                      CFStringRef otherButton, CFOptionFlags* response) {
    assim::Alert a{text(header), text(message), {}};
    for (CFStringRef b : {defaultButton, alternateButton, otherButton})
        if (b) a.buttons.push_back(text(b));
    int press = 0;
    {
        std::lock_guard<std::mutex> g(gMutex);
        gAlerts.push_back(a);
        if (!gPresses.empty()) {
            press = gPresses.front();
            gPresses.pop_front();
        }
    }
    if (press < 0 || static_cast<size_t>(press) >= a.buttons.size()) press = 0;
    if (response) *response = static_cast<CFOptionFlags>(press);
    return 0;
}
