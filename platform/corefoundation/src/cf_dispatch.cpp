// Dispatch queues: one worker thread per queue, items in order.
#include <dispatch/dispatch.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "cf_sim.h"

// Runs queued functions in order on a worker thread that each queue starts with its first item.
// dispatch_async_f appends under the queue's mutex and signals the worker, which takes one item at
// a time; dispatch_sync_f called from another thread queues a stack record and waits for it. Each
// item is reported to cfsim as posted, adopted and done, which feeds the idle tracking. Once
// started, the worker does the final delete, after the last reference is gone and the items are
// finished.
struct dispatch_queue_s {
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::pair<dispatch_function_t, void*>> items;
    std::thread::id worker;
    bool started = false;
    bool ending = false;
    bool global = false;
    long refs = 1;
    std::string label;
};

namespace {

void run(dispatch_queue_t q) {
    std::unique_lock<std::mutex> l(q->m);
    q->worker = std::this_thread::get_id();
    for (;;) {
        q->cv.wait(l, [&] { return !q->items.empty() || q->ending; });
        // Items can be empty here only when ending is set, so work queued before the last release
        // still runs.
        if (q->items.empty()) break;
        auto item = q->items.front();
        q->items.pop_front();
        // The item runs unlocked so that it can queue more work here or release the queue.
        l.unlock();
        cfsim::workAdopted();
        item.first(item.second);
        cfsim::workDone();
        l.lock();
    }
    l.unlock();
    delete q;
}

}  // namespace

// Both arguments are ignored, so every priority shares one queue and one worker, and a slow item
// delays all later ones.
dispatch_queue_t dispatch_get_global_queue(long, unsigned long) {
    static dispatch_queue_t q = [] {
        auto* g = new dispatch_queue_s;
        g->global = true;
        g->label = "global";
        return g;
    }();
    return q;
}

dispatch_queue_t dispatch_queue_create(const char* label, dispatch_queue_attr_t) {
    auto* q = new dispatch_queue_s;
    q->label = label ? label : "";
    return q;
}

void dispatch_async_f(dispatch_queue_t queue, void* context, dispatch_function_t work) {
    if (!queue || !work) return;
    std::lock_guard<std::mutex> l(queue->m);
    if (queue->ending) return;
    // Counted before the worker can take the item, or the queue could look idle with work pending.
    cfsim::workPosted();
    queue->items.emplace_back(work, context);
    if (!queue->started) {
        queue->started = true;
        std::thread(run, queue).detach();
    }
    queue->cv.notify_one();
}

namespace {
struct SyncCall {
    dispatch_function_t work;
    void* context;
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
};
void syncTrampoline(void* p) {
    auto* c = static_cast<SyncCall*>(p);
    c->work(c->context);
    // Holding the mutex through the notify keeps the waiter from returning and destroying the
    // SyncCall while cv is still in use.
    std::lock_guard<std::mutex> l(c->m);
    c->done = true;
    c->cv.notify_all();
}
}  // namespace

void dispatch_sync_f(dispatch_queue_t queue, void* context, dispatch_function_t work) {
    if (!queue || !work) return;
    {
        std::lock_guard<std::mutex> l(queue->m);
        if (queue->started && queue->worker == std::this_thread::get_id()) {
            // Already on the queue: run in place rather than wait for ourselves.
            work(context);
            return;
        }
    }
    SyncCall c{work, context, {}, {}, false};
    dispatch_async_f(queue, &c, syncTrampoline);
    std::unique_lock<std::mutex> l(c.m);
    c.cv.wait(l, [&] { return c.done; });
}

void dispatch_retain(void* object) {
    auto* q = static_cast<dispatch_queue_t>(object);
    if (!q || q->global) return;
    std::lock_guard<std::mutex> l(q->m);
    ++q->refs;
}

void dispatch_release(void* object) {
    auto* q = static_cast<dispatch_queue_t>(object);
    if (!q || q->global) return;
    std::unique_lock<std::mutex> l(q->m);
    if (--q->refs > 0) return;
    // With no worker, no item was ever queued and no thread will free the queue, so it is deleted
    // here.
    if (!q->started) {
        l.unlock();
        delete q;
        return;
    }
    q->ending = true;  // the worker runs what is queued, then frees the queue
    q->cv.notify_one();
}
