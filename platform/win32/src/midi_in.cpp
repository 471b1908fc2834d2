// midiIn* of the multimedia MIDI stand-in.
#include "win32_midi.h"

#include <string.h>

namespace {

// Call with m.lock held; the pointer is good only until the lock is released, as midiInClose may
// then erase the entry.
Win32MidiIn* findIn(Win32Midi& m, HMIDIIN h) {
    auto it = m.inputs.find(reinterpret_cast<uintptr_t>(h));
    return it == m.inputs.end() ? nullptr : &it->second;
}

}  // namespace

UINT WINAPI midiInGetNumDevs(void) { return win32MidiPortCount(); }

MMRESULT WINAPI midiInGetDevCapsW(UINT_PTR uDeviceID, LPMIDIINCAPSW pmic, UINT cbmic) {
    WCHAR name[MAXPNAMELEN];
    // The device id is checked before the output pointer, so a bad id wins when both are wrong.
    const MMRESULT found = win32MidiPortName(uDeviceID, name);
    if (found != MMSYSERR_NOERROR) return found;
    if (!pmic || cbmic < sizeof(MIDIINCAPSW)) return MMSYSERR_INVALPARAM;
    memset(pmic, 0, sizeof *pmic);
    pmic->wMid = 0xFF;
    pmic->vDriverVersion = 0x0100;
    memcpy(pmic->szPname, name, sizeof name);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI midiInOpen(LPHMIDIIN phmi, UINT uDeviceID, DWORD_PTR dwCallback,
                           DWORD_PTR dwInstance, DWORD fdwOpen) {
    Win32Midi& m = win32Midi();
    std::unique_lock<std::mutex> g(m.lock);
    if (!phmi) return MMSYSERR_INVALPARAM;
    const Win32MidiPort* port = nullptr;
    const MMRESULT checked = win32MidiCheckOpen(m, uDeviceID, dwCallback, fdwOpen, &port);
    if (checked != MMSYSERR_NOERROR) return checked;
    const DWORD kind = fdwOpen & CALLBACK_TYPEMASK;
    // A port takes one open input at a time; a second open fails until the first is closed.
    for (auto& entry : m.inputs)
        if (entry.second.port == port) return MMSYSERR_ALLOCATED;
    // Inputs and outputs draw from the same counter, so their handle values do not collide.
    const uintptr_t value = m.nextHandle;
    m.nextHandle += 4;
    Win32MidiIn in;
    in.port = port;
    in.callback = kind == CALLBACK_FUNCTION ? dwCallback : 0;
    in.instance = dwInstance;
    m.inputs.emplace(value, in);
    HMIDIIN h = reinterpret_cast<HMIDIIN>(value);
    *phmi = h;
    // *phmi is stored and the lock released before MIM_OPEN, so the callback can already use the
    // handle.
    g.unlock();
    win32MidiCallIn(h, in, MIM_OPEN, 0, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI midiInPrepareHeader(HMIDIIN hmi, LPMIDIHDR pmh, UINT cbmh) {
    Win32Midi& m = win32Midi();
    std::lock_guard<std::mutex> g(m.lock);
    if (!findIn(m, hmi)) return MMSYSERR_INVALHANDLE;
    return win32MidiPrepareHeader(pmh, cbmh);
}

MMRESULT WINAPI midiInUnprepareHeader(HMIDIIN hmi, LPMIDIHDR pmh, UINT cbmh) {
    Win32Midi& m = win32Midi();
    std::lock_guard<std::mutex> g(m.lock);
    if (!findIn(m, hmi)) return MMSYSERR_INVALHANDLE;
    return win32MidiUnprepareHeader(pmh, cbmh);
}

// Queues the header itself, not a copy: it and its data must stay alive until MIM_LONGDATA returns
// it. Buffers may be added before midiInStart.
MMRESULT WINAPI midiInAddBuffer(HMIDIIN hmi, LPMIDIHDR pmh, UINT cbmh) {
    Win32Midi& m = win32Midi();
    std::lock_guard<std::mutex> g(m.lock);
    Win32MidiIn* in = findIn(m, hmi);
    if (!in) return MMSYSERR_INVALHANDLE;
    if (!pmh || cbmh < sizeof(MIDIHDR)) return MMSYSERR_INVALPARAM;
    // The flags drive the life of a header: prepared, then in queue, then done, and only then
    // unprepared or queued again.
    if (!(pmh->dwFlags & MHDR_PREPARED)) return MIDIERR_UNPREPARED;
    if (pmh->dwFlags & MHDR_INQUEUE) return MIDIERR_STILLPLAYING;
    pmh->dwFlags = (pmh->dwFlags | MHDR_INQUEUE) & ~DWORD(MHDR_DONE);
    pmh->dwBytesRecorded = 0;
    in->buffers.push_back(pmh);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI midiInStart(HMIDIIN hmi) {
    Win32Midi& m = win32Midi();
    std::lock_guard<std::mutex> g(m.lock);
    Win32MidiIn* in = findIn(m, hmi);
    if (!in) return MMSYSERR_INVALHANDLE;
    if (win32MidiPortDead(m, in->port)) return MMSYSERR_NODRIVER;
    // Starting a running input again keeps the old start time, so its time stamps do not jump
    // back.
    if (!in->started) in->startMs = timeGetTime();
    in->started = true;
    return MMSYSERR_NOERROR;
}

// Queued buffers stay with the input; midiInReset gives them back. Deliveries posted earlier but
// not yet run lose their bytes.
MMRESULT WINAPI midiInStop(HMIDIIN hmi) {
    Win32Midi& m = win32Midi();
    std::lock_guard<std::mutex> g(m.lock);
    Win32MidiIn* in = findIn(m, hmi);
    if (!in) return MMSYSERR_INVALHANDLE;
    in->started = false;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI midiInReset(HMIDIIN hmi) {
    Win32Midi& m = win32Midi();
    {
        std::lock_guard<std::mutex> g(m.lock);
        Win32MidiIn* in = findIn(m, hmi);
        if (!in) return MMSYSERR_INVALHANDLE;
        // Cleared first, so deliveries still ahead in the driver queue fill no more buffers before
        // the drain below.
        in->started = false;
    }
    // Every queued buffer comes back empty, after the deliveries already under way.
    win32MidiRunOnDriver([hmi] {
        Win32Midi& mm = win32Midi();
        std::unique_lock<std::mutex> g(mm.lock);
        for (;;) {
            // Found anew on each round: the callback runs unlocked and may change the queue or
            // close the handle.
            Win32MidiIn* in = findIn(mm, hmi);
            if (!in || in->buffers.empty()) return;
            MIDIHDR* hdr = in->buffers.front();
            in->buffers.pop_front();
            hdr->dwBytesRecorded = 0;
            hdr->dwFlags = (hdr->dwFlags & ~DWORD(MHDR_INQUEUE)) | MHDR_DONE;
            // A copy, because the entry may disappear once the lock is released.
            const Win32MidiIn copy = *in;
            g.unlock();
            win32MidiCallIn(hmi, copy, MIM_LONGDATA, reinterpret_cast<DWORD_PTR>(hdr), 0);
            g.lock();
        }
    });
    return MMSYSERR_NOERROR;
}

// Refused while buffers are queued, so the order is midiInReset, midiInUnprepareHeader,
// midiInClose; unpreparing needs the handle still open.
MMRESULT WINAPI midiInClose(HMIDIIN hmi) {
    Win32Midi& m = win32Midi();
    std::unique_lock<std::mutex> g(m.lock);
    Win32MidiIn* in = findIn(m, hmi);
    if (!in) return MMSYSERR_INVALHANDLE;
    if (!in->buffers.empty()) return MIDIERR_STILLPLAYING;
    // Taken before the erase, since MIM_CLOSE still needs the callback and its instance value.
    const Win32MidiIn copy = *in;
    m.inputs.erase(reinterpret_cast<uintptr_t>(hmi));
    g.unlock();
    // Deliveries already posted find the handle gone and drop their bytes.
    win32MidiCallIn(hmi, copy, MIM_CLOSE, 0, 0);
    return MMSYSERR_NOERROR;
}
