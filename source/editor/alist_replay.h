// Replay and navigation: puts the synthesizer into the state the recording had reached
// at a row of the action list, steps to the previous or next row, makes a document the
// current one, and the refreshes every part of the action list asks for after a change.
#pragma once

#include "alist_doc.h"

// Replays the document up to the target and makes it the current item; `queue` is the
// push flag of every applied change. -1 without a document, 1 for a null target (the
// current item is cleared), else 0.
int alistReplay(int queue, sAlist* doc, AlistI* target, int force, int resetCursors);
// Moves the current item one visible row up or down and replays to it (the first group
// when nothing is current). -1 without a current document, else 0.
int alistStepBack();
int alistStepForward();
// Makes the document current: ends playback and recording, frees the previous document
// and puts the editor into the new document's final state. Nothing for null.
void alistSetCurrent(sAlist* doc);
// Marks the list view dirty, sets the list's content height and the window title.
void alistRefresh();
// Marks every area of the action-list screen dirty and refreshes, once more later too.
void alistInvalidateAll();
