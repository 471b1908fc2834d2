/*
 * Turns an action list, a tree of groups, parts and steps, into indented text in one growing
 * buffer shared by the whole file, and hands that text to a file stream or to a window for
 * printing. alistMakeText walks the tree, assembles a line at a time in a Line on the stack and
 * appends it through emit, which asks reserve for room. Building appends to what the buffer
 * already holds, so alistFreeText has to run between two separate texts; the export and the print
 * request run it once they have used theirs. The builders of step names and values also serve two
 * public functions that fill a caller's buffer and leave the shared one alone.
 */
#include "alist_text.h"

#include "app_windows.h"

#include "lang_strings.h"
#include "mem.h"
#include "os_system.h"
#include "wem_slider.h"

#include <stdio.h>
#include <string.h>

namespace {

const int kStringNoList = 63;
const int kLineBytes = 1024;
const int kMaxTextBytes = 1 << 30;
const int kToneNameWidth = 16;
const int kLabelWidth = 17;

// Allocated by reserve and released by alistFreeText. While it is not null, textBuffer[textLength]
// is the terminator, so textLength + 1 never exceeds textCapacity.
char* textBuffer;
int textLength;
int textCapacity;
bool textFull;  // a line did not fit: later lines are left out, so the text ends whole

// In these tables, down to kDistortionTypes, an entry's position is the stored value it stands
// for; inserting or moving a name changes the text of lists that already exist.
constexpr const char* kWaveNames[] = {"SAW",  "SQUARE", "PW",       "TRIANGLE",
                                      "SINE", "NOISE",  "SUPER SAW"};
constexpr const char* kModSwitch[] = {"OFF", "SYNC", "RING"};
constexpr const char* kWaveOctave[] = {"1", "2", "3"};
constexpr const char* kFilterModes[] = {"BYPASS", "LPF", "HPF", "BPF", "PKG"};
constexpr const char* kSlopes[] = {"-12dB/oct", "-24dB/oct"};
constexpr const char* kShapes[] = {"TRIANGLE", "SINE", "SAW", "SQUARE", "S&H", "RND"};
constexpr const char* kSyncRates[] = {"16",  "12",   "8",    "4",    "2",    "1",    "3/4",
                                      "2/3", "1/2",  "3/8",  "1/3",  "1/4",  "3/16", "1/6",
                                      "1/8", "3/32", "1/12", "1/16", "1/24", "1/32"};
constexpr const char* kDistortions[] = {"OFF", "DIST", "FUZZ", "BIT CRASH"};
constexpr const char* kFlangers[] = {"OFF", "FLANGER", "PHASER", "P-SHIFT"};
constexpr const char* kDelays[] = {"OFF", "DELAY", "P-DELAY"};
constexpr const char* kDelayTimes[] = {"1/32", "1/16", "3/32", "1/8", "1/6", "3/16", "1/4", "1/3",
                                       "3/8",  "1/2",  "2/3",  "3/4", "1",   "4/3",  "3/2", "2"};
constexpr const char* kReverbs[] = {"ROOM", "PLATE", "HALL"};
constexpr const char* kDistortionTypes[] = {"TYPE 1", "TYPE 2", "TYPE 3",
                                            "TYPE 4", "TYPE 5", "TYPE 6"};
// Indexed by the step's id less 544, not by its value: id 547 gives entry 3, "2>3".
constexpr const char* kToneCopies[] = {"1>2", "1>3", "2>1", "2>3", "3>1", "3>2"};
// By the tones that are on: bit 0 TONE1, bit 1 TONE2, bit 2 TONE3.
constexpr const char* kToneSelections[] = {
    nullptr,        "TONE1 SELECT",   "TONE2 SELECT",   "TONE1&2 SELECT",
    "TONE3 SELECT", "TONE1&3 SELECT", "TONE2&3 SELECT", "TONE1&2&3 SELECT",
};

struct IdRange {
    // Both ends belong to the range; a single id has first equal to last.
    int16_t first, last;
};
constexpr IdRange kOnOffIds[] = {{239, 240}, {242, 242}, {246, 246}, {248, 248},
                                 {250, 250}, {253, 255}, {292, 292}, {295, 295},
                                 {302, 302}, {387, 387}, {550, 561}};
constexpr IdRange kSignedIds[] = {{265, 266}, {271, 271}, {276, 276}, {282, 282},
                                  {284, 284}, {289, 289}, {296, 299}, {304, 307}};

bool within(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

template <int N>
bool inRanges(const IdRange (&ranges)[N], int32_t id) {
    for (const IdRange& r : ranges)
        if (within(id, r.first, r.last)) return true;
    return false;
}

// Null for a value outside the table, which Line::add takes as nothing to append: wave 6 gives
// SUPER SAW, wave 7 gives no text.
template <int N>
const char* nameOf(const char* const (&names)[N], int32_t value) {
    return within(value, 0, N - 1) ? names[value] : nullptr;
}

// The three ids lie two apart, so callers turn them into a tone index with (id - 247) / 2: 251
// gives 2.
bool isToneSelect(int32_t id) { return id == 247 || id == 249 || id == 251; }

bool view100() { return (appFlags & kView100Step) != 0; }

// One line assembled before it goes into the buffer; texts of the document are
// copied as bytes, never used as a format.
struct Line {
    char text[kLineBytes];
    int length = 0;
    Line() { text[0] = 0; }
    // Copies up to the end of s, the limit or the last byte before the terminator, whichever comes
    // first. The limit is tested before s[k] is read, so a field that is full and has no
    // terminator is not read past that limit. A null s appends nothing.
    void add(const char* s, int limit = kLineBytes) {
        for (int k = 0; s && k < limit && s[k] && length < kLineBytes - 1; ++k)
            text[length++] = s[k];
        text[length] = 0;
    }
    void number(const char* format, int value) {
        char digits[32];
        snprintf(digits, sizeof digits, format, value);
        add(digits);
    }
    // The width counts from the start of the line, not from the last text added; a line already
    // that long stays as it is.
    void padTo(int width) {
        while (length < width && length < kLineBytes - 1) text[length++] = ' ';
        text[length] = 0;
    }
};

// Room for `more` bytes and the terminator; the buffer doubles when the text
// passes it, as long as memory lasts.
bool reserve(int more) {
    if (!textBuffer) {
        textBuffer = (char*)memAlloc(kAlistTextBytes, "TEXT");
        if (!textBuffer) return false;
        textCapacity = kAlistTextBytes;
        textLength = 0;
        textBuffer[0] = 0;
        textFull = false;
    }
    if (textLength + more + 1 <= textCapacity) return true;
    int want = textCapacity;
    while (want < textLength + more + 1) {
        // Tested before doubling, so want stops at kMaxTextBytes and cannot overflow an int. With
        // 1048570 of 1048576 bytes used and 20 more asked for, 1048591 are needed and one doubling
        // to 2097152 is enough.
        if (want > kMaxTextBytes / 2) return false;
        want *= 2;
    }
    // The old buffer is given up only once the new one exists, so a failed allocation leaves the
    // text built so far intact.
    char* bigger = (char*)memAlloc((size_t)want, "TEXT");
    if (!bigger) return false;
    memcpy(bigger, textBuffer, (size_t)textLength + 1);
    memFree(textBuffer);
    textBuffer = bigger;
    textCapacity = want;
    return true;
}

// Appends all n bytes or none. After one refusal textFull also turns away shorter texts that would
// still fit, until alistFreeText clears it.
void emit(const char* s, int n) {
    if (textFull) return;
    if (!reserve(n)) {
        textFull = true;
        return;
    }
    memcpy(textBuffer + textLength, s, (size_t)n);
    textLength += n;
    textBuffer[textLength] = 0;
}

void emitLine(Line& line) {
    line.add("\n");
    emit(line.text, line.length);
}

void emitText(const char* s) { emit(s, (int)strlen(s)); }

// Fills six words, year to second; the seventh word of a document's date is left to the caller.
void localTime(int32_t out[6]) {
    sosLocalTime t = {};
    if (appSystem) {
        appSystem->getLocalTime(&t);
    } else {
        SYSTEMTIME s;
        GetLocalTime(&s);
        t = {s.wYear, s.wMonth, s.wDay, s.wHour, s.wMinute, s.wSecond};
    }
    const int32_t words[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
    memcpy(out, words, sizeof words);
}

// The states of TONE1 to TONE3 SELECT after the value and its folded changes.
int toneMask(const AlistI* step, const AlVal* v) {
    int32_t s[3] = {0, 0, 0};
    // The step's own value goes in first, so a folded record for the same tone replaces it. For id
    // 249 with value 0 and folded 247 = 1 and 251 = 1 the mask is 1 | 4 = 5; a further 249 = 1
    // makes it 7.
    s[(step->id - 247) / 2] = v->value;
    const int count = v->subCount < kAlistMaxSubRecords ? v->subCount : kAlistMaxSubRecords;
    for (int k = 0; k < count; ++k) {
        const AItoge* sub = v->sub[k];
        if (sub && isToneSelect(sub->id)) s[(sub->id - 247) / 2] = sub->value;
    }
    return (s[0] ? 1 : 0) | (s[1] ? 2 : 0) | (s[2] ? 4 : 0);
}

int hundredStep(int32_t v) { return view100() && within(v, 0, 127) ? wem100StepTable[v] : v; }

// The step's valueKind chooses the conversion in the 100-step view; a value outside the range of
// its conversion is shown as stored.
int defaultNumber(const AlistI* step, int32_t v) {
    if (view100()) {
        if (step->valueKind == 1 && within(v, 0, 127)) return wem100StepTable[v];
        if ((step->valueKind == 2 || step->valueKind == 3) && within(v, -64, 63))
            return wemDisplayBipolar(v);
    }
    return v;
}

// The sign is decided by the stored value v and the digits come from shown, which may be
// converted: 63 shown as 50 prints "+50".
void signedNumber(Line& out, int shown, int32_t v) { out.number(v >= 1 ? "+%d" : "%d", shown); }

// Stored 12 is no shift: 13 prints "+1", 12 prints "0" and 2 prints "-10".
void effectShift(Line& out, int32_t v) { out.number(v >= 13 ? "+%d" : "%d", v - 12); }

// The id picks the wording, and for some ids the pair value p then picks between a name, a shift
// and a number. Ids without a branch of their own end in the plain number at the bottom. Nothing
// is appended for ids 256 and 257 or for a value that has no name.
void valueText(Line& out, const AlistI* step, const AlVal* value) {
    const int32_t id = step->id;
    const int32_t v = value->value;
    const int32_t p = value->pairValue;
    const char* name = nullptr;
    if (inRanges(kOnOffIds, id)) {
        out.add(v ? "ON" : "OFF");
    } else if (id == 243) {
        signedNumber(out, v, v);
    } else if (isToneSelect(id)) {
        out.add(toneMask(step, value) ? "ON" : "OFF");
    } else if (id == 252) {
        out.add(nameOf(kModSwitch, v));
    } else if (id == 256 || id == 257) {
        // no value text
    } else if (id == 263) {
        // The second number depends on the name being found, so a wave outside the list leaves the
        // whole text empty. Wave 6 with pair 1 gives "SUPER SAW   2".
        if ((name = nameOf(kWaveNames, v))) {
            out.add(name);
            out.number("   %d", p + 1);
        }
    } else if (id == 264) {
        out.add(nameOf(kWaveOctave, v));
    } else if (inRanges(kSignedIds, id)) {
        signedNumber(out, defaultNumber(step, v), v);
    } else if (id == 272) {
        out.add(nameOf(kFilterModes, v));
    } else if (id == 273) {
        out.add(nameOf(kSlopes, v));
    } else if (id == 275) {
        signedNumber(out, 10 * v, v);
    } else if (id == 290 || id == 300) {
        out.add(nameOf(kShapes, v));
    } else if (id == 293 || id == 303) {
        out.add(nameOf(kSyncRates, v));
    } else if (id == 309) {
        out.add(nameOf(kDistortions, v));
    } else if (id == 312) {
        out.number("%d", p == 1 || p == 2 ? v + 1 : v);
    } else if (id == 343) {
        out.add(nameOf(kFlangers, v));
    } else if (id == 345) {
        if (p == 3)
            effectShift(out, v);
        else
            out.number("%d", v);
    } else if (id == 365) {
        out.add(nameOf(kDelays, v));
    } else if (id == 368) {
        out.add(nameOf(kDelayTimes, v));
    } else if (id == 390 || id == 464) {
        if (p == 1)
            out.add(nameOf(kReverbs, v));
        else
            out.number("%d", v);
    } else if (id == 452) {
        // Read from the current parameter image, not from the step, so the same stored 5 is "TYPE
        // 6" while this cell is 1 or 2 and a number otherwise.
        const int32_t type = paramImageCurrent.cells[186];
        if (type == 1 || type == 2)
            out.add(nameOf(kDistortionTypes, v));
        else
            out.number("%d", defaultNumber(step, v));
    } else if (id == 455) {
        if (p == 3)
            effectShift(out, v);
        else
            out.number("%d", hundredStep(v));
    } else if (id == 456 || id == 457) {
        // Pair 3 keeps the stored number even in the 100-step view: 127 stays 127 instead of
        // becoming 100.
        out.number("%d", p == 3 ? v : hundredStep(v));
    } else if (id == 459 || id == 460 || id == 463) {
        out.number("%d", hundredStep(v));
    } else if (id == 461) {
        out.number("%d", v);
    } else if (id == 465) {
        out.number("%d", within(v, 0, 127) ? wemDisplayThird(v) : v);
    } else if (within(id, 544, 549)) {
        out.add(kToneCopies[id - 544]);
    } else {
        out.number("%d", defaultNumber(step, v));
    }
}

void stepName(Line& out, const AlistI* step) {
    // Widths are measured from here because the export has already put the tree branch on the
    // line.
    const int start = out.length;
    if (isToneSelect(step->id)) {
        const AlVal* v = step->currentValue ? step->currentValue : alistNewestValue(step);
        const char* name = v ? kToneSelections[toneMask(step, v)] : nullptr;
        // With no value, or with all three tones off, the step falls back to its own tone: id 251
        // gives 1 << 2 = 4, "TONE3 SELECT".
        out.add(name ? name : kToneSelections[1 << ((step->id - 247) / 2)]);
        out.padTo(start + kToneNameWidth);
    } else if (within(step->id, 544, 549)) {
        out.add("TONE COPY");
        out.padTo(start + kToneNameWidth);
    } else {
        out.add(step->label);
        out.padTo(start + kLabelWidth);
    }
}

// The comment's lines, split at CR and LF, empty ones left out.
void commentBlock(const AlistI* step) {
    if (!step->comment[0]) return;
    emitText("             [COMMENT]\n");
    WCHAR part[kAlistCommentUnits + 1];
    // One UTF-16 unit takes at most three bytes in UTF-8, and a surrogate pair four for its two
    // units, so a full comment fits with its terminator.
    char utf8[3 * kAlistCommentUnits + 1];
    int n = 0;
    // Runs one step past the last unit and takes a zero there, so a comment that fills its array
    // without a terminator still gets its last line written.
    for (int k = 0; k <= kAlistCommentUnits; ++k) {
        const WCHAR c = k < kAlistCommentUnits ? step->comment[k] : 0;
        if (c != 0 && c != '\r' && c != '\n') {
            part[n++] = c;
            continue;
        }
        if (n > 0) {
            part[n] = 0;
            int bytes = 0;
            rukWideToUtf8(part, utf8, &bytes);
            Line line;
            line.add("               ");
            line.add(utf8);
            emitLine(line);
            n = 0;
        }
        if (c == 0) break;
    }
}

void headerSection(const char* heading, const char* text, int limit) {
    emitText(heading);
    Line line;
    line.add("    ");
    line.add(text, limit);
    // emitLine adds another line feed, which leaves a blank line after the section.
    line.add("\n");
    emitLine(line);
}

}  // namespace

void alistStepNameText(const AlistI* step, char* out, int capacity) {
    if (!out || capacity <= 0) return;
    out[0] = 0;
    if (!step) return;
    Line line;
    stepName(line, step);
    snprintf(out, (size_t)capacity, "%s", line.text);
}

void alistStepValueText(const AlistI* step, const AlVal* value, char* out, int capacity) {
    if (!out || capacity <= 0) return;
    out[0] = 0;
    if (!step || !value) return;
    Line line;
    valueText(line, step, value);
    snprintf(out, (size_t)capacity, "%s", line.text);
}

int alistMakeText(sAlist* doc) {
    // reserve(0) creates the buffer before anything is written. Failing here gives -1; running out
    // of room later sets textFull, and the result is still 0.
    if (!doc || !reserve(0)) return -1;
    headerSection("[TITLE]\n", doc->title, kAlistTitleChars);
    headerSection("[CREATED BY]\n", doc->creator, kAlistCreatorChars);

    int32_t date[6];
    memcpy(date, doc->date, sizeof date);
    // Works on a copy, so a document without a date shows the present time and stays undated.
    if (!date[0] && !date[1] && !date[2] && !date[3] && !date[4] && !date[5]) localTime(date);
    char stamp[96];
    snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d", date[0], date[1], date[2],
             date[3], date[4], date[5]);
    headerSection("[DATE]\n", stamp, (int)sizeof stamp);

    emitText(view100() ? "[ACTION LIST]  (Show Parameters in 100 Steps)\n"
                       : "[ACTION LIST]  (Show Parameters in 128 Steps)\n");
    for (AlistI* g = alistFirst(doc->items); g; g = g->next) {
        Line group;
        group.add(g->label);
        emitLine(group);
        for (AlistI* p = alistFirst(g->children); p; p = p->next) {
            Line part;
            part.add(" +--- ");
            part.add(p->label);
            emitLine(part);
            for (AlistI* s = alistFirst(p->children); s; s = s->next) {
                Line line;
                line.add("       +--- ");
                stepName(line, s);
                line.add(": ");
                // A step without values keeps its name and colon, with nothing after them.
                if (const AlVal* v = alistNewestValue(s)) valueText(line, s, v);
                emitLine(line);
                commentBlock(s);
            }
        }
    }
    return 0;
}

int alistWriteText(rukFile* file, sAlist* doc) {
    if (!doc) return 0;
    if (doc->modified) {
        // Stamped before the text is built, so that the [DATE] section shows the new time. The
        // modified flag is left set.
        localTime(doc->date);
        doc->date[6] = 0;
    }
    FILE* stream = file ? file->stream : nullptr;
    // Written straight to the stream, so the shared buffer, which printing uses too, holds no
    // mark.
    if (stream) fwrite("\xEF\xBB\xBF", 1, 3, stream);
    alistMakeText(doc);
    if (stream && textBuffer) fwrite(textBuffer, 1, (size_t)textLength, stream);
    alistFreeText();
    return 0;
}

int alistFreeText() {
    if (textBuffer) memFree(textBuffer);
    textBuffer = nullptr;
    textLength = 0;
    textCapacity = 0;
    textFull = false;
    return 0;
}

// The pointer holds until the text next grows or is freed, since reserve may move it to a larger
// buffer.
const char* alistTextData() { return textBuffer; }
int alistTextLength() { return textLength; }

int alistPrintText(CosWinI* window) {
    sAlist* doc = alistCurrentDoc;
    if (!doc || !doc->items.head) {
        appWindowMessageBox(appMessageParent(), getString(kStringNoList), 0);
        return -1;
    }
    alistMakeText(doc);
    // Without a window or a buffer the result is 0. The text is freed only after printText has
    // returned.
    const int printed = window && textBuffer ? window->printText(textBuffer) : 0;
    alistFreeText();
    return printed;
}
