/*
 * Opens files into tracked memory, splits paths and keeps linked lists whose nodes carry their own
 * links. rukNodeOpenFile ties these together: it links a zeroed node into rukFileNodes, then has
 * rukFileOpen join base folder and path and, for reading modes, load the content. rukNodeCloseFile
 * releases only the payload, while rukNodeFree also unlinks and frees the node. The list functions
 * take untyped pointers, so an element must begin with its next and prev links. rukStripExtension
 * works on the name buffer remembered from the latest rukPathSplit, so the order of those calls
 * matters.
 */
#include "ruk_file.h"

#include "mem.h"

#include <string.h>

#include <initializer_list>

rukList rukFileNodes = {nullptr, nullptr};
void (*rukActionListRelease)(void* document) = nullptr;

namespace {
// Borrowed from the caller of rukPathSplit, so it is usable only while that buffer lives. Every
// split replaces it, including failed ones and the one inside rukFolderExists, which passes no
// name buffer and so sets it to null.
LPWSTR lastSplitName = nullptr;
}  // namespace

void rukListAddHead(void* node, rukList* list) {
    if (!node || !list) return;
    rukLink* n = (rukLink*)node;
    n->prev = nullptr;
    n->next = list->head;
    if (list->head)
        list->head->prev = n;
    else
        list->tail = n;
    list->head = n;
}

void rukListAddTail(void* node, rukList* list) {
    if (!node || !list) return;
    rukLink* n = (rukLink*)node;
    n->next = nullptr;
    n->prev = list->tail;
    if (list->tail)
        list->tail->next = n;
    else
        list->head = n;
    list->tail = n;
}

// Without a node to follow, or in an empty list, the node becomes the head; rukListInsertBefore
// falls back to the tail instead.
void rukListInsertAfter(void* node, void* other, rukList* list) {
    if (!node || !list) return;
    rukLink* n = (rukLink*)node;
    rukLink* o = (rukLink*)other;
    if (!list->head || !o) {
        rukListAddHead(node, list);
        return;
    }
    n->prev = o;
    // The old successor must be read here, before o->next is redirected to the new node below.
    n->next = o->next;
    if (o->next)
        o->next->prev = n;
    else
        list->tail = n;
    o->next = n;
}

void rukListInsertBefore(void* node, void* other, rukList* list) {
    if (!node || !list) return;
    rukLink* n = (rukLink*)node;
    rukLink* o = (rukLink*)other;
    if (!list->head || !o) {
        rukListAddTail(node, list);
        return;
    }
    n->next = o;
    n->prev = o->prev;
    if (o->prev)
        o->prev->next = n;
    else
        list->head = n;
    o->prev = n;
}

// The head and tail are changed only if they really are this node, so a zeroed node that was never
// linked leaves the list as it is.
void rukListUnlink(void* node, rukList* list) {
    if (!node || !list) return;
    rukLink* n = (rukLink*)node;
    if (n->prev)
        n->prev->next = n->next;
    else if (list->head == n)
        list->head = n->next;
    if (n->next)
        n->next->prev = n->prev;
    else if (list->tail == n)
        list->tail = n->prev;
}

void rukListRemove(void* node, rukList* list) {
    if (!node || !list) return;
    rukListUnlink(node, list);
    memFree(node);
}

// Frees only the nodes themselves; payloads have to be released beforehand, as rukNodeFree does.
void rukListFreeAll(rukList* list) {
    if (!list) return;
    rukLink* n = list->head;
    while (n) {
        // The link is read first because it is gone once the node is freed.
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
    case '"':
    case '\'':
    case '*':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '\\':
    case '|': return true;
    default: return false;
    }
}

// An empty component passes, which lets a path begin with a separator or end with one.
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

// Has no bound of its own: the pieces given to it come from one path shorter than kPathUnits, so
// their sum fits the output.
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

// Cuts off the drive, then walks the path component by component, adding each folder with its
// separator to dir. What follows the last separator is divided into name and extension. Parts are
// cleared first, so one that the path lacks comes back empty.
int rukPathSplit(LPWSTR drive, LPWSTR dir, LPWSTR name, LPWSTR ext, LPCWSTR path) {
    clearParts(drive, dir, name, ext);
    lastSplitName = name;
    if (!path) return -1;
    size_t len = wcslen(path);
    // Strictly below kPathUnits, so that even a path made of a single part leaves room for the
    // terminator.
    if (len == 0 || len >= (size_t)kPathUnits) return -1;

    size_t pos = 0;
    // A drive needs a colon followed by a separator: "C:\a" matches at i = 1, gives the 3 units
    // "C:\" and moves pos to 3. In "a:b" nothing matches, the colon stays in the component and the
    // split fails.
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
            // Earlier folders may already be in dir, so the parts are cleared again.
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
    // For "a.b.." n is 5 and body 3; the dot search stops at 2, giving name "a" and extension
    // ".b..". For "abc.." no dot lies before body, so the name is "abc" and the trailing dots are
    // dropped.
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

LPWSTR rukLastSplitName() { return lastSplitName; }

// Writes a terminator into the caller's own name buffer. The first match counts, wherever it is:
// ".k3e" cuts "a.k3e.b" to "a".
void rukStripExtension(LPCWSTR text) {
    if (!lastSplitName || !text || !text[0]) return;
    size_t n = wcslen(text);
    for (LPWSTR p = lastSplitName; *p; ++p) {
        if (wcsncmp(p, text, n) == 0) {
            *p = 0;
            return;
        }
    }
}

// --- Files -------------------------------------------------------------------

namespace {

bool modeIs(LPCWSTR mode, LPCWSTR what) { return wcscmp(mode, what) == 0; }

bool modeWrites(LPCWSTR mode) { return modeIs(mode, TEXT("w")) || modeIs(mode, TEXT("wb")); }

// Also cleans up half-opened files: the struct starts zeroed, so members not reached yet are null
// and skipped.
void freeFile(rukFile* f) {
    if (!f) return;
    if (f->stream) fclose(f->stream);
    if (f->data) memFree(f->data);
    if (f->path) memFree(f->path);
    memFree(f);
}

}  // namespace

rukFile* rukFileOpen(LPCWSTR base, LPCWSTR mode, LPCWSTR path) {
    // The mode is copied into an 8-unit array below, so 7 units and the terminator are the most
    // that fit.
    if (!mode || wcslen(mode) >= 8) return nullptr;
    rukFile* f = (rukFile*)memCalloc(sizeof(rukFile), "file");
    if (!f) return nullptr;
    if (!path || !path[0]) {
        memFree(f);
        return nullptr;
    }
    size_t baseLen = base ? wcslen(base) : 0;
    // Base, one separator, path and terminator; without a base the separator's unit is simply
    // spare.
    size_t units = baseLen + 1 + wcslen(path) + 1;
    f->path = (LPWSTR)memAlloc(units * sizeof(WCHAR), "fName");
    if (!f->path) {
        memFree(f);
        return nullptr;
    }
    // The base folder ends with its separator already; the doubled one is harmless.
    if (baseLen)
        swprintf(f->path, units, TEXT("%ls/%ls"), base, path);
    else
        wcscpy(f->path, path);
    wcscpy(f->mode, mode);

    f->stream = _wfopen(f->path, mode);
    if (!f->stream) {
        freeFile(f);
        return nullptr;
    }
    if (!modeWrites(mode)) {
        long end = -1;
        if (fseek(f->stream, 0, SEEK_END) == 0) end = ftell(f->stream);
        // The size field is 32 bits; a file that does not fit is not one of ours.
        if (end < 0 || (unsigned long)end > 0x7FFFFFF0ul || fseek(f->stream, 0, SEEK_SET) != 0) {
            freeFile(f);
            return nullptr;
        }
        f->size = (uint32_t)end;
        // An empty file still gets a 1-byte block, so a loaded file always has non-null data.
        f->data = (uint8_t*)memAlloc(f->size ? f->size : 1, "fAddr");
        if (!f->data || fread(f->data, 1, f->size, f->stream) != f->size) {
            freeFile(f);
            return nullptr;
        }
        // Loading left the position at the end of the file, so the kept stream is rewound. Other
        // modes that load have no more use for the stream.
        if (modeIs(mode, TEXT("r+"))) {
            fseek(f->stream, 0, SEEK_SET);
        } else {
            fclose(f->stream);
            f->stream = nullptr;
        }
    }
    // The worst case is 3 bytes per unit, as a surrogate pair needs 4 bytes for its 2 units.
    // Longer paths are logged as "?" to stay within this.
    char shown[kPathUnits * 3 + 1];
    int n = 0;
    rukWideToUtf8(wcslen(path) < (size_t)kPathUnits ? path : TEXT("?"), shown, &n);
    printf("rukFileOpen(): Success = %s\n", shown);
    return f;
}

int rukFileSeek(rukFile* file, long offset) {
    if (!file) return -1;
    if (!file->stream) return -2;
    fseek(file->stream, offset, SEEK_SET);
    return 0;
}

rukFile* rukNodeFile(const rukNode* node) {
    return node && node->kind == kRukNodeFile ? (rukFile*)node->payload : nullptr;
}

rukNode* rukFileNodeAt(int n) {
    rukLink* l = rukFileNodes.head;
    for (int i = 0; l && i < n; ++i) l = l->next;
    return (rukNode*)l;
}

// The node joins the list before the open is tried and is taken out again on failure, so a failed
// open does not shift the positions that rukFileNodeAt counts.
rukNode* rukNodeOpenFile(LPCWSTR mode, LPCWSTR path) {
    rukNode* node = (rukNode*)memCalloc(sizeof(rukNode), "file");
    if (!node) return nullptr;
    node->kind = kRukNodeFile;
    rukListAddTail(node, &rukFileNodes);
    node->payload = rukFileOpen(baseFolder, mode, path);
    if (!node->payload) {
        rukListRemove(node, &rukFileNodes);
        return nullptr;
    }
    return node;
}

// The node stays linked with a null payload, so later nodes keep their index; a second close finds
// null and does nothing.
void rukNodeCloseFile(rukNode* node) {
    if (!node || node->kind != kRukNodeFile) return;
    freeFile((rukFile*)node->payload);
    node->payload = nullptr;
}

// The payload goes first, by kind, because the node holds the pointer to it. Pass the list the
// node is in, since with a null list the neighbours keep their links to the freed node.
void rukNodeFree(rukNode* node, rukList* list) {
    if (!node) return;
    if (node->kind == kRukNodeFile)
        rukNodeCloseFile(node);
    else if (node->kind == kRukNodeActionList && node->payload && rukActionListRelease)
        rukActionListRelease(node->payload);
    if (list) rukListUnlink(node, list);
    memFree(node);
}

int rukFileIsReadOnly(LPCWSTR path) {
    if (!path || !path[0]) return -1;
    DWORD a = GetFileAttributesW(path);
    if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY)) return -1;
    return (a & FILE_ATTRIBUTE_READONLY) ? 0 : -1;
}

int rukFolderExists(LPCWSTR path) {
    if (!path || !path[0]) return -1;
    WCHAR drive[kPathUnits], dir[kPathUnits];
    // For "C:\a\x.k3e" the folder tested is "C:\a\"; a bare file name leaves both parts empty and
    // gives -1.
    if (rukPathSplit(drive, dir, nullptr, nullptr, path) != 0) return -1;
    WCHAR folder[kPathUnits * 2];
    swprintf(folder, kPathUnits * 2, TEXT("%ls%ls"), drive, dir);
    if (!folder[0]) return -1;
    DWORD a = GetFileAttributesW(folder);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) ? 0 : -1;
}

// A null buffer gives a count of 0, not the size needed; a null text gives an empty string.
void rukWideToUtf8(LPCWSTR text, char* buffer, int* count) {
    int n = 0;
    if (buffer) {
        for (const WCHAR* p = text; p && *p; ++p) {
            uint32_t c = *p;
            // Reading p[1] stays inside the text: *p is not the terminator, so p[1] is at worst
            // the terminator itself. The pair D83C DFB9 gives 0x10000 + 0xF000 + 0x3B9 = 0x1F3B9.
            if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t)(p[1] - 0xDC00);
                ++p;
            } else if (c >= 0xD800 && c <= 0xDFFF) {
                c = 0xFFFD;
            }
            if (c < 0x80) {
                buffer[n++] = (char)c;
            } else if (c < 0x800) {
                buffer[n++] = (char)(0xC0 | (c >> 6));
                buffer[n++] = (char)(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                buffer[n++] = (char)(0xE0 | (c >> 12));
                buffer[n++] = (char)(0x80 | ((c >> 6) & 0x3F));
                buffer[n++] = (char)(0x80 | (c & 0x3F));
            } else {
                buffer[n++] = (char)(0xF0 | (c >> 18));
                buffer[n++] = (char)(0x80 | ((c >> 12) & 0x3F));
                buffer[n++] = (char)(0x80 | ((c >> 6) & 0x3F));
                buffer[n++] = (char)(0x80 | (c & 0x3F));
            }
        }
        buffer[n] = 0;
    }
    if (count) *count = n;
}
