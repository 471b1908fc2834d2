#include "app_main.h"

#include "alist_doc.h"
#include "app_events.h"
#include "app_windows.h"
#include "link_glue.h"
#include "user_settings.h"

#include "blk_registry.h"
#include "lang_strings.h"
#include "link_manager.h"
#include "mem.h"
#include "os_language.h"
#include "os_system.h"
#include "queues.h"
#include "ruk_file.h"
#include "wave_services.h"
#include "zan_array.h"

#include <gdiplus.h>

#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

HANDLE instanceMutex = nullptr;
WCHAR pendingPatchPath[kPathUnits];
int pendingPatchFlag = 0;
WCHAR pendingActionListPath[kPathUnits];
int pendingActionListFlag = 0;

namespace {

CosEventConsumerWin32* appEventConsumer = nullptr;
// The settings saver of the program that runs (the editor's until one starts).
void (*programSaveSettings)() = userSettingsSave;

// GDI+ lives from before the entry until process exit.
ULONG_PTR gdiplusToken = 0;
void gdiplusStop() { Gdiplus::GdiplusShutdown(gdiplusToken); }
struct GdiplusSession {
    GdiplusSession() {
        Gdiplus::GdiplusStartupInput input;
        if (Gdiplus::GdiplusStartup(&gdiplusToken, &input, nullptr) == Gdiplus::Ok)
            atexit(gdiplusStop);
    }
} gdiplusSession;

// The split buffers are process-wide, used by one caller at a time.
WCHAR splitDrive[kPathUnits];
WCHAR splitDir[kPathUnits];
WCHAR splitName[kPathUnits];
WCHAR splitExt[kPathUnits];

void releaseInstanceMutex() {
    if (!instanceMutex) return;
    ReleaseMutex(instanceMutex);
    CloseHandle(instanceMutex);
    instanceMutex = nullptr;
}

// Start-up cannot go on: say why, give back what was taken and end.
[[noreturn]] void appAbortStart(const char* message) {
    fputs(message, stderr);
    appReleaseQueues();
    releaseInstanceMutex();
    exit(1);
}

// The running editor's synthesizer window (its title may name a patch after a dash), else
// its title window.
HWND findRunningEditor() {
    static const WCHAR kTitle[] = TEXT("ORVA SYNTHESIZER TIMBRELUX");
    const size_t n = wcslen(kTitle);
    if (HWND synth = FindWindowW(kOsWindowClassNames[1], nullptr)) {
        WCHAR text[128 + 64];
        const int got = GetWindowTextW(synth, text, (int)(sizeof text / sizeof text[0]));
        if (got >= (int)n && wcsncmp(text, kTitle, n) == 0 && (text[n] == 0 || text[n] == ' '))
            return synth;
    }
    return FindWindowW(kOsWindowClassNames[0], kTitle);
}

// A second start shows the editor that runs instead of a second one.
void bringRunningEditorForward() {
    HWND other = findRunningEditor();
    if (!other) return;
    ShowWindow(other, IsIconic(other) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(other);
}

void bulkTransferEnded() {
    appFlags &= ~(kAppTransferFinished | kAppBulkTransfer);
    if (appSystem) appSystem->flushEvents();
    synthWindowSetTracking();
}

}  // namespace

void appSetBaseFolder() {
    WCHAR path[kPathUnits];
    DWORD n = GetModuleFileNameW(nullptr, path, kPathUnits);
    if (n == 0 || n >= (DWORD)kPathUnits) path[0] = 0;
    rukPathSplit(splitDrive, splitDir, splitName, splitExt, path);
    swprintf(baseFolder, kPathUnits, TEXT("%ls%ls"), splitDrive, splitDir);
}

int appCreateQueues() {
    rukFileNodes = {nullptr, nullptr};
    commandQueue = (WemQue*)memCalloc(sizeof(WemQue), "WemQue");
    outgoingParamQueue = (midiQ*)memCalloc(sizeof(midiQ), "midiQ");
    incomingParamQueue = (midiQ*)memCalloc(sizeof(midiQ), "midiQ");
    waveCommandQueue = (WemQue*)memCalloc(sizeof(WemQue), "WemQue");
    appHostBigEndian = 0;
    appFlags = kAppViewOptions;
    if (!commandQueue || !outgoingParamQueue || !incomingParamQueue || !waveCommandQueue) return -1;
    return 0;
}

void appReleaseQueues() {
    for (void** q : {(void**)&commandQueue, (void**)&outgoingParamQueue,
                     (void**)&incomingParamQueue, (void**)&waveCommandQueue}) {
        if (*q) memFree(*q);
        *q = nullptr;
    }
    while (rukFileNodes.head) rukNodeFree((rukNode*)rukFileNodes.head, &rukFileNodes);
    appStringTable = nullptr;
    appStringCount = 0;
    packResolved = 0;
    delete appLinkManager;
    appLinkManager = nullptr;
}

namespace {

void sayTableRefused(LPCWSTR name, const char* why) {
    char shown[64 * 3 + 1];
    int n = 0;
    rukWideToUtf8(name, shown, &n);
    fprintf(stderr, "language table %s refused: %s\n", shown, why);
}

// Opens the language table of `code` as a file node; a table that does not
// open or is damaged leaves no node behind, so that the table that does load
// is always the second node.
bool openStringTable(LPCWSTR code) {
    WCHAR name[64];
    if (swprintf(name, 64, TEXT("language/STRING_TABLE_%ls.zar"), code) < 0) return false;
    rukNode* node = rukNodeOpenFile(TEXT("rb"), name);
    if (!node) {
        sayTableRefused(name, "missing");
        return false;
    }
    rukFile* f = rukNodeFile(node);
    int count = 0;
    const uint8_t* records = zanOpenStringTable(f->data, f->size, &count);
    if (!records) {
        sayTableRefused(name, "damaged");
        rukNodeFree(node, &rukFileNodes);
        return false;
    }
    appStringTable = records;
    appStringCount = count;
    return true;
}

}  // namespace

int appLoadResources() {
    if (!appLinkManager) appLinkManager = new CLinkManager;
    packResolved = 0;
    appStringTable = nullptr;
    appStringCount = 0;
    rukNode* pack = rukNodeOpenFile(TEXT("rb"), TEXT("resource/pack.bin"));
    if (!pack) return -1;
    // A damaged pack is a missing one: nothing in it can be trusted.
    rukFile* f = rukNodeFile(pack);
    if (!packIsValid(f->data, f->size)) {
        rukNodeFree(pack, &rukFileNodes);
        return -1;
    }
    loadDefaultPatch();
    if (!openStringTable(languageCode())) {
        languageCodeSet(TEXT("en"));
        openStringTable(TEXT("en"));  // without it every string reads "DUMMY"
    }
    return 0;
}

void appInitSystem() {
    if (!appSystem) {
        CosSystemWin32* system = new CosSystemWin32;
        appSystem = system;
        appSystem->init();
        system->watchSessionEnd(shutdownEditor);
    }
    appSetBaseFolder();
    appEventConsumer = new CosEventConsumerWin32(appOnSystemEvent, nullptr);
    appSystem->addEventConsumer(appEventConsumer);
}

int appParseCommandLine(int argc, char** argv) {
    WCHAR wide[kPathUnits];
    for (int i = 1; i < argc; ++i) {
        if (!argv[i] || argv[i][0] == '-') continue;
        setlocale(LC_ALL, "Japanese");
        size_t n = mbstowcs(wide, argv[i], kPathUnits);
        if (n == (size_t)-1 || n >= (size_t)kPathUnits) continue;  // bad encoding or too long
        if (rukPathSplit(splitDrive, splitDir, splitName, splitExt, wide) != 0) continue;
        if (splitExt[0] != '.') continue;
        if (wcsncmp(splitExt + 1, TEXT("k3e"), 3) == 0) {
            wcscpy(pendingPatchPath, wide);
            pendingPatchFlag = 1;
        } else if (wcsncmp(splitExt + 1, TEXT("k3a"), 3) == 0) {
            wcscpy(pendingActionListPath, wide);
            pendingActionListFlag = 1;
        }
    }
    return 0;
}

uint64_t appGetTicks() { return appSystem ? appSystem->getTime() : (uint64_t)GetTickCount(); }

void appMainLoopPass() {
    synthWindowLoop();
    alistWindowLoop();
    waveWindowLoop();
    systemWindowLoop();
    titleWindowLoop();
    naviWindowLoop();
    settingWindowLoop();
    appLoadQueuedActionList();
    loadingWindowLoop();

    if (appFlags & kAppTransferFinished) {
        bulkTransferEnded();
    } else if ((appFlags & kAppBulkTransfer) &&
               appGetTicks() >= transferStartMs + kTransferTimeoutMs) {
        transferTimedOut = 1;
        bulkTransferEnded();
    }
}

void runMainLoop() {
    for (;;) appMainLoopPass();
}

void shutdownEditor() {
    programSaveSettings();
    waveWindowDestroy();
    alistWindowClose();
    synthWindowClose();
    titleWindowClose();
    naviWindowClose();
    settingWindowClose();
    loadingWindowClose();
    systemWindowClose();
    alistContextReset();  // the current action list, which the action-list window made
    blkRegClear();
    releaseDevices();
    delete appEventConsumer;
    appEventConsumer = nullptr;
    if (appSystem) {
        appSystem->term();
        delete appSystem;
        appSystem = nullptr;
    }
    appReleaseQueues();
    memReport();
    releaseInstanceMutex();
    exit(0);
}

int appMainWith(const AppProgram& program, int argc, char** argv) {
    memLockCreate();
    instanceMutex = CreateMutexW(nullptr, TRUE, program.mutexName);
    if (!instanceMutex) {
        memLockDelete();
        return 0;
    }
    if (WaitForSingleObject(instanceMutex, 0) == WAIT_TIMEOUT) {
        if (program.secondInstance) program.secondInstance();
        releaseInstanceMutex();
        memLockDelete();
        return 0;
    }
    if (appCreateQueues() != 0) appAbortStart("editor: not enough memory for the queues.\n");
    appSetBaseFolder();
    if (appLoadResources() == -1)
        appAbortStart(
            "editor: the resource pack \"resource/pack.bin\" is missing or damaged; "
            "reinstall the editor.\n");
    appInitSystem();
    userSettingsLoad();
    if (program.saveSettings) programSaveSettings = program.saveSettings;
    program.openFirstWindow();
    if (program.takesFiles) appParseCommandLine(argc, argv);
    runMainLoop();
}

int appMain(int argc, char** argv) {
    static const AppProgram kEditor = {TEXT("ORVA"), titleWindowOpen, bringRunningEditorForward, 1,
                                       userSettingsSave};
    return appMainWith(kEditor, argc, argv);
}
