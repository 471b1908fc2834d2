// Modal dialog boxes: the program's dialog templates kept as data, the edit, drop-down
// list and button controls, and the modal loop driven by the test-control script.
#include "win32_desktop.h"

#include <win32_sim.h>

#include <deque>

namespace {

struct ControlDef {
  const char16_t* className;
  int id;
  const char16_t* text;
  DWORD style;
  int x, y, w, h;  // dialog units
};

struct TemplateDef {
  int id;
  const char16_t* caption;
  int w, h;
  const ControlDef* controls;
  int count;
};

constexpr DWORD kGroup = 0x7;         // BS_GROUPBOX
constexpr DWORD kRadio = 0x9;         // BS_AUTORADIOBUTTON
constexpr DWORD kDefault = 0x1;       // BS_DEFPUSHBUTTON
constexpr DWORD kDropList = 0x3;      // CBS_DROPDOWNLIST
constexpr DWORD kMultiLine = 0x0084;  // ES_MULTILINE | ES_AUTOHSCROLL

constexpr ControlDef kComment[] = {
    {u"Edit", 1001, u"", kMultiLine, 6, 6, 132, 24},
    {u"Button", 1, u"OK", kDefault, 36, 36, 50, 14},
    {u"Button", 2, u"CANCEL", 0, 90, 36, 50, 14},
};
constexpr ControlDef kMidi[] = {
    {u"Button", -1, u"Input", kGroup, 6, 6, 168, 30},
    {u"ComboBox", 1002, u"", kDropList, 12, 18, 156, 228},
    {u"Button", -1, u"Output", kGroup, 6, 42, 168, 30},
    {u"ComboBox", 1003, u"", kDropList, 12, 54, 156, 324},
    {u"Button", 1, u"OK", kDefault, 72, 78, 50, 14},
    {u"Button", 2, u"CANCEL", 0, 126, 78, 50, 14},
};
constexpr ControlDef kAudio[] = {
    {u"Button", -1, u"Input", kGroup, 6, 6, 168, 30},
    {u"ComboBox", 1002, u"", kDropList, 12, 18, 156, 228},
    {u"Button", -1, u"Driver mode", kGroup, 6, 42, 168, 30},
    {u"Button", 1003, u"MME", kRadio, 42, 54, 31, 10},
    {u"Button", 1004, u"ASIO", kRadio, 96, 54, 33, 10},
    {u"Button", 1, u"OK", kDefault, 66, 78, 50, 14},
    {u"Button", 2, u"CANCEL", 0, 120, 78, 50, 14},
};
constexpr TemplateDef kTemplates[] = {
    {101, u"\u30b3\u30e1\u30f3\u30c8\u5165\u529b", 142, 52, kComment, 3},
    {102, u"MIDI SETTING", 178, 94, kMidi, 6},
    {103, u"AUDIO SETTING", 178, 94, kAudio, 7},
};

// "MS Shell Dlg" at 8 points: 6 by 13 pixel base units.
int unitsX(int x) { return x * 6 / 4; }
int unitsY(int y) { return y * 13 / 8; }

struct Script {
  int templateId;
  std::deque<Win32SimDialogStep> steps;
};

struct DialogState {
  std::deque<Script> scripts;
  Win32SimDialogState opened, closed;
  std::vector<std::pair<HWND, Script>> running;
};

DialogState& dialogs() {
  static DialogState* d = new DialogState;
  return *d;
}

Win32WindowState* state(HWND h) { return h ? win32WindowState(h) : nullptr; }

std::u16string textOf(HWND h) {
  Win32WindowInfo info;
  return win32WindowGetInfo(h, &info) ? info.title : u"";
}

LRESULT CALLBACK controlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Win32WindowState* w = state(hwnd);
  if (!w) return 0;
  switch (message) {
    case CB_ADDSTRING:
      if (!lParam) return CB_ERR;
      w->items.push_back(reinterpret_cast<LPCWSTR>(lParam));
      return static_cast<LRESULT>(w->items.size() - 1);
    case CB_RESETCONTENT:
      w->items.clear();
      w->selection = -1;
      return TRUE;
    case CB_GETCOUNT:
      return static_cast<LRESULT>(w->items.size());
    case CB_SETCURSEL:
      if (static_cast<int>(wParam) < 0 || wParam >= w->items.size()) {
        w->selection = -1;
        return CB_ERR;
      }
      w->selection = static_cast<int>(wParam);
      return w->selection;
    case CB_GETCURSEL:
      return w->selection;
    case CB_GETLBTEXTLEN:
      return wParam < w->items.size() ? static_cast<LRESULT>(w->items[wParam].size()) : CB_ERR;
    case CB_GETLBTEXT: {
      if (wParam >= w->items.size() || !lParam) return CB_ERR;
      const std::u16string& t = w->items[wParam];
      std::copy(t.begin(), t.end(), reinterpret_cast<LPWSTR>(lParam));
      reinterpret_cast<LPWSTR>(lParam)[t.size()] = 0;
      return static_cast<LRESULT>(t.size());
    }
    case EM_LIMITTEXT:
      w->textLimit = wParam ? static_cast<int>(wParam) : 0x7FFFFFFE;
      return 0;
    case EM_GETLIMITTEXT:
      return w->textLimit;
    case BM_SETCHECK:
      w->checked = static_cast<int>(wParam);
      return 0;
    case BM_GETCHECK:
      return w->checked;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

LRESULT CALLBACK dialogFrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Win32WindowState* w = state(hwnd);
  if (w && w->dlgProc && message != WM_NCCREATE && w->dlgProc(hwnd, message, wParam, lParam)) return TRUE;
  switch (message) {
    case WM_CLOSE:
      // As the platform does: the close box is the Cancel button.
      PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(hwnd, IDCANCEL)));
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// Registered again after a desktop reset; a class that exists is refused harmlessly.
void ensureClasses() {
  for (const char16_t* name : {u"Edit", u"ComboBox", u"Button"}) {
    WNDCLASSW c = {};
    c.lpfnWndProc = controlProc;
    c.lpszClassName = name;
    RegisterClassW(&c);
  }
  WNDCLASSW c = {};
  c.lpfnWndProc = dialogFrameProc;
  c.lpszClassName = u"#32770";
  RegisterClassW(&c);
}

Win32SimDialogState snapshot(HWND dialog) {
  Win32SimDialogState s;
  Win32WindowState* d = state(dialog);
  s.templateId = d ? d->dialogTemplate : 0;
  s.caption = textOf(dialog);
  GetWindowRect(dialog, &s.rect);
  for (HWND h : win32WindowAll()) {
    Win32WindowState* c = state(h);
    if (!c || c->parent != dialog || !(c->style & WS_CHILD)) continue;
    Win32WindowInfo info;
    win32WindowGetInfo(h, &info);
    s.controls.push_back({static_cast<int>(c->id), info.className, info.title, c->items, c->selection, c->checked,
                          c->textLimit});
  }
  return s;
}

void notify(HWND dialog, HWND control, int code) {
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control));
}

void runStep(HWND dialog, const Win32SimDialogStep& step) {
  HWND control = GetDlgItem(dialog, step.control);
  Win32WindowState* c = state(control);
  switch (step.action) {
    case Win32SimDialogStep::Select:
      if (!c) return;
      SendMessageW(control, CB_SETCURSEL, step.index, 0);
      notify(dialog, control, CBN_SELENDOK);
      notify(dialog, control, CBN_SELCHANGE);
      return;
    case Win32SimDialogStep::Click:
      if (!c || !c->enabled) return;
      if ((c->style & 0xF) == kRadio) {
        for (HWND h : win32WindowAll()) {
          Win32WindowState* o = state(h);
          if (o && o->parent == dialog && (o->style & 0xF) == kRadio) o->checked = h == control;
        }
      }
      notify(dialog, control, BN_CLICKED);
      return;
    case Win32SimDialogStep::Type: {
      if (!c) return;
      std::u16string text = step.text;
      if (static_cast<int>(text.size()) > c->textLimit) text.resize(c->textLimit);
      SetWindowTextW(control, text.c_str());
      notify(dialog, control, EN_CHANGE);
      return;
    }
    case Win32SimDialogStep::CloseBox:
      SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
      return;
  }
}

}  // namespace

bool win32ModalIdle(HWND dialog) {
  DialogState& d = dialogs();
  for (auto& r : d.running) {
    if (r.first != dialog) continue;
    if (r.second.steps.empty()) break;
    Win32SimDialogStep step = r.second.steps.front();
    r.second.steps.pop_front();
    runStep(dialog, step);
    return true;
  }
  win32SimUnscripted("DialogBoxParamW");
  return false;
}

extern "C" {

INT_PTR WINAPI DialogBoxParamW(HINSTANCE, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  const uintptr_t id = reinterpret_cast<uintptr_t>(name);
  const TemplateDef* t = nullptr;
  for (const TemplateDef& def : kTemplates)
    if (id <= 0xFFFF && def.id == static_cast<int>(id)) t = &def;
  if (!t || !proc) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return -1;
  }
  ensureClasses();
  RECT r = {0, 0, unitsX(t->w), unitsY(t->h)};
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME;
  AdjustWindowRect(&r, style, FALSE);
  const int w = r.right - r.left, h = r.bottom - r.top;
  RECT area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (owner) GetWindowRect(owner, &area);
  HWND dialog = CreateWindowExW(0, u"#32770", t->caption, style, (area.left + area.right - w) / 2,
                                (area.top + area.bottom - h) / 2, w, h, owner, nullptr, nullptr, nullptr);
  Win32WindowState* ds = state(dialog);
  if (!ds) return -1;
  ds->dialogTemplate = t->id;
  HWND firstControl = nullptr;
  for (int i = 0; i < t->count; ++i) {
    const ControlDef& c = t->controls[i];
    HWND ctl = CreateWindowExW(0, c.className, c.text, WS_CHILD | WS_VISIBLE | c.style, unitsX(c.x), unitsY(c.y),
                               unitsX(c.w), unitsY(c.h), dialog, reinterpret_cast<HMENU>(static_cast<intptr_t>(c.id)),
                               nullptr, nullptr);
    if (!firstControl && c.id > 0) firstControl = ctl;
  }
  DialogState& d = dialogs();
  Script script = {t->id, {}};
  for (auto it = d.scripts.begin(); it != d.scripts.end(); ++it)
    if (it->templateId == t->id) {
      script = *it;
      d.scripts.erase(it);
      break;
    }
  d.running.push_back({dialog, script});
  ds->dlgProc = proc;
  proc(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstControl), param);
  d.opened = snapshot(dialog);
  const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
  if (owner) EnableWindow(owner, FALSE);
  ShowWindow(dialog, SW_SHOW);
  while (state(dialog) && !state(dialog)->dialogEnded) {
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      continue;
    }
    if (!win32ModalIdle(dialog)) {
      // Answered as cancelled: the close box, and if the procedure ignores it, the end.
      SendMessageW(dialog, WM_CLOSE, 0, 0);
      MSG m;
      while (PeekMessageW(&m, dialog, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
      if (state(dialog) && !state(dialog)->dialogEnded) EndDialog(dialog, IDCANCEL);
    }
  }
  INT_PTR result = state(dialog) ? state(dialog)->dialogResult : IDCANCEL;
  d.closed = snapshot(dialog);
  for (auto it = d.running.begin(); it != d.running.end(); ++it)
    if (it->first == dialog) {
      d.running.erase(it);
      break;
    }
  if (owner && ownerWasEnabled) EnableWindow(owner, TRUE);
  if (state(dialog)) {
    state(dialog)->dlgProc = nullptr;
    DestroyWindow(dialog);
  }
  if (owner && state(owner)) SetActiveWindow(owner);
  return result;
}

BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
  Win32WindowState* w = state(dialog);
  if (!w || w->dialogTemplate == 0) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  w->dialogEnded = true;
  w->dialogResult = result;
  return TRUE;
}

HWND WINAPI GetDlgItem(HWND dialog, int id) {
  if (!state(dialog)) return nullptr;
  for (HWND h : win32WindowAll()) {
    Win32WindowState* c = state(h);
    if (c && c->parent == dialog && (c->style & WS_CHILD) && c->id == id) return h;
  }
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return nullptr;
}

int WINAPI GetDlgCtrlID(HWND hwnd) {
  Win32WindowState* w = state(hwnd);
  return w && (w->style & WS_CHILD) ? static_cast<int>(w->id) : 0;
}

LRESULT WINAPI SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND control = GetDlgItem(dialog, id);
  return control ? SendMessageW(control, message, wParam, lParam) : 0;
}

BOOL WINAPI SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  HWND control = GetDlgItem(dialog, id);
  return control ? SetWindowTextW(control, text) : FALSE;
}

UINT WINAPI GetDlgItemTextW(HWND dialog, int id, LPWSTR out, int max) {
  HWND control = GetDlgItem(dialog, id);
  if (!control) {
    if (out && max > 0) out[0] = 0;
    return 0;
  }
  return static_cast<UINT>(GetWindowTextW(control, out, max));
}

BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND control = GetDlgItem(dialog, id);
  if (!control) return FALSE;
  SendMessageW(control, BM_SETCHECK, check, 0);
  return TRUE;
}

BOOL WINAPI CheckRadioButton(HWND dialog, int first, int last, int check) {
  bool found = false;
  for (int id = first; id <= last; ++id)
    if (GetDlgItem(dialog, id)) {
      CheckDlgButton(dialog, id, id == check ? BST_CHECKED : BST_UNCHECKED);
      found = true;
    }
  return found ? TRUE : FALSE;
}

UINT WINAPI IsDlgButtonChecked(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  return control ? static_cast<UINT>(SendMessageW(control, BM_GETCHECK, 0, 0)) : 0;
}

}  // extern "C"

void win32SimScriptDialog(int templateId, const std::vector<Win32SimDialogStep>& steps) {
  dialogs().scripts.push_back({templateId, std::deque<Win32SimDialogStep>(steps.begin(), steps.end())});
}

Win32SimDialogState win32SimDialogOpened() { return dialogs().opened; }
Win32SimDialogState win32SimDialogClosed() { return dialogs().closed; }
