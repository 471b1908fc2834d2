// The "user" settings reader on arbitrary bytes.
#include "user_settings.h"

#include <stddef.h>
#include <stdint.h>

#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 200000) return 0;
    if (userSettingsRead(data, (uint32_t)size) == 1) {
        // Every text must come back terminated within its field.
        for (const WCHAR* t :
             {userSettings.midiInName, userSettings.midiOutName, userSettings.audioInName})
            if (wcslen(t) > (size_t)kUserNameUnits) __builtin_trap();
        if (wcslen(userSettings.lastFolder) >= (size_t)kPathUnits) __builtin_trap();
        if (userSettings.audioDriverKind < -1 || userSettings.audioDriverKind > 1) __builtin_trap();
    }
    return 0;
}
