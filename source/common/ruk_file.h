// File layer: the path toolkit and the process-wide file-node list.
#pragma once

#include <windows.h>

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

// Every opened file becomes a node of this list; start-up empties it and
// shutdown frees every node.
extern rukList rukFileNodes;

void rukListAddTail(void* node, rukList* list);
void rukListUnlink(void* node, rukList* list);
// Frees every node from the head on and empties the list.
void rukListFreeAll(rukList* list);

// 1 when the text is at most 2048 units and holds none of " ' * / : < > ? \ |
int rukNameIsValid(LPCWSTR text);

// Splits a path into drive ("C:\" with its separator), directory (every folder
// with its separator), name and extension (with its dot); each output holds
// kPathUnits units and may be null. 0 on success; -1 (all parts cleared) for a
// null, empty or over-long path or an invalid component.
int rukPathSplit(LPWSTR drive, LPWSTR dir, LPWSTR name, LPWSTR ext, LPCWSTR path);
