// midiOut* of the multimedia MIDI stand-in.
#include "win32_midi.h"

#include <algorithm>
#include <string.h>

namespace {

// Call with m.lock held, and do not use the pointer after releasing it.
Win32MidiOut* findOut(Win32Midi& m, HMIDIOUT h) {
    auto it = m.outputs.find(reinterpret_cast<uintptr_t>(h));
    return it == m.outputs.end() ? nullptr : &it->second;
}

// Total length including the status byte: 2 for 0xC0 to 0xDF, 3 for the other channel messages.
// 0xF0 would give 1, so splitStream tests for System Exclusive before asking.
size_t messageLength(uint8_t status) {
    if (status < 0xF0) return (status & 0xE0) == 0xC0 ? 2 : 3;
    if (status == 0xF1 || status == 0xF3) return 2;
    if (status == 0xF2) return 3;
    return 1;
}

// Cuts a byte stream into complete messages; an unfinished message waits for the next call.
std::vector<std::vector<uint8_t>> splitStream(Win32MidiOut& out, const uint8_t* p, size_t n) {
    std::vector<std::vector<uint8_t>> messages;
    // Belongs to the open handle, which is how a message can span two midiOutLongMsg calls.
    std::vector<uint8_t>& cur = out.partial;
    // The stream 90 3C 64 3E 64 gives two messages, 90 3C 64 and 90 3E 64: the second one starts
    // with a data byte and borrows the running status.
    for (size_t i = 0; i < n; ++i) {
        const uint8_t b = p[i];
        if (b >= 0xF8) {  // real-time bytes stand alone, even inside a System Exclusive
            messages.push_back({b});
            continue;
        }
        if (b & 0x80) {
            // 0xF7 ends a System Exclusive and is sent as part of it.
            if (!cur.empty() && cur[0] == 0xF0 && b == 0xF7) {
                cur.push_back(b);
                messages.push_back(cur);
                cur.clear();
                continue;
            }
            if (!cur.empty() && cur[0] == 0xF0) messages.push_back(cur);  // cut short
            // An unfinished message other than System Exclusive is dropped here, overwritten by
            // the new status.
            cur.assign(1, b);
            // Only channel messages can be continued by bare data bytes; 0xF0 to 0xF7 clear the
            // running status.
            out.runningStatus = b < 0xF0 ? b : 0;
        } else {
            if (cur.empty()) {
                if (!out.runningStatus) continue;  // data without a status: dropped
                cur.assign(1, out.runningStatus);
            }
            cur.push_back(b);
        }
        // System Exclusive has no fixed length and goes on until another status byte. cur holds at
        // least one byte here, as both branches above fill it.
        if (cur[0] != 0xF0 && cur.size() >= messageLength(cur[0])) {
            messages.push_back(cur);
            cur.clear();
        }
    }
    return messages;
}

// Reports one header done when it is still in flight.
void reportDone(HMIDIOUT h, MIDIHDR* hdr) {
    Win32Midi& m = win32Midi();
    std::unique_lock<std::mutex> g(m.lock);
    Win32MidiOut* out = findOut(m, h);
    if (!out) return;
    auto it = std::find(out->inFlight.begin(), out->inFlight.end(), hdr);
    // The same header can be reported by its posted task and by midiOutReset. The first one
    // removes it; the other finds nothing, so MOM_DONE is not sent twice.
    if (it == out->inFlight.end()) return;
    out->inFlight.erase(it);
    // The flags change before the callback, which may then unprepare or resend the header.
    hdr->dwFlags = (hdr->dwFlags & ~DWORD(MHDR_INQUEUE)) | MHDR_DONE;
    const DWORD_PTR callback = out->callback;
    const DWORD_PTR instance = out->instance;
    // The callback runs unlocked so that it can call midiOut functions; out must not be touched
    // after this.
    g.unlock();
    win32MidiCallOut(h, callback, instance, MOM_DONE, reinterpret_cast<DWORD_PTR>(hdr));
}

}  // namespace

UINT WINAPI midiOutGetNumDevs(void) { return win32MidiPortCount(); }

MMRESULT WINAPI midiOutGetDevCapsW(UINT_PTR uDeviceID, LPMIDIOUTCAPSW pmoc, UINT cbmoc) {
    WCHAR name[MAXPNAMELEN];
    const MMRESULT found = win32MidiPortName(uDeviceID, name);
    if (found != MMSYSERR_NOERROR) return found;
    if (!pmoc || cbmoc < sizeof(MIDIOUTCAPSW)) return MMSYSERR_INVALPARAM;
    memset(pmoc, 0, sizeof *pmoc);
    pmoc->wMid = 0xFF;
    pmoc->vDriverVersion = 0x0100;
    pmoc->wTechnology = MOD_MIDI;
    pmoc->wChannelMask = 0xFFFF;
    memcpy(pmoc->szPname, name, sizeof name);
    return MMSYSERR_NOERROR;
}

// Unlike an input, an output does not claim its port, so several may be open on one port.
MMRESULT WINAPI midiOutOpen(LPHMIDIOUT phmo, UINT uDeviceID, DWORD_PTR dwCallback,
                            DWORD_PTR dwInstance, DWORD fdwOpen) {
    Win32Midi& m = win32Midi();
    std::unique_lock<std::mutex> g(m.lock);
    if (!phmo) return MMSYSERR_INVALPARAM;
    const Win32MidiPort* port = nullptr;
    const MMRESULT checked = win32MidiCheckOpen(m, uDeviceID, dwCallback, fdwOpen, &port);
    if (checked != MMSYSERR_NOERROR) return checked;
    const DWORD kind = fdwOpen & CALLBACK_TYPEMASK;
    const uintptr_t value = m.nextHandle;
    m.nextHandle += 4;
    Win32MidiOut out;
    out.port = port;
    out.callback = kind == CALLBACK_FUNCTION ? dwCallback : 0;
    out.instance = dwInstance;
    m.outputs.emplace(value, out);
    HMIDIOUT h = reinterpret_cast<HMIDIOUT>(value);
    *phmo = h;
    // The handle is registered and stored by now, so the MOM_OPEN callback may use it.
    g.unlock();
    win32MidiCallOut(h, out.callback, dwInstance, MOM_OPEN, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI midiOutPrepareHeader(HMIDIOUT hmo, LPMIDIHDR pmh, UINT cbmh) {
    Win32Midi& m = win32Midi();
    std::lock_guard<std::mutex> g(m.lock);
    if (!findOut(m, hmo)) return MMSYSERR_INVALHANDLE;
    return win32MidiPrepareHeader(pmh, cbmh);
}

MMRESULT WINAPI midiOutUnprepareHeader(HMIDIOUT hmo, LPMIDIHDR pmh, UINT cbmh) {
    Win32Midi& m = win32Midi();
    std::lock_guard<std::mutex> g(m.lock);
    if (!findOut(m, hmo)) return MMSYSERR_INVALHANDLE;
    return win32MidiUnprepareHeader(pmh, cbmh);
}

// The lowest byte of dwMsg is sent first: 0x643C90 goes out as 90 3C 64. The sending is done on
// the caller's thread before the function returns.
MMRESULT WINAPI midiOutShortMsg(HMIDIOUT hmo, DWORD dwMsg) {
    Win32Midi& m = win32Midi();
    std::unique_lock<std::mutex> g(m.lock);
    Win32MidiOut* out = findOut(m, hmo);
    if (!out) return MMSYSERR_INVALHANDLE;
    if (win32MidiPortDead(m, out->port)) return MMSYSERR_NODRIVER;
    if (m.failSend) return MIDIERR_NOTREADY;
    uint8_t status = static_cast<uint8_t>(dwMsg & 0xFF);
    std::vector<uint8_t> msg;
    if (status & 0x80) {
        // System messages leave the running status as it was.
        if (status < 0xF0) out->runningStatus = status;
        msg.push_back(status);
        for (size_t i = 1; i < messageLength(status); ++i)
            msg.push_back(static_cast<uint8_t>((dwMsg >> (8 * i)) & 0x7F));
    } else {
        // The status byte is left out, so the data starts at the lowest byte: after 0x90, the
        // value 0x643E goes out as 90 3E 64.
        if (!out->runningStatus) return MMSYSERR_INVALPARAM;
        status = out->runningStatus;
        msg.push_back(status);
        for (size_t i = 0; i + 1 < messageLength(status); ++i)
            msg.push_back(static_cast<uint8_t>((dwMsg >> (8 * i)) & 0x7F));
    }
    // Copied out because out may be erased once the lock is released, and win32MidiToPeer takes
    // that lock itself.
    const Win32MidiPort* port = out->port;
    g.unlock();
    win32MidiToPeer(port, {msg});
    return MMSYSERR_NOERROR;
}

// Sends the data at once but reports the header done later from the driver thread. Until then the
// handle keeps the pointer, so the header must stay alive and prepared.
MMRESULT WINAPI midiOutLongMsg(HMIDIOUT hmo, LPMIDIHDR pmh, UINT cbmh) {
    Win32Midi& m = win32Midi();
    std::unique_lock<std::mutex> g(m.lock);
    Win32MidiOut* out = findOut(m, hmo);
    if (!out) return MMSYSERR_INVALHANDLE;
    if (!pmh || cbmh < sizeof(MIDIHDR) || !pmh->lpData || pmh->dwBufferLength == 0)
        return MMSYSERR_INVALPARAM;
    if (!(pmh->dwFlags & MHDR_PREPARED)) return MIDIERR_UNPREPARED;
    if (pmh->dwFlags & MHDR_INQUEUE) return MIDIERR_STILLPLAYING;
    if (win32MidiPortDead(m, out->port)) return MMSYSERR_NODRIVER;
    if (m.failSend) return MIDIERR_NOTREADY;
    pmh->dwFlags = (pmh->dwFlags | MHDR_INQUEUE) & ~DWORD(MHDR_DONE);
    // Listed before the lock is released, so midiOutReset and midiOutClose see the header while
    // its data is being sent.
    out->inFlight.push_back(pmh);
    // Split under the lock, because the partial message and running status of the handle change.
    const auto messages =
        splitStream(*out, reinterpret_cast<const uint8_t*>(pmh->lpData), pmh->dwBufferLength);
    const Win32MidiPort* port = out->port;
    const bool hold = m.holdDone;
    g.unlock();
    win32MidiToPeer(port, messages);
    // Posted after sending, so on the loopback port the input deliveries run before MOM_DONE. With
    // hold set, the header waits for win32SimMidiHoldDone(false) or midiOutReset.
    if (!hold) win32MidiPost([hmo, pmh] { reportDone(hmo, pmh); });
    return MMSYSERR_NOERROR;
}

// Reports the headers in flight as done, oldest first, and returns when that is finished. It does
// so even while reports are held, and leaves a partial message and the running status alone.
MMRESULT WINAPI midiOutReset(HMIDIOUT hmo) {
    Win32Midi& m = win32Midi();
    {
        std::lock_guard<std::mutex> g(m.lock);
        if (!findOut(m, hmo)) return MMSYSERR_INVALHANDLE;
    }
    win32MidiRunOnDriver([hmo] {
        for (;;) {
            MIDIHDR* hdr = nullptr;
            {
                Win32Midi& mm = win32Midi();
                std::lock_guard<std::mutex> g(mm.lock);
                Win32MidiOut* out = findOut(mm, hmo);
                if (!out || out->inFlight.empty()) return;
                hdr = out->inFlight.front();
            }
            // Called outside the lock, which reportDone takes itself. It removes the header, so
            // the next round sees a new front.
            reportDone(hmo, hdr);
        }
    });
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI midiOutClose(HMIDIOUT hmo) {
    Win32Midi& m = win32Midi();
    std::unique_lock<std::mutex> g(m.lock);
    Win32MidiOut* out = findOut(m, hmo);
    if (!out) return MMSYSERR_INVALHANDLE;
    // Call midiOutReset first if messages may still be in flight.
    if (!out->inFlight.empty()) return MIDIERR_STILLPLAYING;
    // Saved before the erase destroys the entry, for the MOM_CLOSE call below.
    const DWORD_PTR callback = out->callback;
    const DWORD_PTR instance = out->instance;
    m.outputs.erase(reinterpret_cast<uintptr_t>(hmo));
    g.unlock();
    win32MidiCallOut(hmo, callback, instance, MOM_CLOSE, 0);
    return MMSYSERR_NOERROR;
}

// Switching it off queues a report for each header still in flight. One that already has a report
// posted is not announced twice, because reportDone skips headers no longer listed.
void win32SimMidiHoldDone(bool on) {
    Win32Midi& m = win32Midi();
    std::lock_guard<std::mutex> g(m.lock);
    m.holdDone = on;
    if (on) return;
    for (auto& [handle, out] : m.outputs)
        for (MIDIHDR* hdr : out.inFlight) {
            HMIDIOUT h = reinterpret_cast<HMIDIOUT>(handle);
            // Pushed directly, as win32MidiPost would lock m.lock a second time.
            m.tasks.push_back([h, hdr] { reportDone(h, hdr); });
        }
    // One wake-up is enough for several tasks: the single driver thread goes on until the queue is
    // empty.
    m.wake.notify_one();
}
