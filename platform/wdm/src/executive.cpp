// IRQL, pool, spin locks, dispatcher objects, waits, timers, DPCs and system threads,
// all on the Win32 stand-in's one clock.
#include "wdm_internal.h"

#include <wdm_sim.h>
#include <win32_device_io.h>
#include <win32_sim.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <thread>
#include <vector>

namespace {

// Each thread carries its own simulated IRQL and starts at PASSIVE_LEVEL. Raising it blocks no
// other thread; it only feeds the level checks in this code.
thread_local KIRQL tIrql = PASSIVE_LEVEL;
// Set once at the start of a thread made by PsCreateSystemThread. It decides whether a wait
// changes gRunningSystemThreads and whether PsTerminateSystemThread may unwind the thread.
thread_local bool tSystemThread = false;

// Allocated on first use and not deleted, as are the other function-local singletons here, so
// detached threads can still use it while the process runs its static destructors.
std::mutex& poolLock() {
    static std::mutex* m = new std::mutex;
    return *m;
}
struct PoolBlock {
    SIZE_T size;
    ULONG tag;
};
std::map<void*, PoolBlock>& pool() {
    static auto* p = new std::map<void*, PoolBlock>;
    return *p;
}
// Injected failures, under poolLock(). With skip 2 and count 1, two allocations pass, the third
// returns NULL and later ones pass again. A failure by tag is tested first and uses up neither of
// these counters.
size_t gFailSkip = 0, gFailCount = 0;
ULONG gFailTag = 0;
size_t gFailTagCount = 0;

// Counts system threads that are created but neither marked idle in waitAny nor finished. Every
// change must happen in the same locked section as the wait or exit it reflects, or wdmSimSettle
// could return too early.
int gRunningSystemThreads = 0;  // under the dispatcher lock

// System threads blocked in a wait, with what they wait for (dispatcher lock).
struct IdleWaiter {
    // The count and object array belong to the waiting call. They stay valid because waitAny
    // removes the entry before it returns.
    ULONG count;
    PVOID* objects;
    WAIT_TYPE type;
    // Other threads that block in waitAny are listed too, so that signals wake them; wdmSimSettle
    // uses this flag to disregard them.
    bool system;
};
std::vector<IdleWaiter*>& idleWaiters() {
    static auto* v = new std::vector<IdleWaiter*>;
    return *v;
}

struct TimerEntry {
    PKTIMER timer;
    uint64_t dueUs;
    LONG periodMs;
    PKDPC dpc;
};
std::vector<TimerEntry>& timers() {  // under the dispatcher lock
    static auto* t = new std::vector<TimerEntry>;
    return *t;
}
// Read and extended under the dispatcher lock. wdmSimAdvanceUs runs a copy of the list, so the
// steps themselves run without that lock.
std::vector<std::function<void()>>& busSteps() {
    static auto* s = new std::vector<std::function<void()>>;
    return *s;
}

std::mutex& resolutionLock() {
    static std::mutex* m = new std::mutex;
    return *m;
}
int gResolutionUsers = 0;

// Gives each thread a unique nonzero number. Spin locks store it as their owner, and numbering
// from 1 keeps 0 free to mean "not held".
uintptr_t threadToken() {
    static std::atomic<uintptr_t> next{1};
    thread_local uintptr_t token = next++;
    return token;
}

}  // namespace

std::mutex& wdmDispatcherLock() {
    static std::mutex* m = new std::mutex;
    return *m;
}
std::condition_variable& wdmDispatcherCv() {
    static auto* cv = new std::condition_variable;
    return *cv;
}
static bool wdmWaiterSatisfiable(const IdleWaiter* w);
// Waking blocked threads costs a context switch each; wake them only when one of them
// can go on (or a settle waits for threads to block).
void wdmDispatcherSignalled() {
    bool wake = gRunningSystemThreads > 0;
    for (const IdleWaiter* w : idleWaiters()) wake = wake || wdmWaiterSatisfiable(w);
    if (wake) wdmDispatcherCv().notify_all();
}

void wdmBugCheck(ULONG code, const char* what) {
    fprintf(stderr, "kernel stand-in: bug check 0x%X: %s\n", code, what);
    abort();
}

// Prints the reason and aborts the process when the calling thread's level is too high, so a
// broken IRQL rule ends the test at the offending call.
void wdmAssertIrqlAtMost(KIRQL most, const char* what) {
    if (tIrql > most) wdmBugCheck(IRQL_NOT_LESS_OR_EQUAL, what);
}

namespace {
std::atomic<bool> gMeterOn{false};
std::atomic<uint64_t> gMeterNs{0}, gMeterCalls{0};
thread_local int tMeterDepth = 0;
uint64_t monotonicNs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}
}  // namespace

// Time the current outermost scope must not count, per thread. That scope clears it on entry and
// each active pause adds to it.
thread_local uint64_t tMeterPausedNs = 0;

WdmDriverTimeScope::WdmDriverTimeScope()
    : startNs_(0), outer_(tMeterDepth++ == 0 && gMeterOn.load()) {
    if (!outer_) return;
    tMeterPausedNs = 0;
    startNs_ = monotonicNs();
}
WdmDriverTimeScope::~WdmDriverTimeScope() {
    --tMeterDepth;
    if (!outer_) return;
    const uint64_t spent = monotonicNs() - startNs_;
    // Time spent in pauses is taken off: 900 ns in the scope with 250 ns paused adds 650. The
    // comparison keeps the unsigned subtraction from wrapping.
    gMeterNs += spent > tMeterPausedNs ? spent - tMeterPausedNs : 0;
    ++gMeterCalls;
}

WdmDriverTimePause::WdmDriverTimePause()
    : startNs_(0), active_(tMeterDepth > 0 && gMeterOn.load()) {
    if (active_) startNs_ = monotonicNs();
}
WdmDriverTimePause::~WdmDriverTimePause() {
    if (active_) tMeterPausedNs += monotonicNs() - startNs_;
}

void wdmSimDriverMeter(bool on) {
    gMeterOn = on;
    gMeterNs = 0;
    gMeterCalls = 0;
}
WdmSimDriverTime wdmSimDriverTime() {
    return WdmSimDriverTime{gMeterNs.load(), gMeterCalls.load()};
}

void wdmRegisterBusStep(std::function<void()> step) {
    std::lock_guard<std::mutex> g(wdmDispatcherLock());
    busSteps().push_back(std::move(step));
}

std::u16string wdmFold(const std::u16string& s) {
    std::u16string out = s;
    // Folds only the ASCII letters A to Z; other characters compare as they are, even in a
    // case-insensitive comparison.
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return out;
}

std::u16string wdmFromUnicode(PCUNICODE_STRING s) {
    if (!s || !s->Buffer) return {};
    // Length is in bytes and the text need not end in a zero, so the character count comes from
    // the division: Length 8 gives 4 characters.
    return std::u16string(s->Buffer, s->Length / sizeof(WCHAR));
}

// --- IRQL ----------------------------------------------------------------------------
KIRQL KeGetCurrentIrql(void) { return tIrql; }
void KeRaiseIrql(KIRQL NewIrql, PKIRQL OldIrql) {
    // Raising to the current level is allowed, which lets KeAcquireSpinLock be called at
    // DISPATCH_LEVEL already.
    if (NewIrql < tIrql) wdmBugCheck(IRQL_NOT_LESS_OR_EQUAL, "KeRaiseIrql to a lower level");
    *OldIrql = tIrql;
    tIrql = NewIrql;
}
void KeLowerIrql(KIRQL NewIrql) {
    if (NewIrql > tIrql) wdmBugCheck(IRQL_NOT_LESS_OR_EQUAL, "KeLowerIrql to a higher level");
    tIrql = NewIrql;
}
KIRQL KeRaiseIrqlToDpcLevel(void) {
    KIRQL old;
    KeRaiseIrql(DISPATCH_LEVEL, &old);
    return old;
}
void KeBugCheckEx(ULONG BugCheckCode, ULONG_PTR, ULONG_PTR, ULONG_PTR, ULONG_PTR) {
    wdmBugCheck(BugCheckCode, "KeBugCheckEx");
}

// --- Pool ----------------------------------------------------------------------------
PVOID ExAllocatePoolWithTag(POOL_TYPE PoolType, SIZE_T NumberOfBytes, ULONG Tag) {
    if (PoolType == PagedPool)
        wdmAssertIrqlAtMost(APC_LEVEL, "paged pool at DISPATCH_LEVEL");
    else
        wdmAssertIrqlAtMost(DISPATCH_LEVEL, "pool above DISPATCH_LEVEL");
    // The lock covers both the failure counters and the block table, so concurrent allocations
    // cannot use up the same injected failure.
    std::lock_guard<std::mutex> g(poolLock());
    if (gFailTagCount > 0 && Tag == gFailTag) {
        --gFailTagCount;
        return NULL;
    }
    if (gFailCount > 0) {
        if (gFailSkip > 0) {
            --gFailSkip;
        } else {
            --gFailCount;
            return NULL;
        }
    }
    // A zero-byte request still gets a real block, because malloc(0) may return NULL and would
    // look like a failed allocation. The table records the requested size of 0.
    void* p = malloc(NumberOfBytes ? NumberOfBytes : 1);
    if (!p) return NULL;
    // Fresh pool is not zero on the platform; show it.
    memset(p, 0xBD, NumberOfBytes);
    pool()[p] = PoolBlock{NumberOfBytes, Tag};
    return p;
}
PVOID ExAllocatePool(POOL_TYPE PoolType, SIZE_T NumberOfBytes) {
    return ExAllocatePoolWithTag(PoolType, NumberOfBytes, 0x656E6F4E);  // "None"
}
void ExFreePoolWithTag(PVOID P, ULONG) { ExFreePool(P); }
// The table lookup comes first: NULL, a foreign pointer or a block already freed and not reused is
// not found and stops the process. The recorded size then bounds the overwrite.
void ExFreePool(PVOID P) {
    wdmAssertIrqlAtMost(DISPATCH_LEVEL, "ExFreePool above DISPATCH_LEVEL");
    std::lock_guard<std::mutex> g(poolLock());
    auto it = pool().find(P);
    if (it == pool().end()) wdmBugCheck(BAD_POOL_CALLER, "freeing memory that is not pool");
    memset(P, 0xDF, it->second.size);
    pool().erase(it);
    free(P);
}
size_t wdmSimPoolOutstanding() {
    std::lock_guard<std::mutex> g(poolLock());
    return pool().size();
}
size_t wdmSimPoolOutstandingWithTag(ULONG tag) {
    std::lock_guard<std::mutex> g(poolLock());
    size_t n = 0;
    for (auto& e : pool()) n += e.second.tag == tag;
    return n;
}
void wdmSimPoolFailAfter(size_t skip, size_t count) {
    std::lock_guard<std::mutex> g(poolLock());
    gFailSkip = skip;
    gFailCount = count;
}
void wdmSimPoolFailTag(ULONG tag, size_t count) {
    std::lock_guard<std::mutex> g(poolLock());
    gFailTag = tag;
    gFailTagCount = count;
}

// Returns the number of leading bytes that match, not an ordering. Comparing 1 2 3 with 1 2 9
// gives 2, and equal buffers give n.
SIZE_T RtlCompareMemory(const void* a, const void* b, SIZE_T n) {
    const UCHAR* x = static_cast<const UCHAR*>(a);
    const UCHAR* y = static_cast<const UCHAR*>(b);
    SIZE_T i = 0;
    while (i < n && x[i] == y[i]) ++i;
    return i;
}
void RtlInitUnicodeString(PUNICODE_STRING d, PCWSTR s) {
    size_t n = 0;
    if (s)
        while (s[n]) ++n;
    // The descriptor points at the caller's text without copying it, so the text must outlive it.
    // "ab" gets Length 4 and MaximumLength 6, the latter including the terminator; a NULL source
    // gets 0 for both.
    d->Buffer = const_cast<PWSTR>(s);
    d->Length = static_cast<USHORT>(n * sizeof(WCHAR));
    d->MaximumLength = static_cast<USHORT>(s ? d->Length + sizeof(WCHAR) : 0);
}
LONG RtlCompareUnicodeString(PCUNICODE_STRING a, PCUNICODE_STRING b, BOOLEAN ci) {
    std::u16string x = wdmFromUnicode(a), y = wdmFromUnicode(b);
    if (ci) {
        x = wdmFold(x);
        y = wdmFold(y);
    }
    return x.compare(y);
}

// --- Interlocked ---------------------------------------------------------------------
LONG InterlockedIncrement(LONG volatile* a) { return __atomic_add_fetch(a, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedDecrement(LONG volatile* a) { return __atomic_sub_fetch(a, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedExchange(LONG volatile* t, LONG v) {
    return __atomic_exchange_n(t, v, __ATOMIC_SEQ_CST);
}
LONG InterlockedCompareExchange(LONG volatile* d, LONG x, LONG c) {
    // On a mismatch the builtin writes the value it found into c, so returning c gives the old
    // value in both cases. With *d at 5 and c at 3, *d stays 5 and 5 is returned.
    __atomic_compare_exchange_n(d, &c, x, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return c;
}
LONG InterlockedExchangeAdd(LONG volatile* a, LONG v) {
    // Returns the value before the addition, unlike InterlockedIncrement and InterlockedDecrement,
    // which return the new value.
    return __atomic_fetch_add(a, v, __ATOMIC_SEQ_CST);
}
PVOID InterlockedExchangePointer(PVOID volatile* t, PVOID v) {
    return __atomic_exchange_n(t, v, __ATOMIC_SEQ_CST);
}

// --- Spin locks ----------------------------------------------------------------------
namespace {
std::atomic<PKSPIN_LOCK> gCountedLock{nullptr};
std::atomic<size_t> gCountedAcquisitions{0};
}  // namespace
void wdmSimCountSpinLock(PKSPIN_LOCK lock) {
    // Lock choice and count are atomics because acquiring threads read and bump them without a
    // common lock. KeAcquireSpinLock is counted as well, since it goes through
    // KeAcquireSpinLockAtDpcLevel.
    gCountedLock = lock;
    gCountedAcquisitions = 0;
}
size_t wdmSimSpinLockAcquisitions() { return gCountedAcquisitions.load(); }

void KeInitializeSpinLock(PKSPIN_LOCK l) { *l = 0; }
void KeAcquireSpinLockAtDpcLevel(PKSPIN_LOCK l) {
    if (l == gCountedLock.load(std::memory_order_relaxed)) ++gCountedAcquisitions;
    if (tIrql < DISPATCH_LEVEL)
        wdmBugCheck(IRQL_NOT_LESS_OR_EQUAL, "spin lock below DISPATCH_LEVEL");
    const uintptr_t me = threadToken();
    // A relaxed read is enough: only this thread ever stores its own token, so a match proves that
    // it holds the lock. Without the check, the loop below would spin forever on a recursive
    // acquire.
    if (__atomic_load_n(l, __ATOMIC_RELAXED) == me)
        wdmBugCheck(SPIN_LOCK_ALREADY_OWNED, "spin lock taken twice by one thread");
    for (;;) {
        // Must be reset on each try, because a failed exchange overwrites it with the current
        // owner's token.
        uintptr_t expected = 0;
        if (__atomic_compare_exchange_n(l, &expected, me, false, __ATOMIC_ACQUIRE,
                                        __ATOMIC_RELAXED))
            return;
        std::this_thread::yield();
    }
}
void KeReleaseSpinLockFromDpcLevel(PKSPIN_LOCK l) {
    if (__atomic_load_n(l, __ATOMIC_RELAXED) != threadToken())
        wdmBugCheck(SPIN_LOCK_NOT_OWNED, "spin lock released by a thread that does not hold it");
    // The release store pairs with the acquire exchange, so the next owner sees all writes made
    // under the lock.
    __atomic_store_n(l, 0, __ATOMIC_RELEASE);
}
void KeAcquireSpinLock(PKSPIN_LOCK l, PKIRQL old) {
    KeRaiseIrql(DISPATCH_LEVEL, old);
    KeAcquireSpinLockAtDpcLevel(l);
}
void KeReleaseSpinLock(PKSPIN_LOCK l, KIRQL n) {
    // Released before the level drops, so the lock is never held by this thread below
    // DISPATCH_LEVEL.
    KeReleaseSpinLockFromDpcLevel(l);
    KeLowerIrql(n);
}

// --- Events and waits ----------------------------------------------------------------
void KeInitializeEvent(PRKEVENT e, EVENT_TYPE type, BOOLEAN state) {
    std::lock_guard<std::mutex> g(wdmDispatcherLock());
    e->Header.Type = static_cast<UCHAR>(type);
    e->Header.SignalState = state ? 1 : 0;
}

LONG KeSetEvent(PRKEVENT e, KPRIORITY, BOOLEAN) {
    wdmAssertIrqlAtMost(DISPATCH_LEVEL, "KeSetEvent above DISPATCH_LEVEL");
    if (e->Header.Type == kWdmUserEventType) {
        win32EventSignalRef(reinterpret_cast<WdmUserEvent*>(e)->win32Ref);
        return 0;
    }
    std::lock_guard<std::mutex> g(wdmDispatcherLock());
    LONG old = e->Header.SignalState;
    e->Header.SignalState = 1;
    // The state must be set before this call, which decides from the objects' current states
    // whether any waiter can go on.
    wdmDispatcherSignalled();
    return old;
}
LONG KeResetEvent(PRKEVENT e) {
    std::lock_guard<std::mutex> g(wdmDispatcherLock());
    LONG old = e->Header.SignalState;
    e->Header.SignalState = 0;
    return old;
}
void KeClearEvent(PRKEVENT e) { KeResetEvent(e); }
LONG KeReadStateEvent(PRKEVENT e) {
    std::lock_guard<std::mutex> g(wdmDispatcherLock());
    return e->Header.SignalState;
}

namespace {

bool signalled(DISPATCHER_HEADER* h) { return h->SignalState > 0; }
// A synchronization event releases one wait and resets; other types stay signalled. Callers hold
// the dispatcher lock, so two waiters cannot both take one signal.
void consume(DISPATCHER_HEADER* h) {
    if (h->Type == SynchronizationEvent) h->SignalState = 0;
}

// Core of both kernel wait calls. Every object must begin with a DISPATCHER_HEADER. The loop tests
// the objects first, then the deadline, and only then blocks, so an object already signalled wins
// over an expired timeout.
NTSTATUS waitAny(ULONG count, PVOID* objects, WAIT_TYPE type, PLARGE_INTEGER timeout) {
    const bool zero = timeout && timeout->QuadPart == 0;
    // A zero timeout only polls and returns without blocking, so it is allowed at DISPATCH_LEVEL;
    // any other wait is not.
    if (!zero) wdmAssertIrqlAtMost(APC_LEVEL, "waiting at DISPATCH_LEVEL");
    uint64_t deadline = 0;
    if (timeout) {
        const LONGLONG t = timeout->QuadPart;
        const uint64_t now = win32SimNowUs();
        deadline = t <= 0 ? now + static_cast<uint64_t>(-t) / 10 : static_cast<uint64_t>(t) / 10;
    }
    std::unique_lock<std::mutex> g(wdmDispatcherLock());
    bool idle = false;
    IdleWaiter me{count, objects, type, tSystemThread};
    // Declared after the lock guard and so destroyed before it: the entry leaves the waiter list
    // while the dispatcher lock is still held, on every return path.
    struct Leave {
        IdleWaiter* w;
        bool* idle;
        ~Leave() {
            if (*idle) {
                auto& v = idleWaiters();
                v.erase(std::remove(v.begin(), v.end(), w), v.end());
            }
        }
    } leave{&me, &idle};
    for (;;) {
        if (type == WaitAny) {
            for (ULONG i = 0; i < count; ++i) {
                auto* h = static_cast<DISPATCHER_HEADER*>(objects[i]);
                if (signalled(h)) {
                    consume(h);
                    // Counts the thread as running again in the same locked section that consumes
                    // the signal. Otherwise wdmSimSettle could see neither a satisfiable waiter
                    // nor a running thread. The other exits do the same.
                    if (idle && tSystemThread) ++gRunningSystemThreads;
                    return STATUS_WAIT_0 + static_cast<NTSTATUS>(i);
                }
            }
        } else {
            // Nothing is consumed until all objects are signalled together, so a partly satisfied
            // wait leaves synchronization events for other waiters.
            bool all = true;
            for (ULONG i = 0; i < count; ++i)
                all &= signalled(static_cast<DISPATCHER_HEADER*>(objects[i]));
            if (all) {
                for (ULONG i = 0; i < count; ++i)
                    consume(static_cast<DISPATCHER_HEADER*>(objects[i]));
                if (idle && tSystemThread) ++gRunningSystemThreads;
                return STATUS_WAIT_0;
            }
        }
        if (timeout && win32SimNowUs() >= deadline) {
            if (idle && tSystemThread) ++gRunningSystemThreads;
            return STATUS_TIMEOUT;
        }
        // Done once per wait, however often the loop wakes, so the running count falls by one at
        // most. The notify lets a settling thread see that this one has blocked.
        if (!idle) {
            idle = true;
            if (tSystemThread) --gRunningSystemThreads;
            idleWaiters().push_back(&me);
            wdmDispatcherCv().notify_all();
        }
        wdmDispatcherCv().wait_for(g, std::chrono::milliseconds(timeout ? 1 : 50));
    }
}

}  // namespace

NTSTATUS KeWaitForSingleObject(PVOID Object, KWAIT_REASON, KPROCESSOR_MODE, BOOLEAN,
                               PLARGE_INTEGER Timeout) {
    PVOID objects[1] = {Object};
    return waitAny(1, objects, WaitAny, Timeout);
}
NTSTATUS KeWaitForMultipleObjects(ULONG Count, PVOID Object[], WAIT_TYPE WaitType, KWAIT_REASON,
                                  KPROCESSOR_MODE, BOOLEAN, PLARGE_INTEGER Timeout, PKWAIT_BLOCK) {
    return waitAny(Count, Object, WaitType, Timeout);
}
NTSTATUS KeDelayExecutionThread(KPROCESSOR_MODE, BOOLEAN, PLARGE_INTEGER Interval) {
    wdmAssertIrqlAtMost(APC_LEVEL, "delay at DISPATCH_LEVEL");
    const LONGLONG t = Interval->QuadPart;
    win32SimSleepUs(static_cast<uint64_t>(t < 0 ? -t : t) / 10);
    return STATUS_SUCCESS;
}

// --- Clock and timers ----------------------------------------------------------------
ULONGLONG KeQueryInterruptTime(void) { return win32SimNowUs() * 10; }
void KeQuerySystemTime(PLARGE_INTEGER t) {
    t->QuadPart = static_cast<LONGLONG>(win32SimNowUs() * 10);
}
void KeQueryTickCount(PLARGE_INTEGER t) {
    // One tick is 15625 us, matching the 156250 units of 100 ns from KeQueryTimeIncrement: at
    // 31250 us the count is 2, and 2 * 156250 gives the same time back.
    t->QuadPart = static_cast<LONGLONG>(win32SimNowUs() / 15625);
}
ULONG KeQueryTimeIncrement(void) { return 156250; }
ULONG ExSetTimerResolution(ULONG DesiredTime, BOOLEAN SetResolution) {
    std::lock_guard<std::mutex> g(resolutionLock());
    if (SetResolution)
        ++gResolutionUsers;
    else if (gResolutionUsers > 0)
        --gResolutionUsers;
    return SetResolution ? DesiredTime : 156250;
}
int wdmSimTimerResolutionUsers() {
    std::lock_guard<std::mutex> g(resolutionLock());
    return gResolutionUsers;
}

void KeInitializeDpc(PRKDPC d, PKDEFERRED_ROUTINE r, PVOID c) {
    memset(d, 0, sizeof(*d));
    d->DeferredRoutine = r;
    d->DeferredContext = c;
}
void KeInitializeTimer(PKTIMER t) { KeInitializeTimerEx(t, NotificationTimer); }
void KeInitializeTimerEx(PKTIMER t, TIMER_TYPE type) {
    memset(t, 0, sizeof(*t));
    t->Header.Type = static_cast<UCHAR>(type);
}
// TRUE means the timer was still queued. A one-shot timer that has fired has left the list and
// gives FALSE, while a periodic one stays queued until cancelled. The signal state is not touched.
BOOLEAN KeCancelTimer(PKTIMER t) {
    std::lock_guard<std::mutex> g(wdmDispatcherLock());
    auto& list = timers();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->timer == t) {
            list.erase(it);
            return TRUE;
        }
    return FALSE;
}
BOOLEAN KeSetTimerEx(PKTIMER t, LARGE_INTEGER due, LONG period, PKDPC dpc) {
    // KeCancelTimer takes the dispatcher lock itself, and that mutex is not recursive, so this
    // call must come before the guard. It also removes the earlier entry of a timer being
    // re-armed.
    const BOOLEAN was = KeCancelTimer(t);
    std::lock_guard<std::mutex> g(wdmDispatcherLock());
    const uint64_t now = win32SimNowUs();
    const uint64_t at = due.QuadPart <= 0 ? now + static_cast<uint64_t>(-due.QuadPart) / 10
                                          : static_cast<uint64_t>(due.QuadPart) / 10;
    t->Header.SignalState = 0;
    t->Dpc = dpc;
    t->Period = period;
    timers().push_back(TimerEntry{t, at, period, dpc});
    return was;
}
BOOLEAN KeSetTimer(PKTIMER t, LARGE_INTEGER due, PKDPC dpc) { return KeSetTimerEx(t, due, 0, dpc); }
void KeFlushQueuedDpcs(void) {}

static bool wdmWaiterSatisfiable(const IdleWaiter* w) {
    bool any = false, all = true;
    for (ULONG i = 0; i < w->count; ++i) {
        const bool s = signalled(static_cast<DISPATCHER_HEADER*>(w->objects[i]));
        any |= s;
        all &= s;
    }
    return w->type == WaitAny ? any : all;
}

// A system thread whose wait is already satisfiable counts as busy although it has not woken yet;
// otherwise a signal just sent would be missed. A system thread that never blocks or exits keeps
// this from returning.
void wdmSimSettle() {
    std::unique_lock<std::mutex> g(wdmDispatcherLock());
    for (;;) {
        bool busy = gRunningSystemThreads > 0;
        for (const IdleWaiter* w : idleWaiters()) busy |= w->system && wdmWaiterSatisfiable(w);
        if (!busy) return;
        wdmDispatcherCv().wait_for(g, std::chrono::milliseconds(1));
    }
}

void wdmSimAdvanceUs(uint64_t us) {
    const uint64_t end = win32SimNowUs() + us;
    for (;;) {
        // Settling at the top of the loop also covers the time after the last step, so threads
        // woken by the final DPCs have blocked again on return. Advancing by 0 just settles.
        wdmSimSettle();
        const uint64_t now = win32SimNowUs();
        if (now >= end) break;
        // Steps end on multiples of 125 us or at the target. From 300, the first step is 75 us, to
        // 375; a target of 400 then leaves a step of 25 us that runs due timers but no bus
        // microframe.
        const uint64_t step = std::min<uint64_t>(125 - now % 125, end - now);
        win32SimAdvanceUs(step);
        const bool microframe = win32SimNowUs() % 125 == 0;
        std::vector<std::function<void()>> steps;
        {
            std::lock_guard<std::mutex> g(wdmDispatcherLock());
            // Copied under the lock and run after it is released, because a step may set events or
            // timers, which take the same lock.
            if (microframe) steps = busSteps();
        }
        KIRQL old;
        KeRaiseIrql(DISPATCH_LEVEL, &old);
        for (auto& s : steps) s();
        // Due timers, one at a time, so a DPC may re-arm or cancel timers.
        for (;;) {
            PKDPC dpc = NULL;
            {
                std::lock_guard<std::mutex> g(wdmDispatcherLock());
                auto& list = timers();
                const uint64_t t = win32SimNowUs();
                for (auto it = list.begin(); it != list.end(); ++it) {
                    if (it->dueUs > t) continue;
                    it->timer->Header.SignalState = 1;
                    dpc = it->dpc;
                    if (it->periodMs > 0)
                        it->dueUs += static_cast<uint64_t>(it->periodMs) * 1000;
                    else
                        list.erase(it);
                    wdmDispatcherSignalled();
                    break;
                }
                // A timer without a DPC leaves dpc NULL although it fired, so the loop ends only
                // when nothing else is due. After each DPC the list is searched afresh, since the
                // DPC may have changed it.
                if (!dpc && std::none_of(list.begin(), list.end(),
                                         [&](const TimerEntry& e) { return e.dueUs <= t; }))
                    break;
            }
            if (dpc) {
                WdmDriverTimeScope meter;
                // Called without the dispatcher lock but still at DISPATCH_LEVEL, so the routine
                // may use timers and events, while a blocking wait stops the process.
                dpc->DeferredRoutine(dpc, dpc->DeferredContext, NULL, NULL);
            }
        }
        KeLowerIrql(old);
    }
}

// --- System threads ------------------------------------------------------------------
namespace {
struct ThreadObjectType {};
// Only the distinct addresses of these empty objects matter; they let code tell the thread type
// from the event type.
ThreadObjectType gThreadType, gEventType;
POBJECT_TYPE gThreadTypePtr = reinterpret_cast<POBJECT_TYPE>(&gThreadType);
POBJECT_TYPE gEventTypePtr = reinterpret_cast<POBJECT_TYPE>(&gEventType);
}  // namespace
POBJECT_TYPE* PsThreadType = &gThreadTypePtr;
POBJECT_TYPE* ExEventObjectType = &gEventTypePtr;

// Thrown by PsTerminateSystemThread and caught at the thread's base, which ends the start routine
// from any call depth and runs C++ destructors on the way.
struct WdmThreadExit {};

void wdmThreadRelease(WdmThread* t) {
    if (InterlockedDecrement(&t->refs) == 0) delete t;
}

NTSTATUS PsCreateSystemThread(PHANDLE ThreadHandle, ULONG, POBJECT_ATTRIBUTES, HANDLE, PVOID,
                              PKSTART_ROUTINE StartRoutine, PVOID StartContext) {
    wdmAssertIrqlAtMost(PASSIVE_LEVEL, "PsCreateSystemThread above PASSIVE_LEVEL");
    auto* t = new WdmThread{};
    t->header.Type = NotificationEvent;
    // With two references the object is still valid when the handle is made below, even if the new
    // thread has already finished and released its own.
    t->refs = 2;  // the handle and the thread itself
    {
        std::lock_guard<std::mutex> g(wdmDispatcherLock());
        // Counted before the thread exists, so a settle right after creation waits for it to reach
        // its first wait or its end.
        ++gRunningSystemThreads;
    }
    std::thread([t, StartRoutine, StartContext] {
        tSystemThread = true;
        try {
            StartRoutine(StartContext);
        } catch (const WdmThreadExit&) {}
        {
            std::lock_guard<std::mutex> g(wdmDispatcherLock());
            --gRunningSystemThreads;
            // The thread object serves as a notification event: once the thread ends it stays
            // signalled, and every wait on it succeeds from then on.
            t->header.SignalState = 1;
            wdmDispatcherSignalled();
        }
        wdmThreadRelease(t);
    }).detach();
    *ThreadHandle = wdmHandleInsertThread(t);
    return STATUS_SUCCESS;
}

NTSTATUS PsTerminateSystemThread(NTSTATUS) {
    // Threads not made by PsCreateSystemThread have no handler for the exception, so they get an
    // error status. On a system thread this call does not return.
    if (!tSystemThread) return STATUS_INVALID_PARAMETER;
    throw WdmThreadExit{};
}
