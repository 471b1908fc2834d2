/*
 * Exercises the simulated kernel from the driver's side: pool tags, IRQL assertions, timers,
 * waits, MDL locking, IRP completion and registry calls. The timer and wait tests switch to the
 * virtual clock first, and the timer test then moves time by explicit steps, so its tick counts
 * are exact. Simulator state outlives a single test, so pool and MDL counts are compared with a
 * value read beforehand and the registry test resets its store. The IRP test learns what onDone
 * saw through the variable seen.
 */
#include <wdm.h>
#include <wdm_sim.h>
#include <win32_registry_store.h>
#include <win32_sim.h>

#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

namespace {

constexpr ULONG kTestTag = 0x74736554;  // "Test"

TEST(WdmExecutive, PoolIsTrackedByTagAndFailsOnRequest) {
    const size_t before = wdmSimPoolOutstandingWithTag(kTestTag);
    void* p = ExAllocatePoolWithTag(NonPagedPoolNx, 16, kTestTag);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(wdmSimPoolOutstandingWithTag(kTestTag), before + 1);
    ExFreePoolWithTag(p, kTestTag);
    EXPECT_EQ(wdmSimPoolOutstandingWithTag(kTestTag), before);
    // The arguments let one allocation through and fail the next: a succeeds, the second call
    // returns null, and b succeeds because the single failure is used up.
    wdmSimPoolFailAfter(1, 1);
    void* a = ExAllocatePoolWithTag(NonPagedPoolNx, 8, kTestTag);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(ExAllocatePoolWithTag(NonPagedPoolNx, 8, kTestTag), nullptr);
    void* b = ExAllocatePoolWithTag(NonPagedPoolNx, 8, kTestTag);
    EXPECT_NE(b, nullptr);
    ExFreePool(a);
    ExFreePool(b);
}

using WdmExecutiveDeathTest = ::testing::Test;

// Each statement runs in a child process that is expected to die, so the raised IRQL and the held
// lock never reach the tests that follow.
TEST(WdmExecutiveDeathTest, IrqlRulesAreAsserted) {
    EXPECT_DEATH(
        {
            KIRQL old;
            KeRaiseIrql(DISPATCH_LEVEL, &old);
            ExAllocatePoolWithTag(PagedPool, 8, kTestTag);
        },
        "paged pool");
    EXPECT_DEATH(
        {
            KSPIN_LOCK l;
            KeInitializeSpinLock(&l);
            KIRQL a;
            KIRQL b;
            KeAcquireSpinLock(&l, &a);
            KeAcquireSpinLock(&l, &b);
        },
        "twice");
    // A NULL timeout means an unlimited wait, which may not be made at DISPATCH_LEVEL; the event
    // starts unsignalled.
    EXPECT_DEATH(
        {
            KEVENT e;
            KeInitializeEvent(&e, NotificationEvent, FALSE);
            KIRQL old;
            KeRaiseIrql(DISPATCH_LEVEL, &old);
            KeWaitForSingleObject(&e, Executive, KernelMode, FALSE, NULL);
        },
        "DISPATCH_LEVEL");
}

struct TimerCount {
    int ticks = 0;
    KIRQL irql = PASSIVE_LEVEL;
};
void onTimer(PKDPC, PVOID context, PVOID, PVOID) {
    auto* c = static_cast<TimerCount*>(context);
    ++c->ticks;
    c->irql = KeGetCurrentIrql();
}

TEST(WdmExecutive, RepeatingTimerRunsItsDpcOnTheVirtualClock) {
    win32SimUseVirtualClock(true, 1000);
    KTIMER timer;
    KDPC dpc;
    TimerCount count;
    KeInitializeTimerEx(&timer, NotificationTimer);
    KeInitializeDpc(&dpc, onTimer, &count);
    LARGE_INTEGER due;
    // Negative due times are relative and count 100 ns units, so -8000 is 800 us: nothing has
    // fired at 700 us, and the first tick is in by 1000 us.
    due.QuadPart = -8000;
    KeSetTimerEx(&timer, due, 1, &dpc);
    wdmSimAdvanceUs(700);
    EXPECT_EQ(count.ticks, 0);
    wdmSimAdvanceUs(300);
    EXPECT_EQ(count.ticks, 1);
    EXPECT_EQ(count.irql, DISPATCH_LEVEL);
    wdmSimAdvanceMs(10);
    // With a period of 1 ms the ticks fall at 800, 1800 and so on up to 10800 us, which makes 11
    // by 11000 us.
    EXPECT_EQ(count.ticks, 11);
    EXPECT_TRUE(KeCancelTimer(&timer));
    wdmSimAdvanceMs(10);
    EXPECT_EQ(count.ticks, 11);
    EXPECT_EQ(KeQueryInterruptTime(), win32SimNowUs() * 10);
}

TEST(WdmExecutive, WaitWithTimeoutOnTheVirtualClock) {
    win32SimUseVirtualClock(true, 1000);
    KEVENT e;
    // The event starts signalled and resets itself when a wait succeeds: the first poll with a
    // zero timeout takes the signal and the second times out.
    KeInitializeEvent(&e, SynchronizationEvent, TRUE);
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    EXPECT_EQ(KeWaitForSingleObject(&e, Executive, KernelMode, FALSE, &zero), STATUS_SUCCESS);
    EXPECT_EQ(KeWaitForSingleObject(&e, Executive, KernelMode, FALSE, &zero), STATUS_TIMEOUT);
}

// A two-location stack: the upper driver's completion routine sees the lower's status.
NTSTATUS lowerDispatch(PDEVICE_OBJECT, PIRP irp) {
    irp->IoStatus.Status = STATUS_UNSUCCESSFUL;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    // The status is returned as a constant because the IRP may already be freed once
    // IoCompleteRequest returns.
    return STATUS_UNSUCCESSFUL;
}
NTSTATUS seen = STATUS_SUCCESS;
NTSTATUS onDone(PDEVICE_OBJECT, PIRP irp, PVOID) {
    seen = irp->IoStatus.Status;
    // Stops completion here and leaves the IRP with the test, which frees it itself.
    return STATUS_MORE_PROCESSING_REQUIRED;
}

TEST(WdmIo, ProbeLocksOnlyAUsableRangeAndCountsTheLocks) {
    static UCHAR buffer[64];
    struct Case {
        PVOID va;
        ULONG length;
        size_t inject;
        bool locks;
    };
    const Case cases[] = {
        {buffer, sizeof(buffer), 0, true},
        {nullptr, 16, 0, false},
        {reinterpret_cast<PVOID>(uintptr_t{0x10}), 16, 0, false},  // no page mapped there
        {buffer, 0, 0, false},
        {reinterpret_cast<PVOID>(~uintptr_t{0} - 8), 16, 0, false},  // wraps
        {buffer, sizeof(buffer), 1, false},
    };
    const size_t before = wdmSimLockedMdls();
    for (const Case& c : cases) {
        PMDL mdl = IoAllocateMdl(c.va, c.length, FALSE, FALSE, nullptr);
        ASSERT_NE(mdl, nullptr);
        // Set afresh for each case; a range that is refused outright does not use up an injected
        // failure.
        wdmSimProbeFail(c.inject);
        MmProbeAndLockPages(mdl, UserMode, IoWriteAccess);
        EXPECT_EQ((mdl->MdlFlags & MDL_PAGES_LOCKED) != 0, c.locks) << c.length;
        EXPECT_EQ(wdmSimLockedMdls(), before + (c.locks ? 1 : 0));
        MmUnlockPages(mdl);
        MmUnlockPages(mdl);  // a second unlock counts nothing
        EXPECT_EQ(wdmSimLockedMdls(), before);
        IoFreeMdl(mdl);
    }
}

TEST(WdmIo, CompletionRoutinesAndDeviceNames) {
    DRIVER_OBJECT driver{};
    DRIVER_EXTENSION ext{};
    driver.DriverExtension = &ext;
    driver.MajorFunction[IRP_MJ_INTERNAL_DEVICE_CONTROL] = lowerDispatch;
    UNICODE_STRING name;
    RtlInitUnicodeString(&name, u"\\Device\\WdmTest0");
    PDEVICE_OBJECT dev;
    ASSERT_EQ(IoCreateDevice(&driver, 8, &name, FILE_DEVICE_UNKNOWN, 0, FALSE, &dev),
              STATUS_SUCCESS);
    PDEVICE_OBJECT second;
    EXPECT_EQ(IoCreateDevice(&driver, 0, &name, FILE_DEVICE_UNKNOWN, 0, FALSE, &second),
              STATUS_OBJECT_NAME_COLLISION);
    UNICODE_STRING link;
    RtlInitUnicodeString(&link, u"\\DosDevices\\WdmTest0");
    EXPECT_EQ(IoCreateSymbolicLink(&link, &name), STATUS_SUCCESS);
    EXPECT_TRUE(wdmSimSymbolicLinkExists(u"\\??\\WDMTEST0"));
    PIRP irp = IoAllocateIrp(2, FALSE);
    PIO_STACK_LOCATION sp = IoGetNextIrpStackLocation(irp);
    sp->MajorFunction = IRP_MJ_INTERNAL_DEVICE_CONTROL;
    // The routine goes into the next stack location, the one IoCallDriver hands to dev. This IRP
    // has no finish record, so nothing else frees it.
    IoSetCompletionRoutine(irp, onDone, nullptr, TRUE, TRUE, TRUE);
    EXPECT_EQ(IoCallDriver(dev, irp), STATUS_UNSUCCESSFUL);
    EXPECT_EQ(seen, STATUS_UNSUCCESSFUL);
    IoFreeIrp(irp);
    EXPECT_EQ(IoDeleteSymbolicLink(&link), STATUS_SUCCESS);
    IoDeleteDevice(dev);
}

TEST(WdmRegistry, KernelPathsAreTheSharedStore) {
    win32reg::reset();
    UNICODE_STRING name;
    RtlInitUnicodeString(&name, u"\\Registry\\Machine\\SOFTWARE\\WdmTest");
    OBJECT_ATTRIBUTES oa;
    InitializeObjectAttributes(&oa, &name, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, NULL, NULL);
    HANDLE key;
    EXPECT_EQ(ZwOpenKey(&key, KEY_ALL_ACCESS, &oa), STATUS_OBJECT_NAME_NOT_FOUND);
    ULONG disposition = 0;
    ASSERT_EQ(ZwCreateKey(&key, KEY_ALL_ACCESS, &oa, 0, NULL, 0, &disposition), STATUS_SUCCESS);
    EXPECT_EQ(disposition, static_cast<ULONG>(REG_CREATED_NEW_KEY));
    UNICODE_STRING value;
    RtlInitUnicodeString(&value, u"V");
    ULONG data = 0x1234;
    ASSERT_EQ(ZwSetValueKey(key, &value, 0, REG_DWORD, &data, 4), STATUS_SUCCESS);
    win32reg::Value v;
    // The value is read back through the Win32 root name and in another letter case, which shows
    // that both APIs use one store.
    ASSERT_TRUE(win32reg::getValue(u"HKEY_LOCAL_MACHINE\\software\\wdmtest", u"V", &v));
    EXPECT_EQ(v.type, static_cast<uint32_t>(REG_DWORD));
    UCHAR buffer[64];
    ULONG got = 0;
    // The fixed part takes 12 bytes and the DWORD 4, so 16 are needed: 14 bytes hold the header
    // but not all the data.
    EXPECT_EQ(ZwQueryValueKey(key, &value, KeyValuePartialInformation, buffer, 14, &got),
              STATUS_BUFFER_OVERFLOW);
    EXPECT_EQ(got, 16u);
    ASSERT_EQ(
        ZwQueryValueKey(key, &value, KeyValuePartialInformation, buffer, sizeof(buffer), &got),
        STATUS_SUCCESS);
    auto* info = reinterpret_cast<PKEY_VALUE_PARTIAL_INFORMATION>(buffer);
    EXPECT_EQ(info->DataLength, 4u);
    EXPECT_EQ(ZwClose(key), STATUS_SUCCESS);
    EXPECT_EQ(ZwClose(key), STATUS_INVALID_HANDLE);
}

}  // namespace
