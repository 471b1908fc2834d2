/*
 * Turns the events of the OS layer into window events for the sink of the sWin they belong to, and
 * carries out a few of them itself, such as the setting dialogs and the view options.
 * appOnSystemEvent first makes sure that the window still exists and that its record points back
 * to it, then tries the menu table and last the switch over the event kinds. The cursor, key and
 * press handlers update the record before they send, so a receiver reads a state that already
 * includes the event. The consumer returns 1 on every path.
 */
#include "app_events.h"

#include "app_dispatch.h"
#include "app_windows.h"

#include "app_state.h"
#include "os_event.h"
#include "os_language.h"
#include "os_system.h"
#include "os_window.h"
#include "wave_services.h"

#include <stdio.h>

namespace {

// An id is r.id + code - r.first: code 66 lies in the run 65 to 90 and becomes 98. Runs must not
// overlap, because appKeyId takes the first that fits.
constexpr AppKeyRun kKeyRuns[] = {
    {-1, -1, 171},   {0, 0, 223},     {1, 1, 219},     {2, 2, 222},     {13, 13, 220},
    {27, 27, 218},   {32, 32, 221},   {39, 39, 228},   {44, 44, 227},   {45, 45, 230},
    {46, 46, 226},   {47, 47, 232},   {48, 57, 48},    {59, 59, 225},   {61, 61, 234},
    {65, 90, 97},    {91, 91, 235},   {92, 92, 233},   {93, 93, 236},   {96, 96, 229},
    {256, 256, 217}, {257, 257, 216}, {258, 258, 212}, {259, 259, 215}, {260, 260, 213},
    {261, 261, 214}, {262, 262, 172}, {263, 263, 173}, {264, 264, 211}, {267, 267, 137},
    {268, 268, 139}, {269, 269, 140}, {270, 270, 138}, {272, 272, 165}, {273, 273, 166},
    {274, 274, 224}, {275, 275, 167}, {276, 276, 170}, {277, 277, 168}, {278, 278, 169},
    {279, 288, 150}, {289, 289, 199}, {290, 290, 163}, {291, 291, 164}, {292, 292, 162},
    {293, 293, 160}, {294, 294, 161}, {295, 306, 300},
};

// Kind 26 lies in the first run and becomes 1000 + 26 - 21 = 1005, which synthOwnEvent handles by
// number. Moving a run therefore changes the ids the windows listen for.
constexpr AppMenuRun kMenuRuns[] = {
    {21, 34, 1000}, {43, 44, 1022}, {46, 47, 1025}, {49, 50, 1028}, {54, 56, 1033},
};

// The modifier ids and the bits they hold in `modifiers`.
struct ModifierBit {
    uint16_t id;
    uint32_t bits;
};
// Left and right keys share one bit, so `modifiers` tells that a shift is held but not on which
// side.
constexpr ModifierBit kModifierBits[] = {
    {216, kWinModShift}, {217, kWinModShift}, {212, kWinModControl}, {215, kWinModControl},
    {213, kWinModAlt},   {214, kWinModAlt},   {172, kWinModSeventh},
};

// Released on deactivation, in this order, so that no modifier stays held.
constexpr uint16_t kReleasedOnDeactivate[] = {212, 215, 217, 216, 213, 214};

void send(sWin* w, uint16_t id, uint16_t arg, uint16_t ch) {
    if (w->sink) w->sink(w, w->sinkData, id, arg, ch);
}

void openHelpDocument() {
    // Opened by its absolute path under the program folder, whatever the current folder.
    WCHAR path[kPathUnits + 64];
    // The size is given in wide characters, not bytes, as swprintf expects.
    swprintf(path, sizeof path / sizeof path[0],
             TEXT("%lsdocument\\ORVA_SYNTHESIZER_TIMBRELUX_%ls.pdf"), baseFolder, languageCode());
    appSystem->shellOpen(path);
}

// Cursor events are ignored until activation has set `tracking`. The previous position is saved
// before the new one is stored, since the deltas come from the two: from x 100 to 130 gives a
// deltaX of 30.
void onCursor(sWin* w, const int32_t* data) {
    if (!w->tracking || !data) return;
    int x = 0, y = 0;
    w->window->screenToClient(&x, &y, data[0], data[1]);
    w->prevX = w->cursorX;
    w->prevY = w->cursorY;
    w->cursorX = x;
    w->cursorY = y;
    w->deltaX = x - w->prevX;
    w->deltaY = y - w->prevY;
    send(w, kWinEvCursorX, (uint16_t)x, 0);
    send(w, kWinEvCursorY, (uint16_t)y, 0);
}

uint16_t buttonId(int osButton) {
    switch (osButton) {
    case 0: return kWinEvLeft;
    case 1: return kWinEvMiddle;
    case 2: return kWinEvRight;
    default: return 0;
    }
}

uint32_t buttonBit(uint16_t id) {
    return id == kWinEvLeft     ? kWinButtonLeft
           : id == kWinEvMiddle ? kWinButtonMiddle
                                : kWinButtonRight;
}

void onButton(sWin* w, int kind, const int32_t* data) {
    if (!data) return;
    const uint16_t id = buttonId(data[0]);
    if (!id) return;
    // A double click is sent as argument 2 and returns early, so it changes no button bit and also
    // passes during a bulk transfer, unlike presses and releases.
    if (kind == kEvButtonDouble) {
        send(w, id, 2, 0);
        return;
    }
    if (appFlags & kAppBulkTransfer) return;
    if (kind == kEvButtonDown)
        w->buttons |= buttonBit(id);
    else
        w->buttons &= ~buttonBit(id);
    send(w, id, kind == kEvButtonDown ? 1 : 0, 0);
}

void onKey(sWin* w, int kind, const int32_t* data) {
    if (!data) return;
    const uint16_t id = appKeyId(data[0]);
    if (!id) return;
    // The modifier bit is updated before the key is sent, so the sink sees a shift as held in the
    // very event that reports it.
    for (const ModifierBit& m : kModifierBits) {
        if (m.id != id) continue;
        if (kind == kEvKeyDown)
            w->modifiers |= m.bits;
        else
            w->modifiers &= ~m.bits;
    }
    send(w, id, kind == kEvKeyDown ? 1 : 0, (uint16_t)data[1]);
}

// The cursor restarts at 0, 0 on both activation and deactivation. After deactivation a release is
// sent for each modifier key, since the key-up may go to another window.
void onActivation(sWin* w, int kind) {
    w->cursorX = w->cursorY = 0;
    w->tracking = kind == kEvActivate ? 1 : 0;
    if (kind != kEvDeactivate) return;
    for (uint16_t id : kReleasedOnDeactivate) send(w, id, 0, 0);
    w->modifiers = 0;
}

// Reads the window's rectangles; false while the client area is empty (minimised).
bool readGeometry(sWin* w, bool storeClient) {
    // A client area without width or height is reported as failure before anything is stored, so a
    // minimised window keeps its last rectangles and sends no resize or move.
    CosRect client, outer;
    w->window->getClientRect(&client);
    if (client.width() == 0 || client.height() == 0) return false;
    if (storeClient) {
        w->clientX = client.left;
        w->clientY = client.top;
        w->clientW = client.width();
        w->clientH = client.height();
    }
    w->window->getWindowRect(&outer);
    w->frameX = outer.left;
    w->frameY = outer.top;
    w->frameW = outer.width();
    w->frameH = outer.height();
    return true;
}

}  // namespace

uint16_t appKeyId(int osKeyCode) {
    for (const AppKeyRun& r : kKeyRuns)
        if (osKeyCode >= r.first && osKeyCode <= r.last)
            return (uint16_t)(r.id + osKeyCode - r.first);
    return 0;
}

uint16_t appMenuEventId(int kind) {
    for (const AppMenuRun& r : kMenuRuns)
        if (kind >= r.first && kind <= r.last) return (uint16_t)(r.id + kind - r.first);
    return 0;
}

int appOnSystemEvent(const CosEvent* event, void*) {
    if (!event || !appSystem) return 1;
    const int kind = event->getKind();
    CosWinWin32* window = event->getWindow();
    // An event can outlive its window, so the window is looked up in the system's list before its
    // user data is touched.
    if (!window || !appSystem->hasWindow(window) || kind < 1 || kind > 58) return 1;
    sWin* w = (sWin*)window->getUserData();
    // The record must name this very window; otherwise the event is dropped.
    if (!w || w->window != window) return 1;
    const int32_t* data = event->getData();

    if (const uint16_t id = appMenuEventId(kind)) {
        send(w, id, 1, 0);
        return 1;
    }
    switch (kind) {
    case kEvCursor: onCursor(w, data); break;
    case kEvButtonDown:
    case kEvButtonUp:
    case kEvButtonDouble: onButton(w, kind, data); break;
    case kEvWheel:
        if (data) send(w, data[0] > 0 ? kWinEvWheelAway : kWinEvWheelTowards, 1, 0);
        break;
    case kEvKeyDown:
    case kEvKeyUp: onKey(w, kind, data); break;
    case kEvClose: send(w, kWinEvClose, 1, 0); break;
    case kEvActivate:
    case kEvDeactivate: onActivation(w, kind); break;
    case kEvPaint:
        // Paints are merged: further ones are dropped until presentEmpty in app_loops.cpp has
        // swapped the buffers and cleared the mark.
        if (!w->paintPending) {
            w->paintPending = 1;
            send(w, kWinEvPaint, 1, 0);
        }
        break;
    case kEvResize:
        if (readGeometry(w, true)) send(w, kWinEvResize, 1, 0);
        break;
    case kEvMove:
        if (readGeometry(w, false)) send(w, kWinEvMove, 1, 0);
        break;
    case kMenuViewOption1:
    case kMenuViewOption2:
    case kMenuViewOption3:
    case kMenuViewOption4: {
        // One offset serves three sequences, so the menu kinds, the flag bits and the event ids of
        // the options must each stay consecutive.
        const int n = kind - kMenuViewOption1;
        appFlags ^= kAppViewOption1 << n;
        send(w, (uint16_t)(kWinEvViewOption1 + n), 1, 0);
        if (kind == kMenuViewOption4) appRefreshActionList();
        break;
    }
    case kMenuMidiSetting: appMidiSettingDialog(w); break;
    case kEvMidiSettingClosed: appMidiSettingDone(); break;
    case kMenuHelpDocument:
    case kMenuWaveHelpDocument: openHelpDocument(); break;
    case kMenuAudioSetting: appAudioSettingDialog(w); break;
    case kEvAudioSettingClosed: appAudioSettingDone(); break;
    case kMenuCloseWaveViewer:
        if (waveViewerIsOpen()) waveViewerClose();
        break;
    case kEvCommentClosed: appCommentDialogClosed(); break;
    default: break;
    }
    return 1;
}
