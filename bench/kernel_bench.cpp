// CPU time per second of streamed audio through the kernel driver's engine and router,
// as a fraction of real time: the driver's own part (its completion routines with the
// router and the resubmissions, and the service timer, metered by the kernel stand-in)
// apart from the simulated bus and unit, which step every microframe and take the
// submitted requests.
#include <benchmark/benchmark.h>

#include <synchapi.h>
#include <usb_unit.h>
#include <wdm_sim.h>
#include <win32_sim.h>
#include <windows.h>

#include "adapter.h"
#include "device_context.h"

#include <time.h>

#include <vector>

namespace {

double cpuSeconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

void BM_StreamOneSecond(benchmark::State& state) {
    const ULONG rate = static_cast<ULONG>(state.range(0));
    win32SimUseVirtualClock(true, 1000);
    simusb::SimUsbController controller(u"bench-hcd");
    simusb::SimUsbUnit unit(simusb::Speed::High, &controller);
    unit.recordOut = false;
    unit.inRate = rate;
    NTSTATUS st;
    PDRIVER_OBJECT driver = wdmSimLoadDriver(DriverEntry, u"Kxwm1103", &st);
    PDEVICE_OBJECT pdo = wdmSimPlugUnit(driver, &unit, &st);
    wdmSimStartDevice(pdo);
    DeviceContext* ctx = adapterExtension(wdmSimTopOfStack(pdo))->context;
    ctx->sampleRate = rate;
    ctx->engine.rate = rate;
    PVOID file = nullptr;
    ULONG bytes;
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    KxwmAttachRecord master{0, 0, 1, 0, reinterpret_cast<ULONGLONG>(event)};
    wdmSimDeviceIoControl(ctx->controlDevice, IOCTL_KXWM_ASIO_ATTACH, &master, sizeof(master),
                          nullptr, 0, &bytes, &file);
    KxwmAttachRecord one{0, 0, 0, 0, 0};
    wdmSimDeviceIoControl(ctx->controlDevice, IOCTL_KXWM_ASIO_ATTACH, &one, sizeof(one), nullptr, 0,
                          &bytes, &file);
    std::vector<LONG> buffer(4 * 2 * 1024);
    KxwmMapInput map{0, 1024, 0};
    wdmSimDeviceIoControl(ctx->controlDevice, IOCTL_KXWM_ASIO_MAP_BUFFER, &map, sizeof(map),
                          buffer.data(), static_cast<ULONG>(buffer.size() * 4), &bytes, &file);
    wdmSimAdvanceMs(100);  // past the start and the alignment
    double cpu = 0, own = 0;
    for (auto _ : state) {
        wdmSimDriverMeter(true);
        const double before = cpuSeconds();
        wdmSimAdvanceMs(1000);
        cpu += cpuSeconds() - before;
        own += static_cast<double>(wdmSimDriverTime().ns) * 1e-9;
    }
    wdmSimDriverMeter(false);
    const double n = static_cast<double>(state.iterations());
    state.counters["fraction_of_realtime"] = cpu / n;
    state.counters["driver_fraction"] = own / n;  // the target: under 0.001
    state.counters["simulation_fraction"] = (cpu - own) / n;
    if (state.range(1)) {
        // The router alone: one second of microframe packets into and out of the client.
        const ULONG perPacket = rate / 8000;
        std::vector<LONG> captured(2 * perPacket + 2, 0x1000), render(2 * perPacket + 2);
        KIRQL old;
        KeRaiseIrql(DISPATCH_LEVEL, &old);
        const double before = cpuSeconds();
        for (int i = 0; i < 8000; ++i)
            ctx->engine.router.packet(captured.data(), render.data(), perPacket);
        state.counters["router_fraction"] = cpuSeconds() - before;
        KeLowerIrql(old);
    }
    wdmSimDeviceIoControl(ctx->controlDevice, IOCTL_KXWM_ASIO_STOP, nullptr, 0, nullptr, 0, &bytes,
                          &file);
    wdmSimCloseFile(file);
    wdmSimRemoveDevice(pdo);
    wdmSimUnloadDriver(driver);
    CloseHandle(event);
}
BENCHMARK(BM_StreamOneSecond)->Args({48000, 1})->Args({192000, 1})->Unit(benchmark::kMillisecond);

}  // namespace
