/*
 * Builds and runs a panel whose widgets are handed the addresses of the values they stand for:
 * slots of paramSystemValues, and one cell of the current patch image for the patch tempo. build
 * makes the widgets once and ends in update, which refreshes them and then overwrites the tune
 * field with a frequency looked up in kTuneTable. Input goes to widgets whose sprites are visible,
 * while drawing goes through the whole list in the order of adding. systemClockSource reads its
 * slot directly, so it needs no panel.
 */
#include "fr_system.h"

#include "param_model.h"

#include <stdio.h>

#include <initializer_list>

namespace {

const int kParamMasterLevel = 138;
const int kParamChannel = 147;
const int kParamTxEditData = 155;
const int kParamPatchTempo = 238;
const int kTuneCentre = 1024;
const int kTuneLowestTenths = 4153;

const char* const kClockRows[4] = {"PATCH ", "SYSTEM", "MIDI  ", "USB   "};
const char* const kChannelRows[16] = {"1", "2",  "3",  "4",  "5",  "6",  "7",  "8",
                                      "9", "10", "11", "12", "13", "14", "15", "16"};
const int kKeyFaces[4] = {kPicButton, kPicButtonPressed, 180, 181};

// The system block starts at id 135, so an id's slot is its distance from there: 139, the master
// tune, is slot 4. Nothing checks the range, so pass only ids of that block.
int32_t* systemValue(int id) { return &paramSystemValues[id - 135]; }

}  // namespace

// Must stay in ascending order, because systemTuneTenths stops at the first entry that is not
// below the offset. Entry 247 holds 0, which is 440.0 Hz; entry 0 is 415.3 Hz and entry 508 is
// 466.1 Hz.
const int16_t kTuneTable[kTuneEntries] = {
    -1000, -996, -991, -987, -983, -979, -975, -971, -966, -962, -958, -954, -950, -946, -941, -937,
    -933,  -929, -925, -921, -917, -912, -908, -904, -900, -896, -892, -888, -883, -879, -875, -871,
    -867,  -863, -859, -854, -850, -846, -842, -838, -834, -830, -825, -821, -817, -813, -809, -805,
    -801,  -797, -793, -788, -784, -780, -776, -772, -768, -764, -760, -755, -751, -747, -743, -739,
    -735,  -731, -727, -723, -719, -714, -710, -706, -702, -698, -694, -690, -686, -682, -678, -673,
    -669,  -665, -661, -657, -653, -649, -645, -641, -637, -633, -629, -624, -620, -616, -612, -608,
    -604,  -600, -596, -592, -588, -584, -580, -576, -571, -567, -563, -559, -555, -551, -547, -543,
    -539,  -535, -531, -527, -523, -519, -515, -511, -507, -502, -498, -494, -490, -486, -482, -478,
    -474,  -470, -466, -462, -458, -454, -450, -446, -442, -438, -434, -430, -426, -422, -418, -414,
    -410,  -406, -402, -398, -393, -389, -385, -381, -377, -373, -369, -365, -361, -357, -353, -349,
    -345,  -341, -337, -333, -329, -325, -321, -317, -313, -309, -305, -301, -297, -293, -289, -285,
    -281,  -277, -273, -269, -265, -261, -257, -253, -249, -245, -241, -237, -233, -229, -225, -221,
    -217,  -213, -209, -205, -201, -197, -193, -189, -185, -181, -177, -173, -170, -166, -162, -158,
    -154,  -150, -146, -142, -138, -134, -130, -126, -122, -118, -114, -110, -106, -102, -98,  -94,
    -90,   -86,  -82,  -78,  -74,  -70,  -67,  -63,  -59,  -55,  -51,  -47,  -43,  -39,  -35,  -31,
    -27,   -23,  -19,  -15,  -11,  -7,   -3,   0,    3,    7,    11,   15,   19,   23,   27,   31,
    35,    39,   43,   47,   51,   54,   58,   62,   66,   70,   74,   78,   82,   86,   90,   94,
    98,    101,  105,  109,  113,  117,  121,  125,  129,  133,  137,  141,  144,  148,  152,  156,
    160,   164,  168,  172,  176,  180,  183,  187,  191,  195,  199,  203,  207,  211,  215,  218,
    222,   226,  230,  234,  238,  242,  246,  250,  253,  257,  261,  265,  269,  273,  277,  280,
    284,   288,  292,  296,  300,  304,  308,  311,  315,  319,  323,  327,  331,  335,  338,  342,
    346,   350,  354,  358,  362,  365,  369,  373,  377,  381,  385,  389,  392,  396,  400,  404,
    408,   412,  415,  419,  423,  427,  431,  435,  438,  442,  446,  450,  454,  458,  462,  465,
    469,   473,  477,  481,  484,  488,  492,  496,  500,  504,  507,  511,  515,  519,  523,  527,
    530,   534,  538,  542,  546,  549,  553,  557,  561,  565,  568,  572,  576,  580,  584,  587,
    591,   595,  599,  603,  606,  610,  614,  618,  622,  625,  629,  633,  637,  641,  644,  648,
    652,   656,  660,  663,  667,  671,  675,  679,  682,  686,  690,  694,  697,  701,  705,  709,
    713,   716,  720,  724,  728,  731,  735,  739,  743,  746,  750,  754,  758,  762,  765,  769,
    773,   777,  780,  784,  788,  792,  795,  799,  803,  807,  810,  814,  818,  822,  825,  829,
    833,   837,  840,  844,  848,  852,  855,  859,  863,  867,  870,  874,  878,  882,  885,  889,
    893,   897,  900,  904,  908,  911,  915,  919,  923,  926,  930,  934,  938,  941,  945,  949,
    953,   956,  960,  964,  967,  971,  975,  979,  982,  986,  990,  993,  997};

void CwemFrSystem::build() {
    sprite = wemSpriteNew(kPicSystemPlate);
    if (!sprite) return;
    wemSpriteSetTopLeft(sprite, 0, 0);
    // Widgets are made only while the frame holds none, so a repeated build does not add a second
    // set.
    if (widgetCount == 0) {
        // The steps shared by the widgets: the frame lists it, it gets its id and the address of
        // its cell, and its sprite, if there is one, is hung on the plate at the given position.
        auto put = [this](CwemUIObjBase* w, int id, float x, float y, int32_t* cell) {
            addWidget(w);
            w->setParamId(id);
            w->bindCell(cell);
            if (w->sprite) {
                w->sprite->parent = sprite;
                wemSpriteSetPos(w->sprite, x, y);
            }
        };
        level = new CwemUISlider();
        level->createDefault();
        put(level, kParamMasterLevel, -122, 15, systemValue(kParamMasterLevel));
        if (level->edit && level->edit->sprite) wemSpriteSetPos(level->edit->sprite, 0, 50);

        tune = new CwemUIVolume();
        tune->createDefault();
        put(tune, kParamMasterTune, -60, -2, systemValue(kParamMasterTune));
        if (tune->edit) {
            // This field's text comes from systemShowTune, in hertz rather than in the knob's own
            // units, so it is not open to editing.
            tune->edit->editable = 0;
            if (tune->edit->sprite) {
                tune->edit->sprite->width = 40;
                tune->edit->sprite->height = 12;
            }
        }

        systemTempo = new CwemUIVolume();
        systemTempo->createDefault();
        put(systemTempo, kParamSystemTempo, 126, -38, systemValue(kParamSystemTempo));
        // The patch's own tempo sits under it, never shown: the system tempo stands for it.
        patchTempo = new CwemUIVolume();
        patchTempo->createDefault();
        // Bound to the patch image instead of the system values, and placed exactly where the
        // system tempo sits; update settles which of the two is visible.
        put(patchTempo, kParamPatchTempo, 126, -38, &paramImageCurrent.cells[kCellPatchTempo]);

        clockSource = new CwemUIListEdit();
        clockSource->createDefault();
        clockSource->setRowCount(4);
        for (int i = 0; i < 4; ++i) clockSource->item[i] = kClockRows[i];
        put(clockSource, kParamClockSource, 70, -56, systemValue(kParamClockSource));

        channel = new CwemUIListEdit();
        channel->createDefault();
        channel->setRowCount(16);
        for (int i = 0; i < 16; ++i) channel->item[i] = kChannelRows[i];
        put(channel, kParamChannel, 63, 61, systemValue(kParamChannel));

        txEditData = new CwemUIButton();
        txEditData->createFromTextures(kKeyFaces, 4);
        put(txEditData, kParamTxEditData, 125, 63, systemValue(kParamTxEditData));
    }
    // Run before the first draw, so that the tune field already holds a frequency and the hidden
    // tempo knob is already hidden.
    update();
    flags |= kFrameRedraw | kFrameFixedV | kFrameFixedH;
}

void CwemFrSystem::update() {
    refreshWidgets();
    // Comes after the refresh, so that the frequency is the text that stays in the field whatever
    // the refresh put there.
    systemShowTune(this);
    for (CwemUIVolume* k : {systemTempo, patchTempo})
        if (k) k->flags &= ~kWidgetDisabled;
    // Hiding the sprite also keeps input away from this knob, since handleInput passes over
    // invisible sprites. Otherwise both knobs at this position would be offered the same input.
    if (patchTempo && patchTempo->sprite) patchTempo->sprite->visible = 0;
    if (systemTempo && systemTempo->sprite) systemTempo->sprite->visible = 1;
}

int CwemFrSystem::handleInput(InputState in) {
    int used = 0;
    // The loop does not stop at the first widget that uses the input; later visible ones are
    // offered it too, and the result is 1 if at least one took it.
    for (int i = 0; i < widgetCount; ++i) {
        CwemUIObjBase* w = widgets[i];
        if (w->sprite && wemSpriteVisible(w->sprite) && w->handleInput(in) == 1) used = 1;
    }
    return used;
}

void CwemFrSystem::drawChildren() {
    for (int i = 0; i < widgetCount; ++i) widgets[i]->draw();
}

int systemTuneTenths(int tuneValue) {
    // A value of 1024 is offset 0, which finds entry 247 and gives 4400. A value of 1025 is offset
    // 1; the next entry not below it is 3, at 248, so the result rounds up to 4401. Offsets of
    // -1000 and less give 4153, and those above 997 run off the end and give 4662. The index is
    // tested before the table is read, so the end is never overrun.
    const int v = tuneValue - kTuneCentre;
    int i = 0;
    while (i < kTuneEntries && kTuneTable[i] < v) ++i;
    return kTuneLowestTenths + i;
}

void systemShowTune(CwemFrSystem* panel) {
    if (!panel || !panel->tune || !panel->tune->edit) return;
    char text[16];
    // Dividing by 10.0 keeps the tenth: 4400 becomes "440.0". The results span 415.3 to 466.2,
    // five characters, well within the buffer.
    snprintf(text, sizeof text, "%0.1f", systemTuneTenths(panel->tune->getValue()) / 10.0);
    panel->tune->edit->setText(text);
}

int systemClockSource() { return *systemValue(kParamClockSource); }
