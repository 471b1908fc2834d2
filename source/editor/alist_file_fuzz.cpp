// The ".k3a" action-list reader on arbitrary bytes; a document it accepts must hold
// a part in every group, a step in every part and a value in every step, and must
// write back out.
#include "alist_file.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFF0u) return 0;
    rukFile file = {};
    file.data = (uint8_t*)data;
    file.size = (uint32_t)size;
    sAlist* doc = alistReadFile(&file);
    if (!doc) return 0;
    for (AlistI* g = alistFirst(doc->items); g; g = g->next) {
        if (!g->children.head) __builtin_trap();
        for (AlistI* p = alistFirst(g->children); p; p = p->next) {
            if (!p->children.head || p->group != g) __builtin_trap();
            for (AlistI* s = alistFirst(p->children); s; s = s->next) {
                if (!s->values.head || s->part != p) __builtin_trap();
                for (AlVal* v = alistFirstValue(s); v; v = v->next)
                    if (v->subCount < 0 || v->subCount > kAlistMaxSubRecords) __builtin_trap();
            }
        }
    }
    static FILE* sink = fopen("/dev/null", "wb");
    file = {};
    file.stream = sink;
    if (sink && alistWriteFile(doc, &file) != 0) __builtin_trap();
    alistFree(doc);
    return 0;
}
