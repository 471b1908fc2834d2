// A small ASIO host: registers the driver, finds it in the ASIO list, creates it
// through COM and streams against simulated units on the virtual clock, printing what
// it sees. Usage: asiohost [units 1-4] [milliseconds]
#include <iasiodrv.h>
#include <objbase.h>
#include <win32_registry_store.h>
#include <win32_sim.h>
#include <win32_sim_exec.h>
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <atomic>
#include <string>
#include <vector>

#include "asio_test_rig.h"

namespace {

// One entry per channel, inputs before outputs. run() fills it, createBuffers writes the two
// buffer pointers of each entry, and bufferSwitch reads them.
std::vector<ASIOBufferInfo> gInfos;
long gSize = 0;
// Number of the next output sample. It runs on from one switch to the next, so the ramp has no
// step at a buffer's edge.
int32_t gNext = 1;
std::atomic<long> gSwitches{0};
// Stays empty until bufferSwitch has copied eight samples, so being empty also means "not taken
// yet".
std::vector<int32_t> gFirstInput;
IASIO* gDriver = nullptr;

// The driver calls this with the index of the buffer half the host may now use: inputs are read
// from that half and outputs written to it.
void bufferSwitch(long half, ASIOBool) {
    ASIOSamples pos{};
    ASIOTimeStamp stamp{};
    gDriver->getSamplePosition(&pos, &stamp);
    for (ASIOBufferInfo& i : gInfos) {
        auto* p = static_cast<int32_t*>(i.buffers[half]);
        if (i.isInput) {
            // gSwitches is raised only at the end of a call, so it first exceeds 4 during the
            // sixth switch.
            if (i.channelNum == 0 && gFirstInput.empty() && gSwitches > 4)
                gFirstInput.assign(p, p + 8);
        } else {
            for (long f = 0; f < gSize; ++f)
                p[f] = ((gNext + static_cast<int32_t>(f)) % 30000) * 256;
        }
    }
    // Advanced once, after the loop over the channels, so every output channel carries the same
    // ramp. The first sample is 1 * 256 = 256, and the largest, 29999 * 256 = 7679744, still fits
    // in signed 24 bits.
    gNext += static_cast<int32_t>(gSize);
    const long n = ++gSwitches;
    if (n <= 4) printf("  switch %ld: half %ld, sample position %lu\n", n, half, pos.lo);
}

// Answering 0 to every selector tells the driver that the host supports none of the optional
// features.
long message(long, long, void*, double*) { return 0; }

bool fail(const char* what, long code) {
    printf("%s failed: %ld\n", what, code);
    return false;
}

// Takes the driver from registration to streaming and release. The result is true only if the
// buffers switched at least twice.
bool run(int units, int ms) {
    AsioRig rig;
    win32reg::createKey(u"HKEY_CLASSES_ROOT\\CLSID");
    win32reg::createKey(u"HKEY_LOCAL_MACHINE\\SOFTWARE");
    for (int i = 0; i < units; ++i) {
        rig.plug();
        // The channel sits in the low four bits and a counter that wraps at 1000 lies above it.
        // Index 1234 on channel 1 gives 234 * 16 + 1 = 3745.
        rig.unit(i).signal = [](uint64_t index, int channel) {
            return static_cast<int32_t>((index % 1000) * 16 + static_cast<uint64_t>(channel));
        };
    }
    char folder[MAX_PATH];
    GetSystemDirectoryA(folder, MAX_PATH);
    const std::string dll = std::string(folder) + "\\Kxas1127.dll";
    HMODULE module = LoadLibraryA(dll.c_str());
    if (!module) return fail(("loading " + dll).c_str(), static_cast<long>(GetLastError()));
    auto reg = reinterpret_cast<HRESULT (*)()>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterServer")));
    if (!reg || reg() != S_OK) return fail("DllRegisterServer", 0);

    printf("HKLM\\SOFTWARE\\ASIO:\n");
    HKEY list;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ASIO", 0, KEY_READ, &list) != ERROR_SUCCESS)
        return fail("opening the ASIO list", 0);
    char name[257];
    // Declared outside the loop on purpose: after it, the text of the last entry read is the class
    // that gets created.
    char clsidText[64] = {};
    for (DWORD i = 0;; ++i) {
        // RegEnumKeyExA overwrites the length with that of the name it found, so the full size is
        // set again each time.
        DWORD length = sizeof(name);
        if (RegEnumKeyExA(list, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        HKEY entry;
        if (RegOpenKeyExA(list, name, 0, KEY_READ, &entry) != ERROR_SUCCESS) continue;
        DWORD size = sizeof(clsidText) - 1;
        RegQueryValueExA(entry, "CLSID", nullptr, nullptr, reinterpret_cast<BYTE*>(clsidText),
                         &size);
        RegCloseKey(entry);
        printf("  %s %s\n", name, clsidText);
    }
    RegCloseKey(list);

    CoInitialize(nullptr);
    WCHAR wide[64] = {};
    // CLSID text is plain ASCII, so each byte can be widened by itself. Stopping at 63 keeps the
    // last zero of the array as terminator.
    for (int i = 0; clsidText[i] && i < 63; ++i) wide[i] = static_cast<WCHAR>(clsidText[i]);
    CLSID clsid;
    if (CLSIDFromString(wide, &clsid) != S_OK) return fail("CLSIDFromString", 0);
    // ASIO drivers have no interface id of their own: the class id is passed for both.
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, clsid,
                                  reinterpret_cast<void**>(&gDriver));
    if (FAILED(hr)) return fail("CoCreateInstance", hr);
    if (!gDriver->init(nullptr)) {
        char text[128];
        gDriver->getErrorMessage(text);
        printf("init: %s\n", text);
        gDriver->Release();
        return false;
    }
    char driverName[32];
    gDriver->getDriverName(driverName);
    long in = 0, out = 0, mn = 0, mx = 0, pref = 0, gran = 0, inLat = 0, outLat = 0;
    ASIOSampleRate rate = 0;
    gDriver->getChannels(&in, &out);
    gDriver->getBufferSize(&mn, &mx, &pref, &gran);
    gDriver->getSampleRate(&rate);
    gDriver->getLatencies(&inLat, &outLat);
    printf("%s version %ld: %ld inputs, %ld outputs, %.0f Hz\n", driverName,
           gDriver->getDriverVersion(), in, out, rate);
    printf(
        "buffer sizes: min %ld max %ld preferred %ld granularity %ld; latencies in %ld out %ld\n",
        mn, mx, pref, gran, inLat, outLat);
    for (long c = 0; c < in + out; ++c) {
        ASIOChannelInfo info{};
        // Channel numbers start again at 0 for the outputs. With 2 inputs and 4 outputs, c = 3 is
        // output 1.
        info.channel = c < in ? c : c - in;
        info.isInput = c < in;
        gDriver->getChannelInfo(&info);
        printf("  channel %s %ld: \"%s\" type %ld\n", info.isInput ? "in" : "out", info.channel,
               info.name, info.type);
        gInfos.push_back({info.isInput, info.channel, {nullptr, nullptr}});
    }
    ASIOCallbacks callbacks{bufferSwitch, nullptr, message, nullptr};
    // Set before start(), because bufferSwitch takes its frame count from it.
    gSize = pref;
    ASIOError e =
        gDriver->createBuffers(gInfos.data(), static_cast<long>(gInfos.size()), pref, &callbacks);
    if (e != ASE_OK) return fail("createBuffers", e);
    if ((e = gDriver->start()) != ASE_OK) return fail("start", e);
    rig.advanceMs(static_cast<uint64_t>(ms));
    gDriver->stop();
    // The expected count is the samples in the run divided by the buffer size: 48000 Hz for 1000
    // ms with 480 samples would give 100.0.
    printf("%ld buffer switches in %d ms of virtual time (%.1f expected)\n", gSwitches.load(), ms,
           rate * ms / 1000.0 / static_cast<double>(pref));
    printf("first input samples:");
    for (int32_t v : gFirstInput) printf(" %d", v);
    size_t packets = 0;
    for (int u = 0; u < units; ++u) packets += rig.unit(u).outPackets.size();
    printf("\n%zu isochronous OUT packets sent to %d unit(s)\n", packets, units);
    // The buffers go only after stop(), as bufferSwitch works in them, and the driver is released
    // before COM is closed.
    gDriver->disposeBuffers();
    gDriver->Release();
    CoUninitialize();
    return gSwitches > 1;
}

}  // namespace

int main(int argc, char** argv) {
    const int units = argc > 1 ? atoi(argv[1]) : 1;
    const int ms = argc > 2 ? atoi(argv[2]) : 1000;
    // atoi gives 0 for text that is no number, so such arguments end here too.
    if (units < 1 || units > 4 || ms < 1 || ms > 600000) {
        fprintf(stderr, "usage: asiohost [units 1-4] [milliseconds]\n");
        return 2;
    }
    // The simulated world lives in memory only: a person's stand-in registry stays untouched.
    win32SimRegistryUseFile(nullptr);
    const char* systemDir = getenv("KZ_WIN32_SYSTEM_DIR");
    if (!systemDir || !*systemDir) win32SimSetSystemDirectory(KZ_ASIO_SYSTEM_DIR);
    return run(units, ms) ? 0 : 1;
}
