// waveIn* of the multimedia stand-in: capture devices, their driver thread on the stand-in
// clock, and the test control.
#include <win32_sim.h>
#include <win32_wave_sim.h>

#include <string.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace {

// 4 MiB holds about 23.8 seconds of 16-bit stereo at 44100 Hz (4194304 / 176400 bytes a second).
const size_t kDeliveredCap = size_t{4} << 20;

// Devices are marked absent but not erased, so an index stays valid for the inputs opened on it
// and for the test control.
struct Device {
    Win32SimWaveDevice info;
    bool present = true;
    std::vector<uint8_t> delivered;
    uint64_t lostFrames = 0;
};

struct Input {
    // Index into WaveIn::devices, not the number passed to waveInOpen, which shifts as other
    // devices come and go.
    int device;
    WAVEFORMATEX format;
    DWORD_PTR callback;
    DWORD_PTR instance;
    // The headers belong to the caller, who must keep them and their data alive until they come
    // back. The front one is being filled.
    std::deque<WAVEHDR*> buffers;
    DWORD frontFilled = 0;  // bytes already captured into the front buffer
    bool started = false;
    uint64_t startUs = 0;     // clock when capture last started
    uint64_t startFrame = 0;  // position when capture last started
    uint64_t position = 0;    // frames captured since the last reset
};

// Global state; never destroyed, so late callbacks at exit find it.
struct WaveIn {
    // Guards all the state below. It isn't recursive, so it has to be released around callbacks
    // and tasks.
    std::mutex lock;
    std::condition_variable wake;
    // Shared by callers waiting for a pass and callers waiting for a task, hence notify_all and a
    // condition of its own for each waiter.
    std::condition_variable passDone;
    std::deque<std::function<void()>> tasks;
    std::thread::id driverThread;
    // A caller raises passWanted; the driver sets passRun to the value it read before the pass it
    // has just finished.
    uint64_t passWanted = 0, passRun = 0;
    std::vector<Device> devices;
    std::map<uintptr_t, Input> inputs;
    uintptr_t nextHandle = 0x2000;
    MMRESULT failClose = MMSYSERR_NOERROR;
};

void driverLoop(WaveIn* w);

WaveIn& waveIn() {
    static WaveIn* instance = [] {
        WaveIn* w = new WaveIn;
        std::thread(driverLoop, w).detach();
        return w;
    }();
    return *instance;
}

Input* findIn(WaveIn& w, HWAVEIN h) {
    auto it = w.inputs.find(reinterpret_cast<uintptr_t>(h));
    return it == w.inputs.end() ? nullptr : &it->second;
}

// The present devices in enumeration order.
std::vector<int> presentDevices(WaveIn& w) {
    // A caller's device number is a position in this list: with device 0 absent and 1 and 2
    // present, number 0 means device 1.
    std::vector<int> out;
    for (size_t i = 0; i < w.devices.size(); ++i)
        if (w.devices[i].present) out.push_back(static_cast<int>(i));
    return out;
}

// Call it without the lock, since the callback may use waveIn functions that take it.
void callIn(HWAVEIN h, DWORD_PTR callback, DWORD_PTR instance, UINT msg, DWORD_PTR p1) {
    if (!callback) return;
    reinterpret_cast<void (*)(HWAVEIN, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR)>(callback)(
        h, msg, instance, p1, 0);
}

int16_t quantize16(double v) {
    // The range is symmetric: 1.0 gives 32767 and -1.0 gives -32767, so -32768 never occurs.
    const double s = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
    return static_cast<int16_t>(s);
}

uint8_t quantize8(double v) {
    return static_cast<uint8_t>(128 + std::lround(std::clamp(v, -1.0, 1.0) * 127.0));
}

// Writes `frames` frames from the input's position on into `out`.
void render(Device& d, const Input& in, uint8_t* out, uint64_t frames) {
    const int channels = in.format.nChannels;
    const int deviceChannels = std::max<int>(1, d.info.channels);
    const uint32_t rate = in.format.nSamplesPerSec;
    uint8_t* p = out;
    for (uint64_t f = 0; f < frames; ++f) {
        for (int ch = 0; ch < channels; ++ch) {
            // The signal runs with the lock held, so it must not call waveIn functions or the test
            // control. Channels past the device's last repeat that one; without a signal the input
            // gets silence.
            const double v = d.info.signal ? d.info.signal(in.position + f,
                                                           std::min(ch, deviceChannels - 1), rate)
                                           : 0.0;
            if (in.format.wBitsPerSample == 8) {
                *p++ = quantize8(v);
            } else {
                // Low byte first: -7 becomes 0xFFF9 and is written as F9 FF.
                const uint16_t s = static_cast<uint16_t>(quantize16(v));
                *p++ = static_cast<uint8_t>(s & 0xFF);
                *p++ = static_cast<uint8_t>(s >> 8);
            }
        }
    }
    // The log is for tests; a long real-time run keeps only its start.
    const size_t room = d.delivered.size() < kDeliveredCap ? kDeliveredCap - d.delivered.size() : 0;
    d.delivered.insert(d.delivered.end(), out, out + std::min<size_t>(room, p - out));
}

uint64_t dueFrames(const Input& in, uint64_t nowUs) {
    if (!in.started) return in.position;
    // Counting from the start point keeps rounding from adding up: 15 ms at 44100 Hz is 661
    // frames, 30 ms is 1323. A clock behind startUs counts as no time, where the unsigned
    // subtraction would wrap.
    const uint64_t elapsed = nowUs > in.startUs ? nowUs - in.startUs : 0;
    return in.startFrame + elapsed * in.format.nSamplesPerSec / 1000000u;
}

// Marks the front buffer done with what it holds and hands it to the callback; the lock
// is left meanwhile.
void returnFront(WaveIn& w, std::unique_lock<std::mutex>& g, HWAVEIN h) {
    // Needs the lock held, a known handle and a queued buffer. Afterwards pointers to the input or
    // its device may be stale, because the input can be closed or a device plugged in while the
    // lock is free.
    Input* in = findIn(w, h);
    WAVEHDR* hdr = in->buffers.front();
    in->buffers.pop_front();
    hdr->dwBytesRecorded = in->frontFilled;
    // Done before the callback runs, or waveInAddBuffer would refuse the buffer when the callback
    // queues it again.
    hdr->dwFlags = (hdr->dwFlags & ~DWORD(WHDR_INQUEUE)) | WHDR_DONE;
    in->frontFilled = 0;
    const DWORD_PTR callback = in->callback, instance = in->instance;
    g.unlock();
    callIn(h, callback, instance, WIM_DATA, reinterpret_cast<DWORD_PTR>(hdr));
    g.lock();
}

// Captures up to the present time; full buffers go back as they fill, and buffers the
// callback queues again take the frames that follow.
void captureDue(WaveIn& w, std::unique_lock<std::mutex>& g, HWAVEIN h) {
    for (;;) {
        // Looked up afresh each round, because returnFront releases the lock and the input may be
        // closed or stopped meanwhile.
        Input* in = findIn(w, h);
        if (!in || !in->started) return;
        Device& d = w.devices[in->device];
        if (!d.present) return;
        const uint64_t due = dueFrames(*in, win32SimNowUs());
        if (in->position >= due) return;
        if (in->buffers.empty()) {
            // The position moves on over lost frames too, so the next buffer queued starts at the
            // present time and not with old sound.
            d.lostFrames += due - in->position;
            in->position = due;
            return;
        }
        WAVEHDR* hdr = in->buffers.front();
        const DWORD align = in->format.nBlockAlign;
        // Whole frames only: a 10-byte buffer at 4 bytes a frame takes 2, and its last 2 bytes
        // stay untouched. There is room for at least one, as waveInAddBuffer refuses shorter
        // buffers and full ones are returned at once.
        const uint64_t room = (hdr->dwBufferLength / align) - in->frontFilled / align;
        const uint64_t take = std::min(room, due - in->position);
        render(d, *in, reinterpret_cast<uint8_t*>(hdr->lpData) + in->frontFilled, take);
        in->frontFilled += static_cast<DWORD>(take * align);
        in->position += take;
        if (take == room) returnFront(w, g, h);
    }
}

void capturePass(WaveIn& w, std::unique_lock<std::mutex>& g) {
    // Collected first, because callbacks may open or close inputs and upset a walk over the map.
    // captureDue skips a handle closed meanwhile.
    std::vector<uintptr_t> handles;
    for (auto& entry : w.inputs)
        if (entry.second.started) handles.push_back(entry.first);
    for (uintptr_t h : handles) captureDue(w, g, reinterpret_cast<HWAVEIN>(h));
}

bool anyStarted(WaveIn& w) {
    for (auto& entry : w.inputs)
        if (entry.second.started) return true;
    return false;
}

// Each round runs the queued tasks, then one capture pass, then waits. WIM_DATA callbacks are made
// on this thread alone, which keeps an input's buffers coming back in queue order.
void driverLoop(WaveIn* w) {
    std::unique_lock<std::mutex> g(w->lock);
    w->driverThread = std::this_thread::get_id();
    for (;;) {
        while (!w->tasks.empty()) {
            std::function<void()> task = std::move(w->tasks.front());
            w->tasks.pop_front();
            g.unlock();
            task();
            g.lock();
        }
        // Read before the pass, so a request made while a callback runs isn't credited to a pass
        // that may already have looked at the clock.
        const uint64_t wanted = w->passWanted;
        capturePass(*w, g);
        if (wanted > w->passRun) {
            w->passRun = wanted;
            w->passDone.notify_all();
        }
        // Work that came in while the lock was free has already sent its notify, and waiting now
        // could sleep through it.
        if (!w->tasks.empty() || w->passWanted > w->passRun) continue;
        // While something captures, look again soon: the clock moves without telling.
        if (anyStarted(*w))
            w->wake.wait_for(g, std::chrono::milliseconds(win32SimClockIsVirtual() ? 1 : 5));
        else
            w->wake.wait(g);
    }
}

// Runs on the driver thread and waits for it (inline when already there), so that buffers
// handed back by a stop or reset come in order with the deliveries before them.
void runOnDriver(std::function<void()> task) {
    WaveIn& w = waveIn();
    std::unique_lock<std::mutex> g(w.lock);
    // The driver would wait for itself here, as when a callback calls waveInStop.
    if (w.driverThread == std::this_thread::get_id()) {
        g.unlock();
        task();
        return;
    }
    bool done = false;
    // The references to `task` and `done` hold because this function doesn't return before `done`
    // is set.
    w.tasks.push_back([&] {
        task();
        std::lock_guard<std::mutex> d(waveIn().lock);
        done = true;
        waveIn().passDone.notify_all();
    });
    w.wake.notify_one();
    w.passDone.wait(g, [&] { return done; });
}

bool formatOpens(const WAVEFORMATEX& f) {
    if (f.wFormatTag != WAVE_FORMAT_PCM) return false;
    if (f.nChannels < 1 || f.nChannels > 2) return false;
    if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) return false;
    if (f.nSamplesPerSec < 1000 || f.nSamplesPerSec > 192000) return false;
    // Stereo at 16 bits needs blocks of 4 bytes and, at 44100 Hz, 176400 bytes a second. The block
    // is thus 1 to 4 bytes, and captureDue never divides by zero.
    if (f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8) return false;
    return f.nAvgBytesPerSec == f.nSamplesPerSec * f.nBlockAlign;
}

// Checks a handle for a call that needs its device; NOERROR or the error to answer.
MMRESULT usable(WaveIn& w, HWAVEIN h, Input** in) {
    *in = findIn(w, h);
    // Stop, reset, unprepare and close look up the handle alone, so an input whose device has gone
    // can still be emptied and closed.
    if (!*in) return MMSYSERR_INVALHANDLE;
    return w.devices[(*in)->device].present ? MMSYSERR_NOERROR : MMSYSERR_NODRIVER;
}

}  // namespace

UINT WINAPI waveInGetNumDevs(void) {
    WaveIn& w = waveIn();
    std::lock_guard<std::mutex> g(w.lock);
    return static_cast<UINT>(presentDevices(w).size());
}

MMRESULT WINAPI waveInGetDevCapsW(UINT_PTR uDeviceID, LPWAVEINCAPSW pwic, UINT cbwic) {
    WaveIn& w = waveIn();
    std::lock_guard<std::mutex> g(w.lock);
    const std::vector<int> present = presentDevices(w);
    // The mapper means the first present device; with none present the number stays out of range
    // and fails below.
    if (uDeviceID == WAVE_MAPPER && !present.empty()) uDeviceID = 0;
    if (uDeviceID >= present.size()) return MMSYSERR_BADDEVICEID;
    if (!pwic || cbwic < sizeof(WAVEINCAPSW)) return MMSYSERR_INVALPARAM;
    const Device& d = w.devices[present[uDeviceID]];
    memset(pwic, 0, sizeof *pwic);
    pwic->wMid = 0xFF;
    pwic->vDriverVersion = 0x0100;
    // One character per byte, cut at MAXPNAMELEN - 1; the memset has already supplied the
    // terminator.
    for (size_t i = 0; i + 1 < MAXPNAMELEN && i < d.info.name.size(); ++i)
        pwic->szPname[i] = static_cast<unsigned char>(d.info.name[i]);
    pwic->dwFormats = d.info.formats;
    pwic->wChannels = d.info.channels;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveInOpen(LPHWAVEIN phwi, UINT uDeviceID, LPCWAVEFORMATEX pwfx,
                           DWORD_PTR dwCallback, DWORD_PTR dwInstance, DWORD fdwOpen) {
    WaveIn& w = waveIn();
    std::unique_lock<std::mutex> g(w.lock);
    const bool query = fdwOpen & WAVE_FORMAT_QUERY;
    if (!pwfx || (!phwi && !query)) return MMSYSERR_INVALPARAM;
    const DWORD kind = fdwOpen & CALLBACK_TYPEMASK;
    if (kind != CALLBACK_NULL && kind != CALLBACK_FUNCTION) return MMSYSERR_NOTSUPPORTED;
    if (kind == CALLBACK_FUNCTION && !dwCallback) return MMSYSERR_INVALPARAM;
    const std::vector<int> present = presentDevices(w);
    if (uDeviceID == WAVE_MAPPER && !present.empty()) uDeviceID = 0;
    if (uDeviceID >= present.size()) return MMSYSERR_BADDEVICEID;
    if (!formatOpens(*pwfx)) return WAVERR_BADFORMAT;
    // A query goes through the same checks as a real open and ends before a handle is made, which
    // is why phwi may be null for it.
    if (query) return MMSYSERR_NOERROR;
    Input in;
    in.device = present[uDeviceID];
    in.format = *pwfx;
    in.callback = kind == CALLBACK_FUNCTION ? dwCallback : 0;
    in.instance = dwInstance;
    // Values run 0x2000, 0x2004 and on without reuse, so a closed handle isn't taken for a later
    // input.
    const uintptr_t value = w.nextHandle;
    w.nextHandle += 4;
    w.inputs.emplace(value, in);
    HWAVEIN h = reinterpret_cast<HWAVEIN>(value);
    *phwi = h;
    g.unlock();
    // Runs on the caller's thread once *phwi is set; `in` is the local copy, so no lock is needed
    // to read it.
    callIn(h, in.callback, in.instance, WIM_OPEN, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveInPrepareHeader(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh) {
    WaveIn& w = waveIn();
    std::lock_guard<std::mutex> g(w.lock);
    Input* in = nullptr;
    const MMRESULT r = usable(w, hwi, &in);
    if (r != MMSYSERR_NOERROR) return r;
    if (!pwh || cbwh < sizeof(WAVEHDR) || !pwh->lpData) return MMSYSERR_INVALPARAM;
    pwh->dwFlags |= WHDR_PREPARED;  // preparing twice does nothing more
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveInUnprepareHeader(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh) {
    WaveIn& w = waveIn();
    std::lock_guard<std::mutex> g(w.lock);
    if (!findIn(w, hwi)) return MMSYSERR_INVALHANDLE;
    if (!pwh || cbwh < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    if (pwh->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    pwh->dwFlags &= ~DWORD(WHDR_PREPARED);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveInAddBuffer(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh) {
    WaveIn& w = waveIn();
    std::lock_guard<std::mutex> g(w.lock);
    Input* in = nullptr;
    const MMRESULT r = usable(w, hwi, &in);
    if (r != MMSYSERR_NOERROR) return r;
    if (!pwh || cbwh < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    if (!(pwh->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
    if (pwh->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    // With less than one frame of room, captureDue would hand the buffer straight back empty.
    if (pwh->dwBufferLength < in->format.nBlockAlign) return MMSYSERR_INVALPARAM;
    pwh->dwFlags = (pwh->dwFlags | WHDR_INQUEUE) & ~DWORD(WHDR_DONE);
    pwh->dwBytesRecorded = 0;
    in->buffers.push_back(pwh);
    w.wake.notify_one();
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveInStart(HWAVEIN hwi) {
    WaveIn& w = waveIn();
    std::lock_guard<std::mutex> g(w.lock);
    Input* in = nullptr;
    const MMRESULT r = usable(w, hwi, &in);
    if (r != MMSYSERR_NOERROR) return r;
    // A second start leaves the start point alone. After a stop, counting resumes from the
    // position reached, so the pause yields no frames.
    if (!in->started) {
        in->started = true;
        in->startUs = win32SimNowUs();
        in->startFrame = in->position;
        // An idle driver waits without a timeout and has to be told that the clock now matters.
        w.wake.notify_one();
    }
    return MMSYSERR_NOERROR;
}

namespace {

// Stop and reset both halt the input on the driver thread once what was captured until now
// is in the buffers. Stop hands back a partly filled buffer with what it holds and keeps the
// empty ones queued; reset hands back every queued buffer and starts the position from 0.
MMRESULT haltInput(HWAVEIN hwi, bool reset) {
    {
        WaveIn& w = waveIn();
        std::lock_guard<std::mutex> g(w.lock);
        if (!findIn(w, hwi)) return MMSYSERR_INVALHANDLE;
    }
    runOnDriver([hwi, reset] {
        WaveIn& w = waveIn();
        std::unique_lock<std::mutex> g(w.lock);
        // Has to come before `started` is cleared, because captureDue ignores an input that isn't
        // started.
        captureDue(w, g, hwi);
        Input* in = findIn(w, hwi);
        if (!in) return;
        in->started = false;
        if (!reset) {
            if (in->frontFilled > 0) returnFront(w, g, hwi);
            return;
        }
        // Buffers a callback queues again meanwhile stay queued.
        for (size_t n = in->buffers.size(); n > 0; --n) {
            returnFront(w, g, hwi);
            in = findIn(w, hwi);
            if (!in || in->buffers.empty()) break;
        }
        if (in) in->position = 0;
    });
    return MMSYSERR_NOERROR;
}

}  // namespace

MMRESULT WINAPI waveInStop(HWAVEIN hwi) { return haltInput(hwi, false); }

MMRESULT WINAPI waveInReset(HWAVEIN hwi) { return haltInput(hwi, true); }

MMRESULT WINAPI waveInClose(HWAVEIN hwi) {
    WaveIn& w = waveIn();
    std::unique_lock<std::mutex> g(w.lock);
    Input* in = findIn(w, hwi);
    if (!in) return MMSYSERR_INVALHANDLE;
    // A failure set by win32SimWaveFailClose is used up by the next close of a known handle. The
    // input stays open, so closing can be tried again.
    if (w.failClose != MMSYSERR_NOERROR) {
        const MMRESULT r = w.failClose;
        w.failClose = MMSYSERR_NOERROR;
        return r;
    }
    if (!in->buffers.empty()) return WAVERR_STILLPLAYING;
    const DWORD_PTR callback = in->callback, instance = in->instance;
    w.inputs.erase(reinterpret_cast<uintptr_t>(hwi));
    g.unlock();
    callIn(hwi, callback, instance, WIM_CLOSE, 0);
    return MMSYSERR_NOERROR;
}

// --- Test control ------------------------------------------------------------------------

int win32SimWavePlug(const Win32SimWaveDevice& device) {
    WaveIn& w = waveIn();
    std::lock_guard<std::mutex> g(w.lock);
    Device d;
    d.info = device;
    w.devices.push_back(std::move(d));
    // A new device also comes last in the enumeration, so it gets the highest device number.
    return static_cast<int>(w.devices.size() - 1);
}

void win32SimWavePresent(int device, bool present) {
    WaveIn& w = waveIn();
    std::lock_guard<std::mutex> g(w.lock);
    if (device >= 0 && device < static_cast<int>(w.devices.size()))
        w.devices[device].present = present;
}

int win32SimWaveFind(const char* name) {
    WaveIn& w = waveIn();
    std::lock_guard<std::mutex> g(w.lock);
    // Absent devices are searched too, and among equal names the lowest index wins.
    for (size_t i = 0; i < w.devices.size(); ++i)
        if (w.devices[i].info.name == name) return static_cast<int>(i);
    return -1;
}

void win32SimWaveSetSignal(int device, Win32SimWaveSignal signal) {
    WaveIn& w = waveIn();
    std::lock_guard<std::mutex> g(w.lock);
    if (device >= 0 && device < static_cast<int>(w.devices.size()))
        w.devices[device].info.signal = std::move(signal);
}

void win32SimWaveRunDue() {
    WaveIn& w = waveIn();
    std::unique_lock<std::mutex> g(w.lock);
    if (w.driverThread == std::this_thread::get_id()) return;
    // If the running pass has read 3 and this ticket is 4, that pass sets passRun to 3 and the
    // wait lasts until the next one ends.
    const uint64_t ticket = ++w.passWanted;
    w.wake.notify_one();
    w.passDone.wait(g, [&] { return w.passRun >= ticket; });
}

std::vector<uint8_t> win32SimWaveDelivered(int device) {
    WaveIn& w = waveIn();
    std::lock_guard<std::mutex> g(w.lock);
    if (device < 0 || device >= static_cast<int>(w.devices.size())) return {};
    // Holds the bytes written into buffers, up to the cap; lost frames leave no gap in it.
    return w.devices[device].delivered;
}

uint64_t win32SimWaveLostFrames(int device) {
    WaveIn& w = waveIn();
    std::lock_guard<std::mutex> g(w.lock);
    if (device < 0 || device >= static_cast<int>(w.devices.size())) return 0;
    return w.devices[device].lostFrames;
}

void win32SimWaveClearLog(int device) {
    WaveIn& w = waveIn();
    std::lock_guard<std::mutex> g(w.lock);
    if (device < 0 || device >= static_cast<int>(w.devices.size())) return;
    w.devices[device].delivered.clear();
    w.devices[device].lostFrames = 0;
}

int win32SimWaveOpenCount(int device) {
    WaveIn& w = waveIn();
    std::lock_guard<std::mutex> g(w.lock);
    int n = 0;
    // Inputs whose device is absent are counted as well.
    for (auto& entry : w.inputs) n += entry.second.device == device;
    return n;
}

void win32SimWaveFailClose(MMRESULT result) {
    WaveIn& w = waveIn();
    std::lock_guard<std::mutex> g(w.lock);
    // Setting MMSYSERR_NOERROR cancels a failure that hasn't been used yet.
    w.failClose = result;
}
