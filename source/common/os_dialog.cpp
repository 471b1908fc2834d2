#include "os_dialog.h"

#include "lang_strings.h"

#include <stdio.h>
#include <string.h>

void* osDialogData = nullptr;

namespace {

const int kListInput = 1002, kListOutput = 1003, kRadioMme = 1003, kRadioAsio = 1004,
          kCommentEdit = 1001;

// Names are kept to their 128 units even when a caller left one unterminated.
void bounded(WCHAR* out, const WCHAR* name) {
    int n = 0;
    while (n < kDialogNameUnits - 1 && name[n]) ++n;
    memcpy(out, name, n * sizeof(WCHAR));
    out[n] = 0;
}

void fillList(HWND dialog, int list, int count, const WCHAR (*names)[kDialogNameUnits],
              const int* unconnected) {
    SendDlgItemMessageW(dialog, list, CB_RESETCONTENT, 0, 0);
    if (count > kDialogNames) count = kDialogNames;
    if (count <= 0 || !names) {
        SendDlgItemMessageW(dialog, list, CB_ADDSTRING, 0, (LPARAM)TEXT("Non Device"));
        return;
    }
    for (int i = 0; i < count; ++i) {
        WCHAR name[kDialogNameUnits];
        WCHAR shown[kDialogNameUnits + 16];
        bounded(name, names[i]);
        if (unconnected[i])
            swprintf(shown, kDialogNameUnits + 16, TEXT("%ls (Unconnect)"), name);
        else
            wcscpy(shown, name);
        SendDlgItemMessageW(dialog, list, CB_ADDSTRING, 0, (LPARAM)shown);
    }
}

bool containsText(const WCHAR* text, const WCHAR* part) {
    const size_t n = wcslen(part);
    for (; *text; ++text)
        if (wcsncmp(text, part, n) == 0) return true;
    return n == 0;
}

// The first name that contains the saved one, or -1.
int findSaved(int count, const WCHAR (*names)[kDialogNameUnits], const WCHAR* saved) {
    WCHAR wanted[kDialogNameUnits];
    bounded(wanted, saved);
    if (count > kDialogNames) count = kDialogNames;
    for (int i = 0; i < count; ++i) {
        WCHAR name[kDialogNameUnits];
        bounded(name, names[i]);
        if (containsText(name, wanted)) return i;
    }
    return -1;
}

void selectSaved(HWND dialog, int list, int count, const WCHAR (*names)[kDialogNameUnits],
                 const WCHAR* saved, int* savedIndex, int* selection) {
    if (saved[0] == 0) {
        SendDlgItemMessageW(dialog, list, CB_SETCURSEL, 0, 0);
        return;
    }
    const int found = findSaved(count, names, saved);
    if (found >= 0) *savedIndex = found;
    SendDlgItemMessageW(dialog, list, CB_SETCURSEL, found >= 0 ? found : 0, 0);
    *selection = *savedIndex;
}

bool endButtons(HWND dialog, WPARAM wParam, int* ok) {
    const int id = LOWORD(wParam);
    if (id != IDOK && id != IDCANCEL) return false;
    if (ok) *ok = id == IDOK ? 1 : 0;
    EndDialog(dialog, id);
    return true;
}

void showKind(HWND dialog, audioSettingData* d) {
    const int kind = d->currentKind;
    fillList(dialog, kListInput, d->count[kind], d->devices[kind], d->unconnected[kind]);
    SendDlgItemMessageW(dialog, kListInput, CB_SETCURSEL,
                        d->count[kind] > 0 ? d->selection[kind] : 0, 0);
    CheckRadioButton(dialog, kRadioMme, kRadioAsio, kind == 0 ? kRadioMme : kRadioAsio);
}

}  // namespace

INT_PTR CALLBACK midiSettingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    midiSettingData* d = static_cast<midiSettingData*>(osDialogData);
    switch (message) {
    case WM_INITDIALOG:
        SetWindowTextW(dialog, getString(32));
        if (!d) {
            fillList(dialog, kListInput, 0, nullptr, nullptr);
            fillList(dialog, kListOutput, 0, nullptr, nullptr);
            SendDlgItemMessageW(dialog, kListInput, CB_SETCURSEL, 0, 0);
            SendDlgItemMessageW(dialog, kListOutput, CB_SETCURSEL, 0, 0);
            return TRUE;
        }
        fillList(dialog, kListInput, d->inputCount, d->inputs, d->inputUnconnected);
        fillList(dialog, kListOutput, d->outputCount, d->outputs, d->outputUnconnected);
        selectSaved(dialog, kListInput, d->inputCount, d->inputs, d->savedInput,
                    &d->savedInputIndex, &d->inputSelection);
        selectSaved(dialog, kListOutput, d->outputCount, d->outputs, d->savedOutput,
                    &d->savedOutputIndex, &d->outputSelection);
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(wParam) == CBN_SELENDOK && d) {
            const int selection =
                (int)SendDlgItemMessageW(dialog, LOWORD(wParam), CB_GETCURSEL, 0, 0);
            if (LOWORD(wParam) == kListInput) d->inputSelection = selection;
            if (LOWORD(wParam) == kListOutput) d->outputSelection = selection;
            return TRUE;
        }
        return endButtons(dialog, wParam, d ? &d->ok : nullptr) ? TRUE : FALSE;
    case WM_CLOSE: EndDialog(dialog, IDCANCEL); return TRUE;
    default: return FALSE;
    }
}

INT_PTR CALLBACK audioSettingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    audioSettingData* d = static_cast<audioSettingData*>(osDialogData);
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowTextW(dialog, getString(43));
        if (!d) {
            fillList(dialog, kListInput, 0, nullptr, nullptr);
            SendDlgItemMessageW(dialog, kListInput, CB_SETCURSEL, 0, 0);
            return TRUE;
        }
        if (d->storedKind < 0) d->storedKind = 0;
        if (d->storedKind > 2) d->storedKind = 1;
        d->currentKind = d->storedKind;
        const int kind = d->currentKind;
        fillList(dialog, kListInput, d->count[kind], d->devices[kind], d->unconnected[kind]);
        const int found =
            d->saved[kind][0] ? findSaved(d->count[kind], d->devices[kind], d->saved[kind]) : -1;
        if (found >= 0) {
            d->savedIndex[kind] = found;
            d->selection[kind] = found;
        }
        SendDlgItemMessageW(dialog, kListInput, CB_SETCURSEL, found >= 0 ? found : 0, 0);
        CheckRadioButton(dialog, kRadioMme, kRadioAsio, kind == 0 ? kRadioMme : kRadioAsio);
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (!d) return endButtons(dialog, wParam, nullptr) ? TRUE : FALSE;
        if (id == kListInput && HIWORD(wParam) == CBN_SELENDOK) {
            d->selection[d->currentKind] =
                (int)SendDlgItemMessageW(dialog, kListInput, CB_GETCURSEL, 0, 0);
            return TRUE;
        }
        if ((id == kRadioMme || id == kRadioAsio) && HIWORD(wParam) == BN_CLICKED) {
            d->currentKind = id == kRadioMme ? 0 : 1;
            showKind(dialog, d);
            return TRUE;
        }
        return endButtons(dialog, wParam, &d->ok) ? TRUE : FALSE;
    }
    case WM_CLOSE: EndDialog(dialog, IDCANCEL); return TRUE;
    default: return FALSE;
    }
}

INT_PTR CALLBACK commentProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    commentData* d = static_cast<commentData*>(osDialogData);
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowTextW(dialog, getString(49));
        // The result holds 127 units and the terminator: the field takes no more.
        SendDlgItemMessageW(dialog, kCommentEdit, EM_LIMITTEXT, kDialogNameUnits - 1, 0);
        WCHAR comment[kDialogNameUnits];
        if (d)
            bounded(comment, d->comment);
        else
            comment[0] = 0;
        SetDlgItemTextW(dialog, kCommentEdit, comment);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            if (d) {
                GetDlgItemTextW(dialog, kCommentEdit, d->result, kDialogNameUnits);
                d->ok = 1;
            }
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            if (d) d->ok = 0;
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        if (d) d->ok = 0;
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    default: return FALSE;
    }
}
