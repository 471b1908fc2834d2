// The wave viewer's window: start-up with the choice of the audio input, the window loop
// with the menu's events, the wave commands, and the close.
#include "wave_screen.h"
#include "wave_services.h"

#include "app_dispatch.h"
#include "app_main.h"
#include "app_windows.h"
#include "link_glue.h"
#include "user_settings.h"

#include "lang_strings.h"
#include "mem.h"
#include "os_system.h"
#include "os_window.h"
#include "wem_widget.h"

#include <stdio.h>
#include <string.h>

// Starts out all null, and waveWindowDestroy returns it to that state. Functions here test win,
// queue or screen to tell whether the viewer exists.
WaveContext waveCtx = {};

namespace {

const WCHAR kWaveTitle[] = TEXT("ORVA WAVE VIEWER");
const int kWaveMenu = 2;
const int kWaveMaxClient = 4096;
const int kStringAbout1 = 46, kStringAbout2 = 47, kStringCaption = 5;
const int kDialogBelowMenu = 38;

bool containsModel(LPCWSTR name) {
    static const WCHAR kModel[] = TEXT("KZ-03");
    const size_t n = wcslen(kModel);
    // Tries a match at each position, so the model may stand anywhere in the name: "KZ-03 Audio"
    // matches at once, "Line In" never does. The comparison stops at the terminator, so a short
    // tail is not read past its end.
    for (LPCWSTR p = name; *p; ++p)
        if (wcsncmp(p, kModel, n) == 0) return true;
    return false;
}

void present() {
    sWin* w = waveCtx.win;
    if (!w) return;
    w->window->swapBuffers();
    w->paintPending = 0;
}

void storeRect() {
    const sWin* w = waveCtx.win;
    CosRect outer;
    // When the rectangle cannot be read, the settings keep the last one stored and the placement
    // flag stays as it was.
    if (!w->window->getWindowRect(&outer)) return;
    userSettings.waveRect[0] = outer.left;
    userSettings.waveRect[1] = outer.top;
    userSettings.waveRect[2] = outer.left + outer.width();
    userSettings.waveRect[3] = outer.top + outer.height();
    userSettings.waveDefaultPlacement = 0;
}

// The saved rectangle when it is one a window can have, else centred on the screen.
void placement(int screenW, int screenH, int* x, int* y, int* w, int* h) {
    const int* r = userSettings.waveRect;
    const int rw = r[2] - r[0], rh = r[3] - r[1];
    // The sides must lie between half the normal size, 272 by 217, and 4096. A saved {500, 400,
    // 100, 100} gives a width of -400 and falls through to the centred case.
    if (!userSettings.waveDefaultPlacement && rw >= kWaveWidth / 2 && rh >= kWaveHeight / 2 &&
        rw <= kWaveMaxClient && rh <= kWaveMaxClient) {
        *x = r[0];
        *y = r[1];
        *w = rw;
        *h = rh;
        return;
    }
    *w = kWaveWidth;
    *h = kWaveHeight;
    *x = (screenW - kWaveWidth) / 2;
    *y = (screenH - kWaveHeight) / 2;
}

// The window's events go to the wave window's own queue.
void toOwnQueue(sWin* record, uint32_t, uint16_t id, uint16_t arg, uint16_t ch) {
    // Events that come before waveStartup has made the queue are dropped.
    if (record == waveCtx.win && waveCtx.queue) evQuePush(waveCtx.queue, id, arg, (uint8_t)ch);
}

void openWindow() {
    if (waveCtx.win || !appSystem) return;
    int screenW = 0, screenH = 0;
    appSystem->getScreenSize(&screenW, &screenH);
    int x, y, w, h;
    placement(screenW, screenH, &x, &y, &w, &h);
    sWin* win = appCreateWindow(kWaveTitle, h, x, y, w, kWaveWidth, kWaveHeight, kWaveMaxClient,
                                kWaveMaxClient, kContextOpenGL, kWaveMenu, kOsWaveWindowClass, 0);
    if (!win) return;
    // True when placement took the saved rectangle. For example, with a saved width of 560 and a
    // frame of 16, the window first comes out 576 wide; the client is then set to 544, which makes
    // the outer width 560 again.
    if (!userSettings.waveDefaultPlacement && w == userSettings.waveRect[2] - x) {
        // The saved rectangle is the outer one, the window is made by its client size:
        // take the frame off again, so that every start keeps the same size.
        CosRect outer;
        win->window->getWindowRect(&outer);
        win->window->setClientSize(w - (outer.width() - w), h - (outer.height() - h));
        win->window->moveTo(x, y);
    }
    // The window's action prints what it shows.
    CosWinWin32* os = static_cast<CosWinWin32*>(win->window);
    if (!os->bitmapPrinter) os->bitmapPrinter = new CosPrinterWin32(os->hwnd);
    win->sink = toOwnQueue;
    waveCtx.win = win;
    appSystem->setCurrentWindow(win->window);
    present();
}

void openScreen() {
    sWin* w = waveCtx.win;
    if (waveCtx.screen || !w) return;
    CwemUIWave* s = new CwemUIWave();
    waveCtx.screen = s;
    w->window->makeCurrent();
    // The size is set before open, which copies it into the input record that both parts are built
    // with. If open fails, the screen stays attached but unbuilt, and its onEvent and draw return
    // at once.
    s->width = w->clientW;
    s->height = w->clientH;
    s->open();
    s->onEvent(kWinEvPaint, 1, 0);
    s->draw();
    present();
}

// Starts capture on the current input unless it runs.
void startInput() {
    // captureRunning is set only when start succeeds, so a failed start is tried again by the next
    // capture command.
    if (!captureRunning && currentAudioIn && currentAudioIn->start()) captureRunning = 1;
}

void emptyInputQueue() {
    if (tavSystem && tavSystem->waveMgr) tavWaveQueueClear(tavSystem->waveMgr);
}

// A new capture: the old ring and queued blocks go, the input runs, a new ring is made.
void captureOn() {
    // The order matters. Old blocks are dropped so that they cannot enter the new ring, and the
    // ring comes after the input because it is sized from the current input's rate. The capture
    // flag, which lets onEvent clear the ring ahead, is set last.
    CwemUIWave* s = waveCtx.screen;
    waveRingFree(s);
    emptyInputQueue();
    startInput();
    waveRingAlloc();
    if (!s) return;
    s->capture = 1;
    if (s->graph) s->graph->reset();
}

void captureOff() {
    // The ring is kept, so what was captured before the stop is still there to be shown.
    if (waveCtx.screen) waveCtx.screen->capture = 0;
    stopAudioCapture();
}

// The chosen input opened: Run, its name saved, and the capture it asks for started.
void inputOpened(LPCWSTR name, int kind) {
    waveSetInputName(name);
    userSetAudioInName(name);
    userSettings.audioDriverKind = kind;
    // This only queues the capture command; the drain on the next line starts capture before the
    // function returns.
    waveSetRun(waveCtx.screen, 1);
    waveOnCommand();
}

void onCommand(const WemQueCmd& c, void*) {
    switch (c.id) {
    case kWaveCmdCapture:
        if (c.a == 1)
            captureOn();
        else if (c.a == 0)
            captureOff();
        break;
    case kWaveCmdInput: appAudioSettingDialog(waveCtx.win); break;
    // Only a request is noted here. waveWindowLoop prints once its events are handled.
    case kWaveCmdWindowAction: waveCtx.actionRequest = 1; break;
    case kWaveCmdHelp: appOpenHelpDocumentAbs(); break;
    case kWaveCmdClose: waveViewerClose(); break;
    default: break;
    }
}

void aboutBox(int text) {
    WCHAR body[kStringUnits], caption[kStringUnits];
    getStringCopy(text, body, kStringUnits);
    getStringCopy(kStringCaption, caption, kStringUnits);
    waveCtx.win->window->messageBox(caption, body, 0);
}

// What the window does itself with an event before the screen sees it.
void ownEvent(uint16_t id) {
    CwemUIWave* s = waveCtx.screen;
    switch (id) {
    case kWinEvResize:
        if (s) {
            // The screen gets the new size before its onEvent runs in the same turn, which copies
            // it into the input record.
            s->width = waveCtx.win->clientW;
            s->height = waveCtx.win->clientH;
        }
        storeRect();
        break;
    case kWinEvMove: storeRect(); break;
    case kWaveEvSetInput:
        // captureOn runs here directly, and waveSetRun then queues a capture command that runs it
        // again at the end of the same turn. The ring is therefore made twice and the second one
        // stays.
        captureOn();
        waveSetRun(s, 1);
        break;
    case kWaveEvHelpDoc: fputs("wave: help document\n", stderr); break;
    case kWaveEvAbout1: aboutBox(kStringAbout1); break;
    case kWaveEvAbout2: aboutBox(kStringAbout2); break;
    case kWaveEvWindowAction: waveCtx.actionRequest = 1; break;
    default: break;
    }
}

// Another program may register the class too: the viewer's window also carries its title.
HWND findWaveViewer() { return FindWindowW(kOsWindowClassNames[kOsWaveWindowClass], kWaveTitle); }

}  // namespace

int waveStartup() {
    // The screen needs the window's size and drawing context, and waveChooseInput needs both the
    // device system and a screen to hold the ring. Parts that already exist are kept.
    openWindow();
    if (!waveCtx.queue) waveCtx.queue = (EvQue*)memCalloc(sizeof(EvQue), "EvQue");
    openScreen();
    tavSystemCreate();
    waveChooseInput();
    return 0;
}

int waveChooseInput() {
    if (!tavSystem || !tavSystem->waveMgr) return -1;
    std::vector<CtavWDeviceI*>* lists = tavSystem->waveMgr->devices;
    WCHAR name[kWaveNameUnits];
    if (!userSettings.audioInName[0]) {
        for (int i = 0; i < (int)lists[kWaveKindMME].size(); ++i) {
            if (waveDeviceName(kWaveKindMME, i, name) != 0 || !containsModel(name)) continue;
            // A device that matches but cannot be selected ends the search; later matches are not
            // tried.
            if (selectAudioDevice(i, kWaveKindMME) != 0) return -1;
            inputOpened(currentAudioInName, kWaveKindMME);
            return kWaveKindMME;
        }
        return -1;
    }
    const int saved = userSettings.audioDriverKind;
    // A saved kind of 0 or 1 searches that list alone. Any other value, such as 2, searches the
    // MME list and then the ASIO list.
    const int kinds[2] = {saved == kWaveKindASIO ? kWaveKindASIO : kWaveKindMME, kWaveKindASIO};
    const int kindCount = saved == kWaveKindMME || saved == kWaveKindASIO ? 1 : 2;
    WCHAR wanted[kUserNameUnits + 1];
    memcpy(wanted, userSettings.audioInName, sizeof wanted);
    // The copy is ended by force, so a name that fills its whole field can still be compared.
    wanted[kUserNameUnits] = 0;
    for (int k = 0; k < kindCount; ++k) {
        const int kind = kinds[k];
        for (int i = 0; i < (int)lists[kind].size(); ++i) {
            if (waveDeviceName(kind, i, name) != 0 || wcscmp(name, wanted) != 0) continue;
            if (selectAudioDevice(i, kind) != 0) return -1;
            inputOpened(wanted, kind);
            return kind;
        }
    }
    return -1;
}

void waveWindowLoop() {
    WaveContext& c = waveCtx;
    uint16_t id = 0;
    while (c.win) {
        c.win->window->makeCurrent();
        // The system is asked for new events only when the queue is empty, so events already
        // waiting are handled first and in order.
        if ((!c.queue || c.queue->count == 0) && appSystem) {
            appSystem->pumpMessages(0);
            appSystem->dispatchEvents();
        }
        uint16_t arg = 0;
        uint8_t ch = 0;
        id = c.queue ? evQuePop(c.queue, &arg, &ch) : 0;
        if (id == kWinEvClose || id == kWaveEvEnd) shutdownEditor();
        ownEvent(id);
        if (CwemUIWave* s = c.screen) {
            // The position is saved before onEvent overwrites it, so the widgets can tell how far
            // the pointer moved in this turn.
            s->input.prevX = s->input.x;
            s->input.prevY = s->input.y;
            s->onEvent(id, arg, ch);
            s->draw();
            if (s->drawPending) present();
        }
        // Commands run after the screen has seen the event, so a button released in this turn
        // takes effect in this turn.
        waveOnCommand();
        // Id 0 still goes through a whole turn before the loop ends, which gives the screen its
        // clock work and its draw.
        if (id == 0) break;
    }
    if (c.win && c.actionRequest) {
        c.actionRequest = 0;
        c.win->window->printWindow();
    }
}

void waveOnCommand() {
    if (waveCommandQueue) wemQueDrain(waveCommandQueue, onCommand, nullptr);
}

void waveWindowDestroy() {
    // The input is stopped and closed before the screen goes, because the screen owns the ring
    // that captured blocks are copied into.
    clearWaveQueue();
    stopAudioCapture();
    closeAudioDevice();
    WaveContext& c = waveCtx;
    if (c.screen) {
        c.screen->close();
        delete c.screen;
    }
    if (c.queue) memFree(c.queue);
    appDestroyWindow(c.win);
    c = {};
}

int waveViewerIsOpen() { return findWaveViewer() ? 1 : 0; }

BOOL waveViewerClose() {
    HWND wave = findWaveViewer();
    if (!wave) return FALSE;
    // The message is only posted: the window sees it when messages are next pumped, and the call
    // returns before anything has closed.
    return PostMessageW(wave, WM_CLOSE, 0, 0);
}

void waveSetRun(CwemUIWave* s, int run) {
    if (!s) return;
    s->run = run ? 1 : 0;
    if (s->panel)
        if (CwemUIObjBase* b = s->panel->widget(kWaveWidgetRun)) {
            b->writeCell(s->run);
            b->setValue(s->run);
            b->refresh();
            s->panel->flags |= kFrameRedraw;
        }
    if (!s->run && s->graph) s->graph->setTiming(0);
    // Queued even when the state has not changed, so a second Run drops the old ring and begins a
    // new one.
    if (waveCommandQueue) wemQuePush(waveCommandQueue, kWaveCmdCapture, s->run, 0);
}

void waveSetStop() { waveSetRun(waveCtx.screen, 0); }

void waveQuePush(int id) {
    if (id == 0 || !waveCommandQueue) return;
    // The first argument is 1 for each id, so capture off cannot be sent this way; waveSetRun
    // pushes that command itself.
    wemQuePush(waveCommandQueue, id, 1, 0);
}

int waveCaptureReset() {
    if (!waveCtx.screen) return -1;
    waveRingFree(waveCtx.screen);
    return 0;
}

LPCWSTR waveSetInputName(LPCWSTR name) {
    int i = 0;
    // Keep to the name field: a longer name is cut and still terminated.
    while (i < kWaveInputNameUnits - 1 && name[i]) {
        waveCtx.inputName[i] = name[i];
        ++i;
    }
    waveCtx.inputName[i] = 0;
    while (name[i]) ++i;
    if (waveCtx.screen && waveCtx.screen->panel) waveCtx.screen->panel->flags |= kFrameRedraw;
    // The count runs on past a cut name, so the result is right for long names too. "KZ-03 In" has
    // 8 units and gives name + 9, where the next string of a list begins.
    return name + i + 1;
}

int waveDialogPos(int* left, int* top) {
    const sWin* w = waveCtx.win;
    if (!w) return -1;
    CosRect outer;
    int frame = 0, caption = 0, menu = 0;
    w->window->getWindowRect(&outer);
    w->window->getFrameWidth(&frame);
    w->window->getCaptionHeight(&caption);
    w->window->getMenuHeight(&menu);
    *left = outer.left - frame;
    *top = outer.top + caption + menu + kDialogBelowMenu;
    return 0;
}

int waveDeviceName(int list, int index, WCHAR* name) {
    if (!tavSystem || !tavSystem->waveMgr || list < 0 || list > 1) return -1;
    std::vector<CtavWDeviceI*>& devices = tavSystem->waveMgr->devices[list];
    // An empty slot in the list fails like an index out of range, and waveChooseInput passes over
    // it.
    if (index < 0 || index >= (int)devices.size() || !devices[index]) return -1;
    return devices[index]->copyName(name) ? 0 : -1;
}

void waveSetAudioSelection(int value) { waveCtx.audioSelection = value; }

int waveMain(int argc, char** argv) {
    // The viewer saves only its own part of the settings, so the editor's values in the same store
    // are left as they are.
    static const AppProgram kViewer = {TEXT("WAVE"), [] { waveStartup(); }, nullptr, 0,
                                       userSettingsSaveWavePart};
    return appMainWith(kViewer, argc, argv);
}
