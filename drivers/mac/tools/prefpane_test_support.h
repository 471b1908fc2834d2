// What the preference pane's tests share: running this thread's run loop, as the pane's main
// thread would, until something has happened.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

#include <functional>
#include <utility>

// Runs this thread's run loop until `done` answers true (it is asked every 10 ms) or 5 s pass.
inline bool runLoopUntil(std::function<bool()> done) {
    struct Wait {
        std::function<bool()> done;
        CFAbsoluteTime deadline;
        bool met = false;
    } w{std::move(done), CFAbsoluteTimeGetCurrent() + 5.0};
    CFRunLoopTimerContext ctx = {};
    ctx.info = &w;
    CFRunLoopTimerRef t = CFRunLoopTimerCreate(
        nullptr, CFAbsoluteTimeGetCurrent() + 0.01, 0.01, 0, 0,
        [](CFRunLoopTimerRef, void* info) {
            auto* w = static_cast<Wait*>(info);
            w->met = w->done();
            if (w->met || CFAbsoluteTimeGetCurrent() > w->deadline)
                CFRunLoopStop(CFRunLoopGetCurrent());
        },
        &ctx);
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), t, kCFRunLoopDefaultMode);
    CFRunLoopRun();
    CFRunLoopTimerInvalidate(t);
    CFRelease(t);
    return w.met;
}
