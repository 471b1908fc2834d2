// Test helpers for the action list: a virtual clock behind the system object, a count
// of the tracked allocator's live blocks, and a short way to build documents.
#pragma once

#include "alist_doc.h"

#include "mem.h"
#include "os_system.h"
#include "win32_sim.h"

#include <string.h>

#include <string>

namespace alist_testing {

inline int liveBlocks() {
    static int lines;
    lines = 0;
    memSetOutputHook([](const char* line) {
        if (strstr(line, " Size: ")) ++lines;
    });
    memReport();
    memSetOutputHook(nullptr);
    return lines;
}

// The system object on a virtual clock at 1000 ms, an empty context and image.
struct Session {
    CosSystemWin32 system;
    Session() {
        win32SimUseVirtualClock(true, 1000);
        alistContextReset();
        memset(&paramImageCurrent, 0, sizeof paramImageCurrent);
        appSystem = &system;
    }
    ~Session() {
        alistContextReset();
        appSystem = nullptr;
        win32SimUseVirtualClock(false);
    }
};

// A step (category, id, value) in a group and part of its own at the document's end.
inline AlistI* addStep(sAlist* doc, int32_t category, int32_t id, int32_t value,
                       int32_t previous = -1) {
    AlistI* g = alistNewGroup(doc, category, id, nullptr, nullptr);
    AlistI* p = alistNewChild(g, kAlistPart, id, nullptr, nullptr, category, 0, -1);
    return alistNewChild(p, kAlistStep, id, nullptr, nullptr, category, value, previous);
}

// A step at the end of an existing part.
inline AlistI* addStepTo(AlistI* part, int32_t id, int32_t value) {
    return alistNewChild(part, kAlistStep, id, nullptr, nullptr, part->category, value, -1);
}

// The tree as text: "group(part(id=v,v) part(...)) group(...)", for comparisons.
inline std::string shape(const sAlist* doc) {
    std::string s;
    for (AlistI* g = alistFirst(doc->items); g; g = g->next) {
        s += std::to_string(g->category) + "(";
        for (AlistI* p = alistFirst(g->children); p; p = p->next) {
            s += "s" + std::to_string(p->section) + "[";
            for (AlistI* st = alistFirst(p->children); st; st = st->next) {
                s += std::to_string(st->id) + "=";
                for (AlVal* v = alistFirstValue(st); v; v = v->next)
                    s += std::to_string(v->value) + (v->next ? "," : "");
                s += st->next ? " " : "";
            }
            s += "]";
        }
        s += ")";
    }
    return s;
}

}  // namespace alist_testing
