// The OS system object: the editor's door to the platform for what is not tied
// to one window. It holds only what start-up and the main loop call so far;
// windows, messages and the event manager join it with the OS layer.
#pragma once

#include <stdint.h>

struct CosEvent;

class CosEventConsumerI {
public:
    virtual ~CosEventConsumerI() {}
    // Non-zero when the consumer handled the event.
    virtual int consume(const CosEvent* event) = 0;
};

typedef int (*CosEventCallback)(const CosEvent* event, void* user);

class CosEventConsumerWin32 : public CosEventConsumerI {
public:
    CosEventConsumerWin32(CosEventCallback callback, void* user) : callback_(callback), user_(user) {}
    int consume(const CosEvent* event) override;

private:
    CosEventCallback callback_;
    void* user_;
};

class CosSystemI {
public:
    virtual ~CosSystemI() {}
    virtual int addEventConsumer(CosEventConsumerI* consumer) = 0;
    virtual int pumpMessages(int wait) = 0;
    virtual int flushEvents() = 0;
    virtual uint64_t getTime() = 0;
    virtual int init() = 0;
    virtual int term() = 0;
};

class CosSystemWin32 : public CosSystemI {
public:
    int addEventConsumer(CosEventConsumerI* consumer) override;
    int pumpMessages(int wait) override;
    int flushEvents() override;
    // GetTickCount widened: the upper word is 0, so it wraps after ~49.7 days.
    uint64_t getTime() override;
    int init() override;
    int term() override;

private:
    static const int kMaxConsumers = 8;
    bool ready_ = false;
    CosEventConsumerI* consumers_[kMaxConsumers] = {};
    int consumerCount_ = 0;
};

// The one system object of the program, null until start-up makes it.
extern CosSystemI* appSystem;
