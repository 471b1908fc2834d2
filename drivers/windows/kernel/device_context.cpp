#include "device_context.h"

#include "control_device.h"
#include "miniports.h"
#include "settings.h"

#include <new>
#include <string.h>

namespace {

KDEFERRED_ROUTINE serviceTimerDpc;

void serviceTimerDpc(PKDPC, PVOID context, PVOID, PVOID) {
    auto* ctx = static_cast<DeviceContext*>(context);
    engineTick(&ctx->engine);
    if (ctx->midiStarted) midiTick(&ctx->midi);
}

KSTART_ROUTINE engineThread;

void engineThread(PVOID context) {
    auto* ctx = static_cast<DeviceContext*>(context);
    PVOID objects[6] = {&ctx->threadStop,      &ctx->engine.a.request, &ctx->engine.b.request,
                        &ctx->engine.recovery, &ctx->midi.restartOut,  &ctx->midi.restartIn};
    KWAIT_BLOCK blocks[6];
    for (;;) {
        const NTSTATUS st = KeWaitForMultipleObjects(6, objects, WaitAny, Executive, KernelMode,
                                                     FALSE, NULL, blocks);
        switch (st - STATUS_WAIT_0) {
        case 0: PsTerminateSystemThread(STATUS_SUCCESS); return;
        case 1: engineServeA(&ctx->engine); break;
        case 2: engineServeB(&ctx->engine); break;
        case 3: engineRecover(&ctx->engine); break;
        case 4: midiRestartPipe(&ctx->midi, true); break;
        case 5: midiRestartPipe(&ctx->midi, false); break;
        default: break;
        }
    }
}

}  // namespace

DeviceContext* contextCreate(PDRIVER_OBJECT driver, PDEVICE_OBJECT pdo, PDEVICE_OBJECT fdo) {
    void* memory = ExAllocatePoolWithTag(NonPagedPoolNx, sizeof(DeviceContext), kKxwmPoolTag);
    if (!memory) return NULL;
    memset(memory, 0, sizeof(DeviceContext));
    auto* ctx = new (memory) DeviceContext;
    ctx->driver = driver;
    ctx->pdo = pdo;
    ctx->lowerPdo = pdo;
    ctx->fdo = fdo;
    ctx->state = kStateNotStarted;
    ctx->sampleRate = 48000;
    KeInitializeEvent(&ctx->controlMutex, SynchronizationEvent, TRUE);
    KeInitializeEvent(&ctx->threadStop, SynchronizationEvent, FALSE);
    KeInitializeTimerEx(&ctx->timer, NotificationTimer);
    KeInitializeDpc(&ctx->timerDpc, serviceTimerDpc, ctx);
    ctx->usb.lower = pdo;
    queuedInitialise(&ctx->queued, ctx);
    return ctx;
}

bool contextInitialise(DeviceContext* ctx) {
    usbConfigure(&ctx->usb);
    midiInitialise(&ctx->midi, ctx);
    if (!NT_SUCCESS(controlDeviceCreate(ctx))) return false;
    asioInitialise(&ctx->direct, ctx, ctx->unit - 1);
    settingsLoad();
    settingsDeviceStarted();
    return true;
}

void contextReference(DeviceContext* ctx) { InterlockedIncrement(&ctx->refs); }

void contextRelease(DeviceContext* ctx) {
    if (InterlockedDecrement(&ctx->refs) != 0) return;
    contextStopTimer(ctx);
    if (ctx->thread) {
        KeSetEvent(&ctx->threadStop, IO_NO_INCREMENT, FALSE);
        KeWaitForSingleObject(ctx->threadObject, Executive, KernelMode, FALSE, NULL);
        ObDereferenceObject(ctx->threadObject);
        ZwClose(ctx->thread);
        ctx->thread = NULL;
        ctx->engine.threadRunning = false;
    }
    for (SubdeviceFactory*& f : ctx->factories) {
        if (!f) continue;
        if (f->portInterface) f->portInterface->Release();
        if (f->portOwnUnknown) f->portOwnUnknown->Release();
        delete f;
        f = NULL;
    }
    queuedRelease(&ctx->queued);
    asioRelease(&ctx->direct);
    engineFree(&ctx->engine);
    midiFreePools(&ctx->midi);
    controlDeviceDelete(ctx);
    ctx->~DeviceContext();
    ExFreePoolWithTag(ctx, kKxwmPoolTag);
}

NTSTATUS contextStartThread(DeviceContext* ctx) {
    if (ctx->thread) return STATUS_SUCCESS;
    NTSTATUS st =
        PsCreateSystemThread(&ctx->thread, THREAD_ALL_ACCESS, NULL, NULL, NULL, engineThread, ctx);
    if (!NT_SUCCESS(st)) {
        ctx->thread = NULL;
        return st;
    }
    st = ObReferenceObjectByHandle(ctx->thread, THREAD_ALL_ACCESS, *PsThreadType, KernelMode,
                                   &ctx->threadObject, NULL);
    ctx->engine.threadRunning = true;
    return st;
}

void contextStartTimer(DeviceContext* ctx) {
    LARGE_INTEGER due;
    due.QuadPart = -8000;  // 0.8 ms
    KeSetTimerEx(&ctx->timer, due, 1, &ctx->timerDpc);
    ctx->timerRunning = true;
}

void contextStopTimer(DeviceContext* ctx) {
    if (!ctx->timerRunning) return;
    KeCancelTimer(&ctx->timer);
    KeFlushQueuedDpcs();
    ctx->timerRunning = false;
}

void contextSetState(DeviceContext* ctx, LONG state, const LONG* unlessIn, int count) {
    for (int i = 0; i < count; ++i)
        if (ctx->state == unlessIn[i]) return;
    InterlockedExchange(&ctx->state, state);
}

void contextPowerDown(DeviceContext* ctx) {
    settingsPersist();
    static constexpr LONG kUnless[] = {0, 3, 4, 5};
    contextSetState(ctx, kStatePoweredDown, kUnless, 4);
    engineCommandB(&ctx->engine, kEngineSuspend);
    if (ctx->midiStarted) midiStop(&ctx->midi);
}

bool contextPowerUp(DeviceContext* ctx) {
    engineCommandB(&ctx->engine, kEngineResume);
    if (ctx->midiStarted) {
        midiRestartPipe(&ctx->midi, true);
        midiRestartPipe(&ctx->midi, false);
    }
    return true;
}

void contextResume(DeviceContext* ctx) {
    if (ctx->usb.configured && ctx->midiStarted) {
        midiRestartPipe(&ctx->midi, true);
        midiRestartPipe(&ctx->midi, false);
    }
    static constexpr LONG kUnless[] = {0, 1, 2, 4, 5};
    contextSetState(ctx, kStateWorkingAgain, kUnless, 5);
}

void contextStop(DeviceContext* ctx) {
    settingsPersist();
    static constexpr LONG kUnless[] = {0};
    contextSetState(ctx, kStateStopped, kUnless, 1);
    engineCommandA(&ctx->engine, kEngineStop);
    engineCommandB(&ctx->engine, kEngineSuspendForRemoval);
    if (ctx->midiStarted) midiStop(&ctx->midi);
}
