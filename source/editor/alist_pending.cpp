#include "alist_pending.h"

#include "mem.h"

sAlist* alistCurrentDoc = nullptr;

sAlist* alistNew() {
    sAlist* doc = (sAlist*)memCalloc(sizeof(sAlist), "sAlist");
    if (doc) wcscpy(doc->fileName, TEXT("Untitle"));
    return doc;
}

void alistSetCurrent(sAlist* doc) {
    if (!doc) return;
    if (alistCurrentDoc && alistCurrentDoc != doc) memFree(alistCurrentDoc);
    alistCurrentDoc = doc;
}

int alistWriteFile(sAlist*, rukFile*) { return 0; }
int alistWriteText(rukFile*, sAlist*) { return 0; }
void alistRefresh() {}
void naviRefresh() {}
void appNotifyActionListFile() {}
void appQueueActionListLoad(LPCWSTR) {}
