// The action list as readable text: the text buffer, the export to a file as UTF-8
// and the print-text request of the action-list window.
#pragma once

#include <windows.h>

#include "alist_doc.h"
#include "os_window.h"
#include "ruk_file.h"

const int kAlistTextBytes = 1048576;

// Appends the document's text to the text buffer, allocating it on first use.
// 0; -1 without a document or without memory for the buffer.
int alistMakeText(sAlist* doc);
// Stamps a modified document with the local time, then writes the byte-order mark
// and the text to the file's stream and frees the buffer. 0.
int alistWriteText(rukFile* file, sAlist* doc);
// Frees the text buffer. 0.
int alistFreeText();
// The text built so far, terminated, or null when there is no buffer.
const char* alistTextData();
int alistTextLength();

// The print-text request: prints the current document's text through the window;
// a document without groups is not printed, the user is told instead (-1).
// Otherwise the window's printText result.
int alistPrintText(CosWinI* window);

// A step's name and value text as the export writes them, into buffers of
// `capacity` bytes, always terminated.
void alistStepNameText(const AlistI* step, char* out, int capacity);
void alistStepValueText(const AlistI* step, const AlVal* value, char* out, int capacity);
