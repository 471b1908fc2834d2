// File layer: whole-file reads into tracked memory, the process-wide file-node
// list, the path toolkit and the intrusive two-way list helpers.
#pragma once

#include <windows.h>
#include <stdint.h>
#include <stdio.h>

#include "app_state.h"

// Every linkable element starts with {next, prev}.
struct rukLink {
    rukLink* next;
    rukLink* prev;
};

struct rukList {
    rukLink* head;
    rukLink* tail;
};

// One opened file (tag "file"). Reading modes load the whole file into `data`;
// "w", "wb" and "r+" keep the stream.
struct rukFile {
    LPWSTR path;     // the full path that was opened (tag "fName")
    void* reserved;  // stays zero
    WCHAR mode[8];
    uint8_t* data;  // tag "fAddr"; null for "w" and "wb"
    uint32_t size;
    FILE* stream;
};

enum : uint16_t {
    kRukNodeFile = 0x4946,
    kRukNodeActionList = 0x4C41,
};

struct rukNode {
    rukNode* next;
    rukNode* prev;
    uint16_t kind;
    void* payload;  // rukFile for file nodes, the document for action lists
};

// Every opened file becomes a node of this list; start-up empties it and
// shutdown frees every node. The first node is the resource pack, the second the
// language string table.
extern rukList rukFileNodes;

// The release of an action-list document node's payload; set by the action list.
extern void (*rukActionListRelease)(void* document);

rukFile* rukFileOpen(LPCWSTR base, LPCWSTR mode, LPCWSTR path);
// 0; -1 for a null file; -2 when the file keeps no stream.
int rukFileSeek(rukFile* file, long offset);
rukNode* rukNodeOpenFile(LPCWSTR mode, LPCWSTR path);
void rukNodeCloseFile(rukNode* node);
void rukNodeFree(rukNode* node, rukList* list);
// The node's file, or null.
rukFile* rukNodeFile(const rukNode* node);
// The n-th node of the file-node list (0 first), or null.
rukNode* rukFileNodeAt(int n);

// 0 when the path names an existing file without write permission; -1 otherwise.
int rukFileIsReadOnly(LPCWSTR path);
// 0 when the folder part of the path exists; -1 otherwise or for an empty path.
int rukFolderExists(LPCWSTR path);

// 1 when the text is at most 2048 units and holds none of " ' * / : < > ? \ |
int rukNameIsValid(LPCWSTR text);

// Splits a path into drive ("C:\" with its separator), directory (every folder
// with its separator), name and extension (with its dot); each output holds
// kPathUnits units and may be null. 0 on success; -1 (all parts cleared) for a
// null, empty or over-long path or an invalid component.
int rukPathSplit(LPWSTR drive, LPWSTR dir, LPWSTR name, LPWSTR ext, LPCWSTR path);
// The name output of the last rukPathSplit, or null.
LPWSTR rukLastSplitName();
// Cuts the last split name at the first place where the text occurs in it.
void rukStripExtension(LPCWSTR text);

// UTF-16 to UTF-8; a valid surrogate pair gives one 4-byte sequence, a lone half
// U+FFFD. The buffer must hold 3 bytes per unit and the terminator. *count gets
// the bytes written without the terminator.
void rukWideToUtf8(LPCWSTR text, char* buffer, int* count);

void rukListAddHead(void* node, rukList* list);
void rukListAddTail(void* node, rukList* list);
void rukListInsertAfter(void* node, void* other, rukList* list);
void rukListInsertBefore(void* node, void* other, rukList* list);
// Links the neighbours to each other; the node's own links stay as they were.
void rukListUnlink(void* node, rukList* list);
void rukListRemove(void* node, rukList* list);
// Frees every node from the head on and empties the list.
void rukListFreeAll(rukList* list);
