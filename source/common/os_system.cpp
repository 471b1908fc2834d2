#include "os_system.h"

#include <windows.h>

CosSystemI* appSystem = nullptr;

int CosEventConsumerWin32::consume(const CosEvent* event) {
    return callback_ && callback_(event, user_) != 0 ? 1 : 0;
}

int CosSystemWin32::addEventConsumer(CosEventConsumerI* consumer) {
    if (!ready_ || consumerCount_ == kMaxConsumers) return 0;
    consumers_[consumerCount_++] = consumer;
    return 1;
}

int CosSystemWin32::pumpMessages(int wait) {
    (void)wait;
    Sleep(1);
    return 0;  // no windows yet, so no messages
}

int CosSystemWin32::flushEvents() {
    if (!ready_) return 0;
    for (int i = 0; i < 100; ++i) pumpMessages(0);
    return 1;
}

uint64_t CosSystemWin32::getTime() { return (uint64_t)GetTickCount(); }

int CosSystemWin32::init() {
    ready_ = true;
    return 1;
}

int CosSystemWin32::term() {
    ready_ = false;
    consumerCount_ = 0;
    return 1;
}
