// The action-list file commands: open, save, text export and new list.
#pragma once

#include <windows.h>

// The open dialog for "k3a"; the chosen path is queued for loading. -1 when
// cancelled, -2 for a name that does not split, else 0.
int appOpenActionList();
// The save dialog, then appSaveActionListAs. fromWindow: the action-list
// window's command (boxes over appMessageParent, ".txt" exports as text).
// -1 without a current list or when cancelled.
int appSaveActionList(int fromWindow);
// Saves the current list under the chosen path; 0, or -2 when nothing was
// written (invalid name, read-only file, cannot be created).
int appSaveActionListAs(LPCWSTR chosen, int fromWindow);
// Text export through the save dialog; -1 without a list, when cancelled or
// for a read-only target.
int appExportActionListText(int fromWindow);
int appExportActionListTextAs(LPCWSTR chosen);
// Replaces the current list by a new one, asking first when it has unsaved
// changes (box type 1 yes/no, 2 yes/no/cancel). -1 cancelled or the save
// failed, 0 otherwise; the list stays when it could not be saved.
int appNewActionList(int boxType);
