#include "alist_pending.h"

#include "alist_recorder.h"

void alistSetCurrent(sAlist* doc) {
    if (!doc) return;
    alistRecStop();  // the recorder must not write into the document being freed
    if (alistCtx.current && alistCtx.current != doc) alistFree(alistCtx.current);
    alistCtx.current = doc;
}

void alistRefresh() {}
int alistReplay(int, sAlist* doc, AlistI* target, int, int) {
    if (!doc) return -1;
    doc->current = target;
    return target ? 0 : 1;
}
void alistInvalidateAll() {}
void appEnableSynthMenuGroupA(int) {}
