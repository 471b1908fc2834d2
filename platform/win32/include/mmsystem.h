// Multimedia MIDI interface, wave input and timeGetTime of the Win32 stand-in.
#pragma once

#include <windef.h>

// Declares MIDI input and output, wave input and the millisecond clock. The devices share one
// pattern: open with a callback, prepare headers that describe caller-owned buffers, queue or send
// them, and get them back through callback messages. Shutting down runs in the opposite order:
// reset to get pending buffers back, unprepare the headers, then close. The calls answer with an
// MMRESULT, where 0 is success and the MIDI and wave errors start at their own bases.
typedef UINT MMRESULT;
typedef UINT MMVERSION;

DECLARE_HANDLE(HMIDIIN);
DECLARE_HANDLE(HMIDIOUT);
typedef HMIDIIN* LPHMIDIIN;
typedef HMIDIOUT* LPHMIDIOUT;

// Counts the terminating zero, so a device name has at most 31 characters.
#define MAXPNAMELEN 32

#define MMSYSERR_BASE 0
#define MMSYSERR_NOERROR 0
#define MMSYSERR_ERROR 1
#define MMSYSERR_BADDEVICEID 2
#define MMSYSERR_NOTENABLED 3
#define MMSYSERR_ALLOCATED 4
#define MMSYSERR_INVALHANDLE 5
#define MMSYSERR_NODRIVER 6
#define MMSYSERR_NOMEM 7
#define MMSYSERR_NOTSUPPORTED 8
#define MMSYSERR_BADERRNUM 9
#define MMSYSERR_INVALFLAG 10
#define MMSYSERR_INVALPARAM 11

// The bases keep the error ranges apart: MIDIERR_STILLPLAYING is 64 + 1 = 65, while the matching
// wave error is 32 + 1 = 33.
#define MIDIERR_BASE 64
#define MIDIERR_UNPREPARED (MIDIERR_BASE + 0)
#define MIDIERR_STILLPLAYING (MIDIERR_BASE + 1)
#define MIDIERR_NOMAP (MIDIERR_BASE + 2)
#define MIDIERR_NOTREADY (MIDIERR_BASE + 3)
#define MIDIERR_NODEVICE (MIDIERR_BASE + 4)
#define MIDIERR_INVALIDSETUP (MIDIERR_BASE + 5)

// The callback kind is a value within this mask, not a set of flags. CALLBACK_FUNCTION (0x30000)
// contains the bits of both WINDOW and TASK, so mask first and then compare with ==.
#define CALLBACK_TYPEMASK 0x00070000
#define CALLBACK_NULL 0x00000000
#define CALLBACK_WINDOW 0x00010000
#define CALLBACK_TASK 0x00020000
#define CALLBACK_FUNCTION 0x00030000
#define CALLBACK_THREAD CALLBACK_TASK
#define CALLBACK_EVENT 0x00050000
// Lies outside CALLBACK_TYPEMASK and so can be combined with a callback kind: with
// CALLBACK_FUNCTION it gives 0x00030020. It asks for MIM_MOREDATA messages.
#define MIDI_IO_STATUS 0x00000020

#define MIM_OPEN 0x3C1
#define MIM_CLOSE 0x3C2
#define MIM_DATA 0x3C3
#define MIM_LONGDATA 0x3C4
#define MIM_ERROR 0x3C5
#define MIM_LONGERROR 0x3C6
// Stands apart from the other input messages, behind the MOM values; a range test from MIM_OPEN to
// MIM_LONGERROR misses it.
#define MIM_MOREDATA 0x3CC
#define MOM_OPEN 0x3C7
#define MOM_CLOSE 0x3C8
#define MOM_DONE 0x3C9

#define MHDR_DONE 0x00000001
#define MHDR_PREPARED 0x00000002
#define MHDR_INQUEUE 0x00000004
#define MHDR_ISSTRM 0x00000008

#define MOD_MIDI 1

// Describes one caller-owned buffer. Set lpData, dwBufferLength and a dwFlags of 0 before
// preparing it; from then until it is unprepared, header and data must neither move nor be freed.
typedef struct midihdr_tag {
    LPSTR lpData;
    DWORD dwBufferLength;
    // For input, the number of bytes really received, which may be less than dwBufferLength and is
    // 0 for a buffer handed back empty.
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;
    struct midihdr_tag* lpNext;
    DWORD_PTR reserved;
    DWORD dwOffset;
    DWORD_PTR dwReserved[8];
} MIDIHDR, *PMIDIHDR, *LPMIDIHDR;

typedef struct tagMIDIINCAPSW {
    WORD wMid;
    WORD wPid;
    MMVERSION vDriverVersion;
    WCHAR szPname[MAXPNAMELEN];
    DWORD dwSupport;
} MIDIINCAPSW, *PMIDIINCAPSW, *LPMIDIINCAPSW;

typedef struct tagMIDIOUTCAPSW {
    WORD wMid;
    WORD wPid;
    MMVERSION vDriverVersion;
    WCHAR szPname[MAXPNAMELEN];
    WORD wTechnology;
    WORD wVoices;
    WORD wNotes;
    WORD wChannelMask;
    DWORD dwSupport;
} MIDIOUTCAPSW, *PMIDIOUTCAPSW, *LPMIDIOUTCAPSW;

// This is a function type, not a pointer; LPMIDICALLBACK is the pointer. dwUser returns the
// dwInstance value given at opening, which is how a callback finds its object.
typedef void(CALLBACK MIDICALLBACK)(HANDLE hdrvr, UINT uMsg, DWORD_PTR dwUser, DWORD_PTR dw1,
                                    DWORD_PTR dw2);
typedef MIDICALLBACK* LPMIDICALLBACK;

UINT WINAPI midiInGetNumDevs(void);
// Device numbers run from 0 to midiInGetNumDevs() - 1. Pass sizeof(MIDIINCAPSW) as cbmic.
MMRESULT WINAPI midiInGetDevCapsW(UINT_PTR uDeviceID, LPMIDIINCAPSW pmic, UINT cbmic);
// dwCallback is a plain integer that holds a function, window, thread or event, depending on the
// kind in fdwOpen, so the two must agree; the compiler cannot check it.
MMRESULT WINAPI midiInOpen(LPHMIDIIN phmi, UINT uDeviceID, DWORD_PTR dwCallback,
                           DWORD_PTR dwInstance, DWORD fdwOpen);
// Fails with MIDIERR_STILLPLAYING while buffers are still queued, hence midiInReset first.
MMRESULT WINAPI midiInClose(HMIDIIN hmi);
MMRESULT WINAPI midiInPrepareHeader(HMIDIIN hmi, LPMIDIHDR pmh, UINT cbmh);
// Call this only once the driver has given the buffer back, and before freeing its memory.
MMRESULT WINAPI midiInUnprepareHeader(HMIDIIN hmi, LPMIDIHDR pmh, UINT cbmh);
MMRESULT WINAPI midiInAddBuffer(HMIDIIN hmi, LPMIDIHDR pmh, UINT cbmh);
MMRESULT WINAPI midiInStart(HMIDIIN hmi);
MMRESULT WINAPI midiInStop(HMIDIIN hmi);
// Hands all queued buffers back marked as done, unlike midiInStop, which leaves the empty ones in
// the queue.
MMRESULT WINAPI midiInReset(HMIDIIN hmi);

UINT WINAPI midiOutGetNumDevs(void);
MMRESULT WINAPI midiOutGetDevCapsW(UINT_PTR uDeviceID, LPMIDIOUTCAPSW pmoc, UINT cbmoc);
MMRESULT WINAPI midiOutOpen(LPHMIDIOUT phmo, UINT uDeviceID, DWORD_PTR dwCallback,
                            DWORD_PTR dwInstance, DWORD fdwOpen);
MMRESULT WINAPI midiOutClose(HMIDIOUT hmo);
MMRESULT WINAPI midiOutPrepareHeader(HMIDIOUT hmo, LPMIDIHDR pmh, UINT cbmh);
MMRESULT WINAPI midiOutUnprepareHeader(HMIDIOUT hmo, LPMIDIHDR pmh, UINT cbmh);
// Packs the message with the status in the lowest byte: 0x00403C90 is status 0x90 (note on, first
// channel), note 0x3C = 60, velocity 0x40 = 64.
MMRESULT WINAPI midiOutShortMsg(HMIDIOUT hmo, DWORD dwMsg);
// The header must be prepared, and its data stays in use after the call returns until MOM_DONE
// reports it.
MMRESULT WINAPI midiOutLongMsg(HMIDIOUT hmo, LPMIDIHDR pmh, UINT cbmh);
MMRESULT WINAPI midiOutReset(HMIDIOUT hmo);

// --- Wave input -----------------------------------------------------------------------

DECLARE_HANDLE(HWAVEIN);
typedef HWAVEIN* LPHWAVEIN;

#define WAVERR_BASE 32
#define WAVERR_BADFORMAT (WAVERR_BASE + 0)
#define WAVERR_STILLPLAYING (WAVERR_BASE + 1)
#define WAVERR_UNPREPARED (WAVERR_BASE + 2)
#define WAVERR_SYNC (WAVERR_BASE + 3)

// A UINT, so widened to the UINT_PTR of waveInGetDevCapsW it stays 0xFFFFFFFF and does not become
// an all-ones 64-bit value.
#define WAVE_MAPPER ((UINT)-1)
// Only asks whether the device accepts the format; no device is opened and no handle is returned.
#define WAVE_FORMAT_QUERY 0x0001
#define WAVE_ALLOWSYNC 0x0002
#define WAVE_MAPPED 0x0004

#define WIM_OPEN 0x3BE
#define WIM_CLOSE 0x3BF
#define WIM_DATA 0x3C0

#define WHDR_DONE 0x00000001
#define WHDR_PREPARED 0x00000002
#define WHDR_BEGINLOOP 0x00000004
#define WHDR_ENDLOOP 0x00000008
// Differs from MHDR_INQUEUE, whose value 4 means WHDR_BEGINLOOP here; the flags of the two header
// types are not interchangeable.
#define WHDR_INQUEUE 0x00000010

// Standard formats of a capabilities record: rate (1: 11.025 kHz, 2: 22.05, 4: 44.1, 48, 96),
// mono or stereo, 8 or 16 bits.
#define WAVE_INVALIDFORMAT 0x00000000
// Each rate takes four bits in the order mono 8, stereo 8, mono 16, stereo 16. Stereo 16 is the
// bit 8 within its group; 44.1 kHz is the third group, so 8 << 8 gives 0x800.
#define WAVE_FORMAT_1M08 0x00000001
#define WAVE_FORMAT_1S08 0x00000002
#define WAVE_FORMAT_1M16 0x00000004
#define WAVE_FORMAT_1S16 0x00000008
#define WAVE_FORMAT_2M08 0x00000010
#define WAVE_FORMAT_2S08 0x00000020
#define WAVE_FORMAT_2M16 0x00000040
#define WAVE_FORMAT_2S16 0x00000080
#define WAVE_FORMAT_4M08 0x00000100
#define WAVE_FORMAT_4S08 0x00000200
#define WAVE_FORMAT_4M16 0x00000400
#define WAVE_FORMAT_4S16 0x00000800
#define WAVE_FORMAT_44M08 WAVE_FORMAT_4M08
#define WAVE_FORMAT_44S08 WAVE_FORMAT_4S08
#define WAVE_FORMAT_44M16 WAVE_FORMAT_4M16
#define WAVE_FORMAT_44S16 WAVE_FORMAT_4S16
#define WAVE_FORMAT_48M08 0x00001000
#define WAVE_FORMAT_48S08 0x00002000
#define WAVE_FORMAT_48M16 0x00004000
#define WAVE_FORMAT_48S16 0x00008000
#define WAVE_FORMAT_96M08 0x00010000
#define WAVE_FORMAT_96S08 0x00020000
#define WAVE_FORMAT_96M16 0x00040000
#define WAVE_FORMAT_96S16 0x00080000

#define WAVE_FORMAT_PCM 1

#pragma pack(push, 1)
// Packing to single bytes makes the size 18; natural alignment would pad it to 20. For 44.1 kHz
// stereo at 16 bits, nBlockAlign is 2 * 16 / 8 = 4 and nAvgBytesPerSec is 44100 * 4 = 176400.
typedef struct tWAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    // Counts extra format bytes that follow the structure, not the structure itself; it is ignored
    // for WAVE_FORMAT_PCM.
    WORD cbSize;
} WAVEFORMATEX, *PWAVEFORMATEX, *LPWAVEFORMATEX;
#pragma pack(pop)
typedef const WAVEFORMATEX* LPCWAVEFORMATEX;

// Follows the same ownership rules as MIDIHDR, but the layout differs, so the size given to the
// wave calls must be sizeof(WAVEHDR).
typedef struct wavehdr_tag {
    LPSTR lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;
    DWORD dwLoops;
    struct wavehdr_tag* lpNext;
    DWORD_PTR reserved;
} WAVEHDR, *PWAVEHDR, *LPWAVEHDR;

typedef struct tagWAVEINCAPSW {
    WORD wMid;
    WORD wPid;
    MMVERSION vDriverVersion;
    WCHAR szPname[MAXPNAMELEN];
    DWORD dwFormats;
    WORD wChannels;
    WORD wReserved1;
} WAVEINCAPSW, *PWAVEINCAPSW, *LPWAVEINCAPSW;

typedef void(CALLBACK WAVECALLBACK)(HANDLE hdrvr, UINT uMsg, DWORD_PTR dwUser, DWORD_PTR dw1,
                                    DWORD_PTR dw2);
typedef WAVECALLBACK* LPWAVECALLBACK;

UINT WINAPI waveInGetNumDevs(void);
MMRESULT WINAPI waveInGetDevCapsW(UINT_PTR uDeviceID, LPWAVEINCAPSW pwic, UINT cbwic);
// With WAVE_FORMAT_QUERY in fdwOpen, phwi may be NULL.
MMRESULT WINAPI waveInOpen(LPHWAVEIN phwi, UINT uDeviceID, LPCWAVEFORMATEX pwfx,
                           DWORD_PTR dwCallback, DWORD_PTR dwInstance, DWORD fdwOpen);
// Fails with WAVERR_STILLPLAYING while buffers are queued; call waveInReset before it.
MMRESULT WINAPI waveInClose(HWAVEIN hwi);
MMRESULT WINAPI waveInPrepareHeader(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh);
MMRESULT WINAPI waveInUnprepareHeader(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh);
MMRESULT WINAPI waveInAddBuffer(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh);
MMRESULT WINAPI waveInStart(HWAVEIN hwi);
// Gives back only the buffer being filled, marked as done with the bytes recorded so far; the
// other queued ones wait for the next waveInStart.
MMRESULT WINAPI waveInStop(HWAVEIN hwi);
MMRESULT WINAPI waveInReset(HWAVEIN hwi);

// Milliseconds of the stand-in clock, as GetTickCount.
DWORD WINAPI timeGetTime(void);
