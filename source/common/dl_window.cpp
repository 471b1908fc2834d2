// The window's drawing-context operations of the display-list build: a window of context
// type 3 records into its own display list, which presenting renders.
#include "dl_context.h"
#include "os_window.h"

// Presenting ends the frame's recording through osGDIEnd. The type kContextNone has nothing to
// present and still reports success, so 1 does not prove that a picture was shown.
int CosWinWin32::swapBuffers() {
    if (contextType == kContextDisplayList) {
        osGDIEnd();
        return 1;
    }
    return 1;
}

int CosWinWin32::makeCurrent() {
    if (contextType == kContextDisplayList) {
        dlMakeCurrent(context);
        return 1;
    }
    return 1;
}

int CosWinWin32::createContext(int type) {
    switch (type) {
    case kContextNone: return 1;
    case kContextDisplayList:
        // A context already held is kept, so a repeated call succeeds without making a second one.
        // The switch goes by the argument, while deleteContext goes by contextType.
        if (!context) context = osGDICreateContext(dc, this);
        return context ? 1 : 0;
    default: return 0;
    }
}

int CosWinWin32::deleteContext() {
    switch (contextType) {
    case kContextNone: return 1;
    case kContextDisplayList:
        if (!context) return 0;
        osGDIDestroyContext(context);
        context = nullptr;
        return 1;
    default: return 0;
    }
}

int osWindowPicture(CosWinWin32* window, const BITMAPINFO** info, const uint32_t** bits) {
    const DlContext* c = window ? window->context : nullptr;
    // On 0 neither output is written, so callers must test the result before using them. On
    // success info points into the context itself, so neither pointer may be kept past
    // deleteContext.
    if (!c || !c->backBits) return 0;
    *info = &c->backInfo;
    *bits = c->backBits;
    return 1;
}
