// Test support of the settings panel: a control device of its own under the kernel
// driver's user-mode name, answering each code as it is told, for what a real unit
// cannot be made to answer.
#pragma once

#include <wdm.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// How a fake unit answers one code.
struct FakeAnswer {
    FakeAnswer(NTSTATUS st = STATUS_SUCCESS, long n = -1, std::vector<uint8_t> d = {},
               bool p = false)
        : status(st), bytes(n), data(std::move(d)), pend(p) {}
    NTSTATUS status;
    long bytes;                 // Information; -1: the output length
    std::vector<uint8_t> data;  // written over the start of the buffer
    bool pend;                  // completed a little later from another thread
};

// A control device of our own under the driver's user-mode name for unit n: it answers
// from a table and logs what it was sent, so the order of opens and calls shows.
class FakeControl {
public:
    explicit FakeControl(int n) {
        driver_.DriverExtension = &ext_;
        for (auto& f : driver_.MajorFunction) f = dispatch;
        const std::u16string suffix =
            u"Kxwm110300" + std::u16string(1, static_cast<char16_t>(u'0' + n));
        deviceName_ = u"\\Device\\" + suffix;
        linkName_ = u"\\DosDevices\\" + suffix;
        UNICODE_STRING name, link;
        RtlInitUnicodeString(&name, deviceName_.c_str());
        RtlInitUnicodeString(&link, linkName_.c_str());
        if (IoCreateDevice(&driver_, sizeof(FakeControl*), &name, FILE_DEVICE_UNKNOWN, 0, FALSE,
                           &dev_) != STATUS_SUCCESS)
            return;
        *static_cast<FakeControl**>(dev_->DeviceExtension) = this;
        dev_->Flags &= ~DO_DEVICE_INITIALIZING;
        ok_ = IoCreateSymbolicLink(&link, &name) == STATUS_SUCCESS;
    }
    bool ok() const { return ok_; }
    ~FakeControl() {
        UNICODE_STRING link;
        RtlInitUnicodeString(&link, linkName_.c_str());
        IoDeleteSymbolicLink(&link);
        if (dev_) IoDeleteDevice(dev_);
    }
    void answer(ULONG code, FakeAnswer a) { answers_[code] = std::move(a); }
    // Forgets the answers and what was sent.
    void forget() {
        answers_.clear();
        inputs.clear();
        std::lock_guard<std::mutex> g(lock_);
        log_.clear();
    }
    std::vector<std::string> log() {
        std::lock_guard<std::mutex> g(lock_);
        return log_;
    }
    void clearLog() {
        std::lock_guard<std::mutex> g(lock_);
        log_.clear();
    }
    std::vector<std::vector<uint8_t>> inputs;  // the input of every device control

private:
    static NTSTATUS dispatch(PDEVICE_OBJECT dev, PIRP irp) {
        return (*static_cast<FakeControl**>(dev->DeviceExtension))->handle(irp);
    }
    NTSTATUS handle(PIRP irp) {
        PIO_STACK_LOCATION sp = IoGetCurrentIrpStackLocation(irp);
        if (sp->MajorFunction != IRP_MJ_DEVICE_CONTROL) {
            if (sp->MajorFunction == IRP_MJ_CREATE) note("open");
            if (sp->MajorFunction == IRP_MJ_CLOSE) note("close");
            return complete(irp, STATUS_SUCCESS, 0);
        }
        const ULONG code = sp->Parameters.DeviceIoControl.IoControlCode;
        const ULONG inLength = sp->Parameters.DeviceIoControl.InputBufferLength;
        const ULONG outLength = sp->Parameters.DeviceIoControl.OutputBufferLength;
        auto* buffer = static_cast<uint8_t*>(irp->AssociatedIrp.SystemBuffer);
        char text[32];
        snprintf(text, sizeof(text), "%#x/%u/%u", code, inLength, outLength);
        note(text);
        inputs.emplace_back(buffer, buffer + inLength);
        auto it = answers_.find(code);
        if (it == answers_.end()) return complete(irp, STATUS_INVALID_PARAMETER, outLength);
        const FakeAnswer& a = it->second;
        if (buffer && !a.data.empty())
            memcpy(buffer, a.data.data(), std::min<size_t>(a.data.size(), outLength));
        const ULONG bytes = a.bytes < 0 ? outLength : static_cast<ULONG>(a.bytes);
        if (!a.pend) return complete(irp, a.status, bytes);
        IoMarkIrpPending(irp);
        const NTSTATUS st = a.status;
        std::thread([irp, st, bytes] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            complete(irp, st, bytes);
        }).detach();
        return STATUS_PENDING;
    }
    static NTSTATUS complete(PIRP irp, NTSTATUS st, ULONG bytes) {
        irp->IoStatus.Status = st;
        irp->IoStatus.Information = bytes;
        IoCompleteRequest(irp, IO_NO_INCREMENT);
        return st;
    }
    void note(const std::string& s) {
        std::lock_guard<std::mutex> g(lock_);
        log_.push_back(s);
    }

    DRIVER_OBJECT driver_{};
    DRIVER_EXTENSION ext_{};
    PDEVICE_OBJECT dev_ = nullptr;
    bool ok_ = false;
    std::u16string deviceName_, linkName_;
    std::map<ULONG, FakeAnswer> answers_;
    std::mutex lock_;
    std::vector<std::string> log_;
};
