#include "alist_pending.h"

void alistSetCurrent(sAlist* doc) {
    if (!doc) return;
    if (alistCtx.current && alistCtx.current != doc) alistFree(alistCtx.current);
    alistCtx.current = doc;
}

int alistWriteText(rukFile*, sAlist*) { return 0; }
void alistRefresh() {}
void naviRefresh() {}
void appNotifyActionListFile() {}
void appQueueActionListLoad(LPCWSTR) {}
