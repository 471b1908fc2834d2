// PlaySoundW: checks that the file is a WAVE file and records the call; no audio is
// heard on the headless desktop.
#include "win32_path.h"

#include <win32_sim.h>

#include <stdio.h>
#include <string.h>

#include <mutex>

namespace {

struct Sounds {
    std::mutex lock;
    std::vector<Win32SimSoundCall> calls;
    std::u16string playing;
    bool looping = false;
};

Sounds& sounds() {
    static Sounds* s = new Sounds;
    return *s;
}

bool isWave(LPCWSTR path) {
    const std::string host = win32PathToHost(path);
    FILE* f = host.empty() ? nullptr : fopen(host.c_str(), "rb");
    if (!f) return false;
    char header[12];
    const bool ok = fread(header, 1, 12, f) == 12 && memcmp(header, "RIFF", 4) == 0 &&
                    memcmp(header + 8, "WAVE", 4) == 0;
    fclose(f);
    return ok;
}

}  // namespace

extern "C" BOOL WINAPI PlaySoundW(LPCWSTR sound, HMODULE, DWORD flags) {
    Sounds& s = sounds();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!sound) {
        s.calls.push_back({u"", flags, false});
        s.playing.clear();
        s.looping = false;
        return TRUE;
    }
    // Only files are carried: resources and memory images play nothing.
    const bool played = (flags & SND_FILENAME) && !(flags & SND_MEMORY) && isWave(sound);
    s.calls.push_back({sound, flags, played});
    if (!played) return FALSE;
    s.playing = sound;
    s.looping = (flags & SND_LOOP) != 0;
    return TRUE;
}

std::vector<Win32SimSoundCall> win32SimSoundCalls() {
    Sounds& s = sounds();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.calls;
}

// A sound that does not loop has ended by the time anyone asks.
std::u16string win32SimSoundPlaying() {
    Sounds& s = sounds();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.looping ? s.playing : u"";
}
