// The tone rules of the synthesizer screen (SELECT, SW, the editor's section switches
// and solo, the modulation interlock), the folding and layout of the tone rows and the
// two edit pages.
#include "synth_screen.h"

#include "patch_file.h"
#include "synth_panels.h"

#include "param_model.h"
#include "wem_widget.h"

#include <initializer_list>

namespace {

// Parameter ids to search for. The panels of all three tones use the same ids, so an id names a
// single widget only within one frame.
const int kFilterMode = 272, kMonoSw = 242, kModSw = 252;

// Null while the screen has no parameter image. Neither tone nor offset is checked against a
// range.
int32_t* toneCell(CwemUISynth* s, int tone, int offset) {
    return s->paramImage ? &s->paramImage->cells[toneBase(tone) + offset] : nullptr;
}

// Without an image every value reads as 0, so each tone counts as switched off and not selected.
int toneValue(CwemUISynth* s, int tone, int offset) {
    const int32_t* c = toneCell(s, tone, offset);
    return c ? *c : 0;
}

// Writes a tone's SELECT and sends it when it moved from `before`.
void setSelect(CwemUISynth* s, int tone, int value, int before) {
    if (CwemFrTone* h = s->header(tone)) toneSetSelect(h, value, value != before ? 1 : 0);
}
// For a tone whose cell has not been touched by a click: the value before the change is still in
// the cell and is read ahead of the write.
void setSelect(CwemUISynth* s, int tone, int value) {
    setSelect(s, tone, value, toneValue(s, tone, kToneSelect));
}

void markRows(CwemUISynth* s) {
    // The range takes in the tone headers and their panels. It depends on the order of the kinds,
    // with these directly before kFrEffect.
    for (int k = kFrTone1; k < kFrEffect; ++k) s->mark(k);
    s->mark(kFrMod);
    s->mark(kFrBend);
}

// The clicked SELECT widget's cell already holds the click; its capture value tells
// whether it changed.
void selectOnly(CwemUISynth* s, int tone, const CwemUIObjBase* clickedSelect) {
    // With tone 1 selected and tone 3 clicked, tone 1 goes from 1 to 0 and is sent, tone 2 stays 0
    // and is not. Tone 3's cell already reads 1, but its capture value is 0, so it is sent as
    // well. Clicking the selected tone writes the 1 back and sends nothing.
    for (int t = 0; t < 3; ++t) {
        const int v = t == tone ? 1 : 0;
        if (t == tone && clickedSelect)
            setSelect(s, t, v, clickedSelect->lastValue);
        else
            setSelect(s, t, v);
    }
}

// Writes only the cell and the look of the widget. A missing widget is skipped, so callers can
// pass on a failed search.
void setForced(CwemUIObjBase* w, int value, bool disabled) {
    if (!w) return;
    w->writeCell(value);
    if (disabled)
        w->flags |= kWidgetDisabled;
    else
        w->flags &= ~kWidgetDisabled;
    w->refresh();
}

}  // namespace

void synthToneSwitch(CwemUIObjBase* w, CwemUISynth* s) {
    CwemFrame* clicked = w->owner;
    if (!clicked) return;
    // Brings the clicked header's flags in line with the click, because the rules below read the
    // flags and not the cells.
    clicked->update();
    const int tone = clicked->kind - kFrTone1;
    if (tone < 0 || tone > 2) return;
    bool select[3], on[3];
    for (int t = 0; t < 3; ++t) {
        const unsigned f = s->header(t) ? s->header(t)->toneFlags : 0;
        select[t] = (f & 0x20) != 0;
        on[t] = (f & 0x40) != 0;
    }
    // The SELECT ids are 247, 249 and 251. Whatever else arrives from a header is treated as its
    // SW.
    const bool isSelect = w->getParamId() == 247 + 2 * tone;
    // Tells whether a tone other than the clicked one has the given state. This is what protects
    // the last selected and the last sounding tone.
    auto another = [&](const bool* v) {
        for (int t = 0; t < 3; ++t)
            if (t != tone && v[t]) return true;
        return false;
    };
    CwemFrTone* h = s->header(tone);
    // With Control held each SELECT goes its own way, except that the last selected tone is set
    // back to 1.
    if (s->input.controlHeld) {
        if (isSelect)
            setSelect(s, tone, another(select) ? (select[tone] ? 1 : 0) : 1, w->lastValue);
    } else if (isSelect) {
        selectOnly(s, tone, w);
    } else {
        // With only tone 1 on, switching it off finds no other tone on, so it is written back as
        // 1. If tone 3 is on too, tone 1's new 0 stands.
        toneSetSwitch(h, another(on) ? (on[tone] ? 1 : 0) : 1);
        // Reads the cell that was just written. A tone that is on becomes the only selected one.
        // No SELECT was clicked, so no capture value is handed over.
        if (toneValue(s, tone, kToneSw)) selectOnly(s, tone, nullptr);
    }
    // The rules may have changed all three tones, not only the clicked one.
    for (int t = 0; t < 3; ++t)
        if (s->header(t)) s->header(t)->update();
    markRows(s);
    // The interlock depends on tones 1 and 2 being on, so it is worked out again after every click
    // here.
    synthRefreshMod(s, 0, 0);
}

void synthLinkSelectedTones(CwemUISynth* s, CwemUIObjBase* w) {
    CwemFrame* p = w->owner;
    const int id = w->getParamId();
    if (!p || id == 0) return;
    const int tone = synthToneOfKind(p->kind);
    // Acts only for a widget in a tone panel whose own tone is selected. Editing an unselected
    // tone leaves the others alone.
    if (tone < 0 || p->kind < kFrTonePanels || !toneValue(s, tone, kToneSelect)) return;
    // Each tone has four panels in a row, so a panel 6 kinds after the first is tone 2's (6 / 4 =
    // 1) and of family 2 (6 % 4).
    const int family = (p->kind - kFrTonePanels) % 4;
    const int value = w->readCell(w->getValue());
    for (int t = 0; t < 3; ++t) {
        if (t == tone || !toneValue(s, t, kToneSelect)) continue;
        CwemFrame* other = s->panel(t, family);
        // The same id finds the matching widget in the other tone's panel. One that is missing or
        // has no cell is passed over.
        CwemUIObjBase* twin = other ? other->findObjByParam(id) : nullptr;
        if (!twin || !twin->getCell()) continue;
        // The cells hold the instrument's values (the filter MODE's list maps its rows).
        twin->writeCell(value);
        s->refresh(other->kind);
        synthWakeSection(s, other);
    }
}

void synthRefreshMod(CwemUISynth* s, int fromModSw, int reapply) {
    CwemFrame* mod = s->frames[kFrMod];
    CwemUIObjBase* modSw = mod ? mod->findObjByParam(kModSw) : nullptr;
    const int modValue = modSw ? modSw->readCell(0) : 0;
    // Only a click on the modulation switch itself may turn tone 2 on, and only for the values 1
    // and 2. Tone 2 then also becomes the only selected tone.
    if (fromModSw == 1 && (modValue == 1 || modValue == 2) && !toneValue(s, 1, kToneSw)) {
        static constexpr int kSelect[3] = {0, 1, 0};
        for (int t = 0; t < 3; ++t) setSelect(s, t, kSelect[t]);
        if (s->header(1)) toneSetSwitch(s->header(1), 1);
    }
    // Read after the step above, so that a tone 2 switched on just now already counts.
    const bool on12 = toneValue(s, 0, kToneSw) && toneValue(s, 1, kToneSw);
    for (int t = 0; t < 2; ++t)
        if (CwemFrTone* h = s->header(t)) {
            unsigned& f = h->toneFlags;
            // Only the headers of tones 1 and 2 carry this bit, for any modulation value other
            // than 0.
            f = (modValue != 0 && on12) ? (f | 0x80) : (f & ~0x80u);
        }
    CwemFrame* filter = s->panel(0, kPanelFilter);
    CwemUIObjBase* mode = filter ? filter->findObjByParam(kFilterMode) : nullptr;
    CwemUIObjBase* mono =
        s->frames[kFrLeft] ? s->frames[kFrLeft]->findObjByParam(kMonoSw) : nullptr;
    // Value 1 alone takes over the filter mode and the mono switch. Value 2 releases them like 0
    // does.
    if (modValue == 1 && on12) {
        // This runs after every tone click, and modForced keeps it from writing the same values
        // again each time. A caller that needs them written once more sets reapply.
        if (!s->modForced || reapply) {
            setForced(mode, 0, true);
            setForced(mono, 1, true);
            s->modForced = 1;
        }
    } else if (s->modForced) {
        // The cells were overwritten while forced, so the former values come from the shadows.
        // With a shadow of 3 the mode goes from the forced 0 back to 3.
        setForced(mode, tone1FilterModeShadow, false);
        setForced(mono, monoSwShadow, false);
        s->modForced = 0;
    }
    for (int t = 0; t < 3; ++t)
        if (s->header(t)) s->header(t)->update();
    markRows(s);
    s->refresh(kFrBG);
}

void synthOscSolo(CwemUISynth* s, CwemUIObjBase* w) {
    CwemFrame* p = w->owner;
    if (!p) return;
    // Has to come first: the switched-off flags read at the end must already include this click.
    p->update();
    const int id = w->getParamId();
    if (id < 550 || id > 561) return;
    // The ids come in groups of three, one id per tone: 557 gives (557 - 550) % 3 = 1, tone 2, and
    // 559 gives 0, tone 1.
    const int tone = (id - 550) % 3;
    CwemFrame* lfo = s->panel(tone, kPanelLfo);
    CwemFrame* filter = s->panel(tone, kPanelFilter);
    CwemFrame* amp = s->panel(tone, kPanelAmp);
    // The last group, 559 to 561, is the solo buttons. The ids below it are section switches.
    if (id >= 559) {
        CwemFrRight* right = synthRight(s);
        CwemUIObjBase* fx =
            right && right->widgetCount > 0 ? right->widgets[kRightEffectsSw] : nullptr;
        const int solo = w->readCell(0);
        // Ending the solo switches all three sections on, whatever they were before it began.
        for (CwemFrame* f : {lfo, filter, amp})
            if (f) panelSetSwitch(f, 1, solo ? 0 : 1);
        // The solo clears only the cell of the effects switch. kRightEffectsOn keeps the user's
        // choice, so the effects return afterwards only if they were on.
        if (solo) {
            if (fx) {
                fx->writeCell(0);
                fx->refresh();
            }
        } else if (right && (right->rightFlags & kRightEffectsOn) && fx) {
            fx->writeCell(1);
            fx->refresh();
        }
        s->mark(kFrRight);
        s->mark(kFrLine);
        s->mark(kFrBG);
        return;
    }
    // A section switch was clicked. If that leaves LFO, filter or amp on, the oscillator no longer
    // sounds alone and its solo is cleared.
    bool anyOn = false;
    for (CwemFrame* f : {lfo, filter, amp})
        if (f && !(panelFlagsOf(f) & kPanelSwitchedOff)) anyOn = true;
    if (anyOn)
        if (CwemFrame* osc = s->panel(tone, kPanelOsc)) oscClearSolo(osc);
}

void synthLayoutCords(CwemUISynth* s) {
    CwemFrLine* cords = s->cords();
    if (!cords) return;
    if (s->editPage() == 0)
        layoutToneCords(cords, s->header(0), s->header(1), s->header(2));
    else
        layoutEffectCords(cords);
}

void synthToggleToneFold(CwemUISynth* s, CwemFrTone* h) {
    // Flips the fold bit first. Everything below reads the new state.
    toneToggleFold(h);
    const int tone = h->kind - kFrTone1;
    const bool folded = (h->toneFlags & 0x10) != 0;
    for (int f = 0; f < 4; ++f) s->show(kFrTonePanels + 4 * tone + f, !folded);
    // Stacks the headers from y = 113 by their visible heights, one pixel apart. A header is 238
    // high and shows 0.2 of that when folded, so the next top is 113 + 238 + 1 = 352, or 113 +
    // 47.6 + 1 = 161.6 below a folded one.
    float y = 113.0f;
    for (int t = 0; t < 3; ++t) {
        CwemFrame* hh = s->header(t);
        if (!hh || !hh->sprite) continue;
        CwemSprite* sp = hh->sprite;
        const float w = sp->cropX * sp->width, hgt = sp->cropY * sp->height;
        // Sprites are placed by their centres. The left edge stays at 72 whatever part of the
        // width is showing.
        float x = 72.0f + w / 2, cy = y + hgt / 2;
        // A sprite with a parent takes positions relative to it, so the window position is
        // converted.
        if (sp->parent) {
            const WemPoint a = wemSpriteAbsPos(sp->parent);
            x -= a.x;
            cy -= a.y;
        }
        wemSpriteSetPos(sp, x, cy);
        hh->place(s->input);
        y += hgt + 1.0f;
    }
    if (CwemFrame* mod = s->frames[kFrMod]) {
        // The modulation frame moves with tone 1's fold alone.
        const bool tone1Folded = s->header(0) && (s->header(0)->toneFlags & 0x10);
        if (mod->sprite) wemSpriteSetPos(mod->sprite, 120.0f, tone1Folded ? 165.0f : 355.0f);
    }
    // The cords are drawn to the headers' positions, so they come after the stacking.
    synthLayoutCords(s);
    // The widget under the balloon may just have moved or been hidden.
    synthHideBalloon(s);
}

void synthLayoutToneRow(CwemUISynth* s, CwemFrTone* h) {
    const int tone = h->kind - kFrTone1;
    if (tone < 0 || tone > 2 || !h->sprite) return;
    float w[4] = {};
    for (int f = 0; f < 4; ++f) {
        CwemFrame* p = s->panel(tone, f);
        if (p && p->sprite) w[f] = p->sprite->cropX * p->sprite->width;
    }
    float& fraction = h->rowFraction;
    // The visible part of the header, from the panels' visible widths plus 129. With the LFO panel
    // folded to 30: (30 + 225 + 214 + 150 + 129) / 877 = 748 / 877, about 0.853. A missing panel
    // counts as 0 wide.
    fraction = (w[0] + w[1] + w[2] + w[3] + 129.0f) / 877.0f;
    for (CwemSprite* sp : {h->sprite, h->extras[0]}) {
        if (!sp) continue;
        sp->cropX = fraction;
        sp->cornerMode = 1;
    }
    // Keeps the left edge at 72 while the row shrinks: 748 / 2 + 72 = 446 in the example.
    h->sprite->x = 877.0f * fraction / 2 + 72.0f;
    // Half the visible width, 374 in the example. The panels are children of the header, so their
    // positions count from its centre.
    const float E = h->sprite->cropX * h->sprite->width / 2;
    // F is the left edge of the next panel. It starts at 94 - 374 = -280 and grows by each width
    // plus 7. The centres come out at -264, -129.5, 96 and 285, the first two with one extra
    // pixel.
    float F = 94.0f - E;
    float x[4];
    x[0] = F + 1 + w[0] / 2;
    F += w[0] + 7;
    x[1] = F + 1 + w[1] / 2;
    F += w[1] + 7;
    x[2] = F + w[2] / 2;
    F += w[2] + 7;
    x[3] = F + w[3] / 2;
    for (int f = 0; f < 4; ++f) {
        CwemFrame* p = s->panel(tone, f);
        if (p && p->sprite) wemSpriteSetPos(p->sprite, x[f], 0.0f);
    }
    tonePlaceControls(h, 35.5f - E, 0.0f);
    synthLayoutCords(s);
}

void synthMarkToneRow(CwemUISynth* s, int kind) {
    const int tone = kind - kFrTone1;
    if (tone < 0 || tone > 2) return;
    s->mark(kind);
    for (int f = 0; f < 4; ++f) s->mark(kFrTonePanels + 4 * tone + f);
    // Tones 1 and 2 share their space with the modulation frame, tone 3 with the bend pop-up, so
    // that frame has to be redrawn along with the row.
    s->mark(tone < 2 ? kFrMod : kFrBend);
}

void synthSetEditPage(CwemUISynth* s, int page) {
    // Stored first, because the cord layout called from here, also through the folding, reads it
    // to choose between the two pages. Call this only on a real change: a second call with 1 would
    // find all rows folded and note them all as folded by the user.
    s->editPage() = page;
    if (CwemFrMenu* m = synthMenu(s)) m->setPageButtons(page);
    if (CwemFrRight* r = synthRight(s)) {
        if (r->widgetCount > 0 && r->widgets[0]) {
            if (r->widgets[0]->sprite) r->widgets[0]->sprite->visible = page == 0 ? 1 : 0;
            r->widgets[0]->refresh();
        }
        unsigned& f = r->rightFlags;
        f = page == 1 ? (f | kRightEffectPage) : (f & ~kRightEffectPage);
        r->flags |= kFrameRedraw;
    }
    if (page == 1) {
        s->show(kFrEffect, true);
        s->show(kFrToneMini, true);
        for (int t = 0; t < 3; ++t) s->show(kFrTone1 + t, false);
        for (int t = 0; t < 3; ++t) {
            CwemFrTone* h = s->header(t);
            if (!h) continue;
            // An open row is folded for the effect page. A row that was folded already gets its
            // bit in screenFlags instead, so that the way back leaves it folded.
            if (!(h->toneFlags & 0x10)) {
                h->toneFlags |= 0x1;
                synthToggleToneFold(s, h);
                const bool on = s->paramImage && s->paramImage->cells[toneBase(t) + kToneSw];
                if (s->toneMini()) toneMiniSetSwitch(s->toneMini(), t, on ? 1 : 0);
            } else {
                s->screenFlags |= kSynthTone1Folded << t;
            }
        }
        s->show(kFrMod, false);
        synthLayoutCords(s);
        s->screenFlags |= kSynthEffectPage;
    } else {
        s->show(kFrEffect, false);
        s->show(kFrToneMini, false);
        for (int t = 0; t < 3; ++t) s->show(kFrTone1 + t, true);
        for (int t = 0; t < 3; ++t) {
            CwemFrTone* h = s->header(t);
            if (!h) continue;
            const uint32_t bit = kSynthTone1Folded << t;
            // The counterpart: a noted row stays folded and loses its bit, any other folded row is
            // opened.
            if (s->screenFlags & bit)
                s->screenFlags &= ~bit;
            else if (h->toneFlags & 0x10)
                synthToggleToneFold(s, h);
        }
        s->show(kFrMod, true);
        // Not covered by the folding above, which does nothing when all three rows were folded
        // beforehand.
        synthLayoutCords(s);
        s->screenFlags &= ~kSynthEffectPage;
    }
    // Frames were shown, hidden and moved, so the whole screen has to be laid out and drawn again,
    // and the input counts as used.
    s->relayoutPending = s->inputUsed = s->fullRedraw = 1;
}

void synthSetLfoPage(CwemUISynth* s, int page) {
    // One page for all three tones: their LFO panels and the left panel's button always change
    // together.
    s->lfoPage() = page;
    for (int t = 0; t < 3; ++t)
        if (CwemFrame* lfo = s->panel(t, kPanelLfo)) {
            lfo->flags |= kFrameRedraw;
            lfoSetLfoPage(lfo, page);
        }
    if (CwemFrLeft* l = synthLeft(s)) l->setLfoPageButton(page);
    s->mark(kFrBG);
}
