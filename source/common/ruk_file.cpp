#include "ruk_file.h"

#include "mem.h"

#include <string.h>

#include <initializer_list>

rukList rukFileNodes = {nullptr, nullptr};

void rukListAddTail(void* node, rukList* list) {
    if (!node || !list) return;
    rukLink* n = (rukLink*)node;
    n->next = nullptr;
    n->prev = list->tail;
    if (list->tail) list->tail->next = n;
    else list->head = n;
    list->tail = n;
}

void rukListUnlink(void* node, rukList* list) {
    if (!node || !list) return;
    rukLink* n = (rukLink*)node;
    if (n->prev) n->prev->next = n->next;
    else if (list->head == n) list->head = n->next;
    if (n->next) n->next->prev = n->prev;
    else if (list->tail == n) list->tail = n->prev;
}

void rukListFreeAll(rukList* list) {
    if (!list) return;
    rukLink* n = list->head;
    while (n) {
        rukLink* next = n->next;
        memFree(n);
        n = next;
    }
    list->head = list->tail = nullptr;
}

namespace {

bool isSeparator(WCHAR c) { return c == '\\' || c == '/'; }

bool isForbidden(WCHAR c) {
    switch (c) {
    case '"': case '\'': case '*': case '/': case ':': case '<': case '>': case '?': case '\\':
    case '|':
        return true;
    default:
        return false;
    }
}

bool componentIsValid(const WCHAR* s, size_t n) {
    if (n > (size_t)kPathUnits) return false;
    for (size_t i = 0; i < n; ++i)
        if (isForbidden(s[i])) return false;
    return true;
}

void put(LPWSTR out, const WCHAR* s, size_t n) {
    if (!out) return;
    memcpy(out, s, n * sizeof(WCHAR));
    out[n] = 0;
}

void append(LPWSTR out, const WCHAR* s, size_t n) {
    if (out) put(out + wcslen(out), s, n);
}

void clearParts(LPWSTR drive, LPWSTR dir, LPWSTR name, LPWSTR ext) {
    for (LPWSTR p : {drive, dir, name, ext})
        if (p) p[0] = 0;
}

}  // namespace

int rukNameIsValid(LPCWSTR text) {
    if (!text) return 0;
    return componentIsValid(text, wcslen(text)) ? 1 : 0;
}

int rukPathSplit(LPWSTR drive, LPWSTR dir, LPWSTR name, LPWSTR ext, LPCWSTR path) {
    clearParts(drive, dir, name, ext);
    if (!path) return -1;
    size_t len = wcslen(path);
    if (len == 0 || len >= (size_t)kPathUnits) return -1;

    size_t pos = 0;
    for (size_t i = 0; i + 1 < len && i < 7; ++i) {
        if (path[i] == ':' && isSeparator(path[i + 1])) {
            put(drive, path, i + 2);
            pos = i + 2;
            break;
        }
    }
    for (;;) {
        size_t end = pos;
        while (end < len && !isSeparator(path[end])) ++end;
        if (!componentIsValid(path + pos, end - pos)) {
            clearParts(drive, dir, name, ext);
            return -1;
        }
        if (end == len) break;
        append(dir, path + pos, end - pos + 1);
        pos = end + 1;
    }

    // The last component: its last dot ahead of any dots at its very end
    // starts the extension.
    const WCHAR* last = path + pos;
    size_t n = len - pos;
    size_t body = n;
    while (body > 0 && last[body - 1] == '.') --body;
    size_t dot = body;
    while (dot > 0 && last[dot - 1] != '.') --dot;
    if (dot > 0) {
        put(name, last, dot - 1);
        put(ext, last + dot - 1, n - (dot - 1));
    } else {
        put(name, last, body);
    }
    return 0;
}
