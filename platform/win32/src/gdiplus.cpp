// GDI+ start-up bookkeeping. Drawing comes later; for now only the started state is kept.
#include <gdiplus.h>
#include <win32_sim.h>

#include <mutex>
#include <set>

namespace {

// Holds the tokens of start-ups not yet shut down and the next token to hand out; lock guards
// both. Each start-up adds its own token, so shutting one down leaves the others in place.
struct Sessions {
    std::mutex lock;
    std::set<ULONG_PTR> tokens;
    ULONG_PTR next = 0x6D00;
};

// Created on first use and never deleted, so a shutdown called from a static destructor still
// finds a live lock and set.
Sessions& sessions() {
    static Sessions* instance = new Sessions;
    return *instance;
}

// With SuppressBackgroundThread the caller runs these itself; there is no background work.
Gdiplus::Status WINAPI notificationHook(ULONG_PTR* token) {
    if (!token) return Gdiplus::InvalidParameter;
    *token = 1;
    return Gdiplus::Ok;
}

VOID WINAPI notificationUnhook(ULONG_PTR) {}

}  // namespace

namespace Gdiplus {

Status WINAPI GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input,
                             GdiplusStartupOutput* output) {
    if (!token || !input || input->GdiplusVersion != 1) return InvalidParameter;
    // The hooks are handed back through output, so suppressing the thread without an output is
    // refused.
    if (input->SuppressBackgroundThread && !output) return InvalidParameter;
    if (output) {
        output->NotificationHook = input->SuppressBackgroundThread ? notificationHook : nullptr;
        output->NotificationUnhook = input->SuppressBackgroundThread ? notificationUnhook : nullptr;
    }
    Sessions& s = sessions();
    std::lock_guard<std::mutex> guard(s.lock);
    *token = s.next++;
    s.tokens.insert(*token);
    return Ok;
}

VOID WINAPI GdiplusShutdown(ULONG_PTR token) {
    Sessions& s = sessions();
    std::lock_guard<std::mutex> guard(s.lock);
    // Erasing an unknown or already erased token changes nothing.
    s.tokens.erase(token);
}

}  // namespace Gdiplus

// After two start-ups and one shutdown this is still true.
bool win32SimGdiplusStarted() {
    Sessions& s = sessions();
    std::lock_guard<std::mutex> guard(s.lock);
    return !s.tokens.empty();
}
