// Multimedia MIDI stand-in: ports, the driver thread, delivery to inputs and the
// test control.
#include "win32_midi.h"

#include <win32_sim.h>

#include <algorithm>

namespace {

// Runs posted tasks one at a time in the order they were queued, and does not return. The lock is
// released around each task, so a task may take it and post more work.
void driverLoop(Win32Midi* m) {
    std::unique_lock<std::mutex> g(m->lock);
    // Recorded under the lock before the first task, so win32MidiRunOnDriver can recognise calls
    // made from a task.
    m->driverThread = std::this_thread::get_id();
    for (;;) {
        m->wake.wait(g, [m] { return !m->tasks.empty(); });
        std::function<void()> task = std::move(m->tasks.front());
        m->tasks.pop_front();
        // Covers the time when the queue is already empty but its last task still runs;
        // win32SimMidiWaitIdle checks both.
        m->busy = true;
        g.unlock();
        task();
        g.lock();
        m->busy = false;
        if (m->tasks.empty()) m->idle.notify_all();
    }
}

// The order of the ports matters: win32SimMidiAttachPeer takes index 1. Open handles keep pointers
// to these entries, so the list must not change once it is in use. The instance is not freed,
// which keeps the detached thread's pointer valid.
Win32Midi* create() {
    Win32Midi* m = new Win32Midi;
    m->ports.push_back({"MIDI Loopback", false});
    m->ports.push_back({"KZ-03", true});
    std::thread(driverLoop, m).detach();
    return m;
}

// Runs as a driver task. The input may have been stopped or closed since the bytes were posted, so
// its state is checked again and bytes nobody can take are counted as lost. bytes is not empty,
// because win32MidiDeliver drops empty messages.
void deliverNow(HMIDIIN h, std::vector<uint8_t> bytes) {
    Win32Midi& m = win32Midi();
    std::unique_lock<std::mutex> g(m.lock);
    auto it = m.inputs.find(reinterpret_cast<uintptr_t>(h));
    if (it == m.inputs.end() || !it->second.started) {
        m.lostBytes += bytes.size();
        return;
    }
    // Milliseconds since midiInStart. Unsigned subtraction survives the wrap of the clock: start
    // 0xFFFFFFF0 and now 0x10 give 32.
    const DWORD stamp = timeGetTime() - static_cast<DWORD>(it->second.startMs);
    if (bytes[0] != 0xF0) {
        DWORD packed = 0;
        // The first byte goes lowest: 90 3C 64 becomes 0x643C90.
        for (size_t i = 0; i < bytes.size() && i < 3; ++i) packed |= DWORD(bytes[i]) << (8 * i);
        // The callback gets a copy and runs unlocked, so it may call midiIn functions, even
        // midiInClose, without deadlock.
        const Win32MidiIn in = it->second;
        g.unlock();
        win32MidiCallIn(h, in, MIM_DATA, packed, stamp);
        return;
    }
    // A long message fills queued buffers one after another, as the driver does.
    size_t done = 0;
    // Ten bytes with two 4-byte buffers queued fill both, and the last 2 bytes are lost unless a
    // callback has added another buffer by then.
    while (done < bytes.size()) {
        // Looked up again on each round, since the callback ran unlocked and may have erased the
        // entry.
        it = m.inputs.find(reinterpret_cast<uintptr_t>(h));
        if (it == m.inputs.end() || !it->second.started || it->second.buffers.empty()) {
            m.lostBytes += bytes.size() - done;
            return;
        }
        MIDIHDR* hdr = it->second.buffers.front();
        it->second.buffers.pop_front();
        const size_t n = std::min<size_t>(hdr->dwBufferLength, bytes.size() - done);
        std::copy(bytes.begin() + done, bytes.begin() + done + n, hdr->lpData);
        done += n;
        hdr->dwBytesRecorded = static_cast<DWORD>(n);
        // Set before the callback, so that it can queue the same header again; midiInAddBuffer
        // refuses one still marked MHDR_INQUEUE.
        hdr->dwFlags = (hdr->dwFlags & ~DWORD(MHDR_INQUEUE)) | MHDR_DONE;
        const Win32MidiIn in = it->second;
        g.unlock();
        win32MidiCallIn(h, in, MIM_LONGDATA, reinterpret_cast<DWORD_PTR>(hdr), stamp);
        g.lock();
    }
}

}  // namespace

Win32Midi& win32Midi() {
    static Win32Midi* instance = create();
    return *instance;
}

// Takes m.lock, which is not recursive, so code that already holds it must push to tasks directly.
void win32MidiPost(std::function<void()> task) {
    Win32Midi& m = win32Midi();
    std::lock_guard<std::mutex> g(m.lock);
    m.tasks.push_back(std::move(task));
    m.wake.notify_one();
}

// Call with m.lock held. Device ids are positions in this list: while the instrument is unplugged
// only id 0 is valid.
std::vector<const Win32MidiPort*> win32MidiPresentPorts(Win32Midi& m) {
    std::vector<const Win32MidiPort*> out;
    for (const Win32MidiPort& p : m.ports)
        if (!win32MidiPortDead(m, &p)) out.push_back(&p);
    return out;
}

bool win32MidiPortDead(Win32Midi& m, const Win32MidiPort* port) {
    return port->instrument && m.unplugged;
}

UINT win32MidiPortCount() {
    Win32Midi& m = win32Midi();
    std::lock_guard<std::mutex> g(m.lock);
    return static_cast<UINT>(win32MidiPresentPorts(m).size());
}

MMRESULT win32MidiPortName(UINT_PTR id, WCHAR name[MAXPNAMELEN]) {
    Win32Midi& m = win32Midi();
    std::lock_guard<std::mutex> g(m.lock);
    const auto ports = win32MidiPresentPorts(m);
    if (id >= ports.size()) return MMSYSERR_BADDEVICEID;
    const std::string& text = ports[id]->name;
    size_t i = 0;
    // Stops one short of MAXPNAMELEN to leave room for the terminator. The cast keeps bytes above
    // 0x7F from being sign-extended.
    for (; i + 1 < MAXPNAMELEN && i < text.size(); ++i)
        name[i] = static_cast<unsigned char>(text[i]);
    name[i] = 0;
    return MMSYSERR_NOERROR;
}

// Shared checks of midiInOpen and midiOutOpen; call with m.lock held. *port is already set when a
// simulated open failure returns MMSYSERR_ALLOCATED, so use it only on success.
MMRESULT win32MidiCheckOpen(Win32Midi& m, UINT id, DWORD_PTR callback, DWORD fdwOpen,
                            const Win32MidiPort** port) {
    const DWORD kind = fdwOpen & CALLBACK_TYPEMASK;
    if (kind != CALLBACK_NULL && kind != CALLBACK_FUNCTION) return MMSYSERR_NOTSUPPORTED;
    if (kind == CALLBACK_FUNCTION && !callback) return MMSYSERR_INVALPARAM;
    const auto ports = win32MidiPresentPorts(m);
    if (id >= ports.size()) return MMSYSERR_BADDEVICEID;
    *port = ports[id];
    for (const std::string& name : m.failOpen)
        if (name == (*port)->name) return MMSYSERR_ALLOCATED;
    return MMSYSERR_NOERROR;
}

// Only sets the flag that midiInAddBuffer and midiOutLongMsg ask for; preparing twice does no
// harm.
MMRESULT win32MidiPrepareHeader(LPMIDIHDR pmh, UINT cbmh) {
    if (!pmh || cbmh < sizeof(MIDIHDR) || !pmh->lpData || pmh->dwBufferLength == 0)
        return MMSYSERR_INVALPARAM;
    pmh->dwFlags |= MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT win32MidiUnprepareHeader(LPMIDIHDR pmh, UINT cbmh) {
    if (!pmh || cbmh < sizeof(MIDIHDR)) return MMSYSERR_INVALPARAM;
    // A queued header is still referenced by its handle, so it has to be reported done first.
    if (pmh->dwFlags & MHDR_INQUEUE) return MIDIERR_STILLPLAYING;
    pmh->dwFlags &= ~DWORD(MHDR_PREPARED);
    return MMSYSERR_NOERROR;
}

// Queues a private copy of the bytes for each started input on the port, so the caller's buffer is
// free on return. Bytes that no input takes are counted as lost once.
void win32MidiDeliver(const Win32MidiPort* port, const uint8_t* bytes, size_t n) {
    if (!bytes || n == 0) return;
    Win32Midi& m = win32Midi();
    std::lock_guard<std::mutex> g(m.lock);
    bool taken = false;
    for (auto& [handle, in] : m.inputs) {
        if (in.port != port || !in.started || win32MidiPortDead(m, port)) continue;
        taken = true;
        HMIDIIN h = reinterpret_cast<HMIDIIN>(handle);
        std::vector<uint8_t> copy(bytes, bytes + n);
        m.tasks.push_back([h, copy] { deliverNow(h, copy); });
        m.wake.notify_one();
    }
    if (!taken) m.lostBytes += n;
}

// Loopback bytes come back to inputs on the same port; instrument bytes go to the attached peer on
// the sender's thread. Call without m.lock: the peer is copied under it and called outside it, so
// it may answer through win32MidiDeliver.
void win32MidiToPeer(const Win32MidiPort* port, const std::vector<std::vector<uint8_t>>& messages) {
    Win32SimMidiBytes peer;
    if (port->instrument) {
        Win32Midi& m = win32Midi();
        std::lock_guard<std::mutex> g(m.lock);
        peer = m.peer;
    }
    for (const std::vector<uint8_t>& msg : messages) {
        if (!port->instrument)
            win32MidiDeliver(port, msg.data(), msg.size());
        else if (peer)
            peer(msg.data(), msg.size());
    }
}

void win32MidiCallIn(HMIDIIN h, const Win32MidiIn& in, UINT msg, DWORD_PTR p1, DWORD_PTR p2) {
    // 0 stands for a handle opened without a callback function.
    if (!in.callback) return;
    reinterpret_cast<void (*)(HMIDIIN, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR)>(in.callback)(
        h, msg, in.instance, p1, p2);
}

void win32MidiCallOut(HMIDIOUT h, DWORD_PTR callback, DWORD_PTR instance, UINT msg, DWORD_PTR p1) {
    if (!callback) return;
    reinterpret_cast<void (*)(HMIDIOUT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR)>(callback)(
        h, msg, instance, p1, 0);
}

// Keeps the low 32 bits, so the value wraps after about 49.7 days.
DWORD WINAPI timeGetTime(void) { return static_cast<DWORD>(win32SimNowUs() / 1000u); }

// --- Test control ------------------------------------------------------------------------

Win32SimMidiBytes win32SimMidiAttachPeer(Win32SimMidiBytes receive) {
    Win32Midi& m = win32Midi();
    std::lock_guard<std::mutex> g(m.lock);
    // Replaces an earlier peer. The function returned below is the way back, from the peer to the
    // inputs open on the instrument port.
    m.peer = std::move(receive);
    const Win32MidiPort* kz = &m.ports[1];
    return [kz](const uint8_t* bytes, size_t n) { win32MidiDeliver(kz, bytes, n); };
}

// Must not be called from a driver task: busy stays true until that task returns, so the wait
// would not end.
void win32SimMidiWaitIdle() {
    Win32Midi& m = win32Midi();
    std::unique_lock<std::mutex> g(m.lock);
    m.idle.wait(g, [&m] { return m.tasks.empty() && !m.busy; });
}

void win32SimMidiFailOpen(const char* portName, bool on) {
    Win32Midi& m = win32Midi();
    std::lock_guard<std::mutex> g(m.lock);
    // The lookup keeps each name in the list once, so a single "off" undoes repeated "on" calls.
    auto it = std::find(m.failOpen.begin(), m.failOpen.end(), portName);
    if (on && it == m.failOpen.end()) m.failOpen.push_back(portName);
    if (!on && it != m.failOpen.end()) m.failOpen.erase(it);
}

void win32SimMidiFailSend(bool on) {
    Win32Midi& m = win32Midi();
    std::lock_guard<std::mutex> g(m.lock);
    m.failSend = on;
}

void win32SimMidiUnplug(bool on) {
    Win32Midi& m = win32Midi();
    std::lock_guard<std::mutex> g(m.lock);
    m.unplugged = on;
}

uint64_t win32SimMidiLostBytes() {
    Win32Midi& m = win32Midi();
    std::lock_guard<std::mutex> g(m.lock);
    return m.lostBytes;
}

// Counts long messages over all outputs that are sent but not yet reported done.
int win32SimMidiInFlight() {
    Win32Midi& m = win32Midi();
    std::lock_guard<std::mutex> g(m.lock);
    int n = 0;
    for (auto& entry : m.outputs) n += static_cast<int>(entry.second.inFlight.size());
    return n;
}

void win32SimMidiClearFaults() {
    // Called before locking, because it takes m.lock itself. It also queues the reports that were
    // held back.
    win32SimMidiHoldDone(false);
    Win32Midi& m = win32Midi();
    std::lock_guard<std::mutex> g(m.lock);
    m.failOpen.clear();
    m.failSend = false;
    m.unplugged = false;
    m.lostBytes = 0;
}

// Runs the task on the driver thread, after the work already queued there, and returns when it has
// finished. Call without m.lock.
void win32MidiRunOnDriver(std::function<void()> task) {
    Win32Midi& m = win32Midi();
    {
        std::lock_guard<std::mutex> g(m.lock);
        // Already on the driver thread: waiting for the queue would be waiting for itself, so the
        // task runs directly.
        if (m.driverThread == std::this_thread::get_id()) {
            m.lock.unlock();
            task();
            // Locked again because the guard unlocks the mutex when it goes out of scope.
            m.lock.lock();
            return;
        }
    }
    std::mutex doneLock;
    std::condition_variable doneCv;
    bool done = false;
    // Capturing locals by reference works because this function does not return before done is
    // set.
    win32MidiPost([&] {
        task();
        std::lock_guard<std::mutex> g(doneLock);
        done = true;
        // Notified under doneLock, so the waiter cannot return and destroy doneCv during the call.
        doneCv.notify_all();
    });
    std::unique_lock<std::mutex> g(doneLock);
    doneCv.wait(g, [&] { return done; });
}
