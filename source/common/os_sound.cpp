/*
 * Hands a WAVE file to PlaySoundW and keeps the loop flag that stop later checks.
 */
#include "os_sound.h"

int CosSoundWin32::play(LPCWSTR path, int loop) {
    looping = loop;
    PlaySoundW(path, nullptr, SND_FILENAME | SND_ASYNC | (loop ? SND_LOOP : 0));
    return 0;
}

void CosSoundWin32::stop() {
    if (!looping) return;
    PlaySoundW(nullptr, nullptr, 0);
    looping = 0;
}
