// Runs the model-1127 settings panel against simulated units on the kernel stand-in,
// with the user's actions given on the command line, and prints what the driver holds
// afterwards. Set KZ_WIN32_PNG_DIR to see the dialog.
// Usage: paneldemo [units 0-4] [action...]
//   actions: slide:N (buffer level 0-8), smaller, lite, apply, ok, cancel, wait:MS, stream
#include <afxwin.h>
#include <mfc_sim.h>
#include <win32_sim.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "asio_test_rig.h"
#include "resource.h"
#include "settings.h"

namespace {

bool parseAction(const std::string& a, std::vector<Win32SimDialogStep>* steps) {
    using Step = Win32SimDialogStep;
    auto number = [&](size_t from) { return atoi(a.c_str() + from); };
    if (a.rfind("slide:", 0) == 0) {
        steps->push_back({Step::Slide, IDC_SLD_BUFFER, number(6), u""});
    } else if (a.rfind("wait:", 0) == 0) {
        steps->push_back({Step::Wait, 0, number(5), u""});
    } else if (a == "smaller") {
        steps->push_back({Step::Click, IDC_CHK_ASIO_SMALLER, 0, u""});
    } else if (a == "lite") {
        steps->push_back({Step::Click, IDC_CHK_MIDI_LITE, 0, u""});
    } else if (a == "apply") {
        steps->push_back({Step::Click, IDC_BTN_APPLY, 0, u""});
    } else if (a == "ok") {
        steps->push_back({Step::Click, IDOK, 0, u""});
    } else if (a == "cancel") {
        steps->push_back({Step::Click, IDCANCEL, 0, u""});
    } else if (a == "stream") {
        // An ASIO client streams from here on: the format part waits for it to stop.
        Step s{Step::Call, 0, 0, u""};
        s.call = [] { settingsStreamStarted(); };
        steps->push_back(s);
    } else {
        return false;
    }
    return true;
}

std::string utf8(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void printSettings(const char* what, const DeviceFormatState& s) {
    printf("%s: level %lu, smaller ASIO buffer %lu, MIDI light load %lu, adjustments %ld/%ld\n",
           what, static_cast<unsigned long>(s.BufSize2), static_cast<unsigned long>(s.AsioSmaller),
           static_cast<unsigned long>(s.MidiInLite), static_cast<long>(s.inAdjust),
           static_cast<long>(s.outAdjust));
}

}  // namespace

int main(int argc, char** argv) {
    const int units = argc > 1 ? atoi(argv[1]) : 1;
    if (units < 0 || units > 4) {
        fprintf(stderr,
                "usage: paneldemo [units 0-4] "
                "[slide:N|smaller|lite|apply|ok|cancel|wait:MS|stream...]\n");
        return 2;
    }
    std::vector<Win32SimDialogStep> steps;
    for (int i = 2; i < argc; ++i)
        if (!parseAction(argv[i], &steps)) {
            fprintf(stderr, "paneldemo: unknown action \"%s\"\n", argv[i]);
            return 2;
        }

    AsioRig rig;
    for (int i = 0; i < units; ++i) rig.plug(false, 48000);
    printSettings("driver before", gSettings.current);
    // Message boxes are answered with OK and printed.
    for (int i = 0; i < 4; ++i) win32SimScriptMessageBox(IDOK);
    // Without units the panel shows only its no-device dialog, which the user closes.
    if (!units && steps.empty()) steps.push_back({Win32SimDialogStep::Click, IDOK, 0, u""});
    win32SimScriptDialog(units ? IDD_DRVPROP_DIALOG : IDD_DRVPROP_NODEV, steps);
    mfcSimSetCommandLine({u"Kxdp1127.exe", u"DrvConfig", u"0"});
    AfxWinMain(GetModuleHandleW(nullptr), nullptr, const_cast<LPTSTR>(u""), SW_SHOW);

    const Win32SimDialogState shown = units ? win32SimDialogClosed() : win32SimDialogOpened();
    for (int id : {IDC_TXT_ASIO_SIZE, IDC_BAR_REALTIME, IDC_BAR_STABILITY, IDC_TXT_NODEV}) {
        const Win32SimDialogControl* c = shown.control(id);
        if (c) printf("  %s\n", utf8(c->text).c_str());
    }
    const Win32SimMessageBox box = win32SimLastMessageBox();
    if (!box.text.empty()) printf("message: %s\n", utf8(box.text).c_str());
    printSettings("driver current", gSettings.current);
    printSettings("driver pending", gSettings.pending);
    return 0;
}
