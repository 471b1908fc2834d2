/*
 * Checks the patch menu and the menu bar against a real screen fixture: the tables they are built
 * from, the pixels they draw, the words behind their buttons and the commands they queue. Each
 * test starts with a freshly made frame. Most tests set words or globals directly, call one method
 * and compare fields, button faces or display texts. The command checks rely on commands() handing
 * over what was queued since the last call, so the order of calls within a test matters. One test
 * goes on through the dispatcher to the bytes the instrument receives.
 */
#include "synth_fr_menu.h"

#include "testing/synth_panels_testing.h"

#include "app_state.h"
#include "wem_button.h"
#include "wem_edit.h"

namespace {

using dispatch_testing::cc;
using dispatch_testing::dump;
using dispatch_testing::operator+;

// Both helpers return references into the global array, which starts at parameter 135, so a test
// can write through them.
int32_t& bankLsb() { return paramSystemValues[136 - 135]; }
int32_t& program() { return paramSystemValues[137 - 135]; }

class Menu : public panels_testing::Panels {
protected:
    void SetUp() override {
        Panels::SetUp();
        // A fatal failure in the base SetUp() only returns from that function, so it has to be
        // tested here before the menu is made.
        if (HasFatalFailure()) return;
        menu = make<CwemFrMenu>(6);
        // The tests below index widgets without a check, so a menu that is not full has to stop
        // here.
        ASSERT_EQ(menu->widgetCount, kMenuWidgetCount);
    }
    CwemUIButton* b(int i) { return static_cast<CwemUIButton*>(menu->widgets[i]); }
    CwemUIEdit* display(int i) { return static_cast<CwemUIEdit*>(menu->widgets[i]); }
    std::vector<int> banks() {
        return {menu->bankWords[0], menu->bankWords[1], menu->bankWords[2]};
    }
    // Gives the index of the single lit patch button, -1 when none is lit and -2 when there are
    // several, so one comparison also proves that no second button is lit.
    int litPatch() {
        int lit = -1;
        for (int i = 0; i < kPatchButtons; ++i)
            if (menu->patchWords[i]) lit = lit == -1 ? i : -2;
        return lit;
    }
    CwemFrMenu* menu = nullptr;
};

TEST_F(Menu, BuildsTheTableOfButtons) {
    // The absolute position is the sprite's centre; taking off half the size gives the corner that
    // build() set.
    const WemPoint c = wemSpriteAbsPos(menu->sprite);
    EXPECT_FLOAT_EQ(c.x - menu->sprite->width / 2, 0);
    EXPECT_FLOAT_EQ(c.y - menu->sprite->height / 2, 37);
    EXPECT_EQ(menu->flags & (kFrameRedraw | kFrameFixedV), kFrameRedraw | kFrameFixedV);
    // The expected rows are written out a second time instead of being read from the menu's own
    // table, so a slip in that table shows up here.
    struct {
        int commandId;
        float left, top;
        int32_t* cell;
        bool notify;
    } const rows[kMenuWidgetCount] = {
        {1, 69, 94, &screen.input.screen[1], true},
        {2, 147, 94, &screen.input.screen[1], true},
        {3, 291, 63, &menu->bankWords[0], true},
        {4, 323, 63, &menu->bankWords[1], true},
        {5, 354, 63, &menu->bankWords[2], false},
        {10, 952, 45, &screen.input.screen[5], true},
        {11, 881, 45, &screen.input.screen[6], true},
        {6, 722, 63, nullptr, true},
        {9, 765, 63, nullptr, true},
        {8, 811, 63, &menu->writeOpen, true},
        {14, 423, 63, &menu->letterMode, true},
        {48, 462, 63, &menu->patchWords[0], false},
        {49, 491, 63, &menu->patchWords[1], false},
        {50, 519, 63, &menu->patchWords[2], false},
        {51, 549, 63, &menu->patchWords[3], false},
        {52, 586, 63, &menu->patchWords[4], false},
        {53, 615, 63, &menu->patchWords[5], false},
        {54, 644, 63, &menu->patchWords[6], false},
        {55, 673, 63, &menu->patchWords[7], false},
        {15, 390, 62, &menu->patchOpen, true},
        {0, 385, 57, nullptr, true},
        {0, 370, 57, nullptr, true},
    };
    for (int i = 0; i < kMenuWidgetCount; ++i) {
        SCOPED_TRACE(i);
        CwemUIObjBase* w = menu->widgets[i];
        EXPECT_EQ(w->commandId, rows[i].commandId);
        EXPECT_TRUE(w->flags & kWidgetCommand);
        EXPECT_EQ((w->flags & kWidgetNotify) != 0, rows[i].notify);
        EXPECT_EQ(w->paramId, i == kMenuPatchPopup ? -1 : 0);
        EXPECT_EQ(w->owner, menu);
        EXPECT_EQ(w->sprite->parent, menu->sprite);
        EXPECT_FLOAT_EQ(topLeft(w).x, rows[i].left);
        EXPECT_FLOAT_EQ(topLeft(w).y, rows[i].top);
        // Comparing addresses proves which word a button is bound to, which equal values could not
        // do.
        EXPECT_EQ(w->getCell(), rows[i].cell);
        EXPECT_EQ(w->sprite->flipV, i <= kMenuEffectPage ? 1 : 0);
        // The pop-up button and both displays, widgets 19 to 21, start hidden.
        EXPECT_EQ(w->sprite->visible, i < kMenuPatchPopup ? 1 : 0);
    }
    EXPECT_EQ(b(kMenuTonePage)->sprite->texture, pic(239));
    EXPECT_EQ(b(kMenuWaveViewer)->textureCount, 2);
    for (int i : {kMenuNumberDisplay, kMenuLetterDisplay}) {
        EXPECT_EQ(display(i)->glyphFont->colorR, 1.0f);
        EXPECT_EQ(display(i)->glyphFont->colorG, 0.0f);
        EXPECT_EQ(display(i)->glyphFont->colorB, 0.0f);
    }
    EXPECT_EQ(display(kMenuNumberDisplay)->glyphFont->glyphSet, 3);
    EXPECT_EQ(display(kMenuLetterDisplay)->glyphFont->glyphSet, 4);
}

TEST_F(Menu, DrawsWhereItWasBuilt) {
    // Patch button 1 has its corner at (462, 63), so (475, 71) lies 13 to the right and 8 down,
    // inside its face.
    EXPECT_EQ(drawnAt(menu, 475, 71), colourOf(184));  // patch button 1
    menu->selectPatchButton(0);
    EXPECT_EQ(drawnAt(menu, 475, 71), colourOf(180));
    // The displays show once a patch is chosen; before that only the plate is there. They
    // draw their glyphs into the plate's own display window, without plates of their own.
    menu->showPatchDisplay(0);
    EXPECT_EQ(drawnAt(menu, 372, 60), colourOf(kPicMenuPlate));
    EXPECT_EQ(drawnAt(menu, 395, 69), colourOf(kPicMenuPlate));
    menu->showPatchDisplay(1);
    // The plate still shows at (372, 60), just inside the letter display's corner at (370, 57).
    // That proves the display brings no plate of its own.
    EXPECT_EQ(drawnAt(menu, 372, 60), colourOf(kPicMenuPlate));
    EXPECT_NE(drawnAt(menu, 395, 69), colourOf(kPicMenuPlate));  // the letter
    EXPECT_NE(drawnAt(menu, 410, 69), colourOf(kPicMenuPlate));  // the number beside it
}

TEST_F(Menu, TheProgramChoosesLetterAndNumber) {
    // 13 = 1 * 8 + 5, hence letter 1 and number 5, shown as "B" and "6".
    program() = 13;
    menu->syncPatchFromProgram();
    EXPECT_EQ(menu->patchLetter, 1);
    EXPECT_EQ(menu->patchNumber, 5);
    EXPECT_EQ(litPatch(), 5);
    // syncPatchFromProgram() changes only fields and words, so the texts and button values need
    // this call.
    menu->update();
    EXPECT_STREQ(display(kMenuLetterDisplay)->text, "B");
    EXPECT_STREQ(display(kMenuNumberDisplay)->text, "6");
    EXPECT_EQ(b(kMenuPatch1 + 5)->value, 1);
    // A program outside the 64 patches (a damaged dump or file) keeps the choice.
    for (int p : {64, 127, -1, 1 << 20, INT32_MIN}) {
        program() = p;
        menu->syncPatchFromProgram();
        menu->update();
        EXPECT_EQ(menu->patchLetter, 1) << p;
        EXPECT_EQ(menu->patchNumber, 5) << p;
        EXPECT_EQ(litPatch(), 5) << p;
        EXPECT_STREQ(display(kMenuLetterDisplay)->text, "B");
    }
    // The last valid program gives 7 and 7, the upper edge of both ranges.
    program() = 63;
    menu->syncPatchFromProgram();
    EXPECT_EQ(menu->patchLetter, 7);
    EXPECT_EQ(menu->patchNumber, 7);
}

TEST_F(Menu, BanksFromTheLsbAndFromTheScreen) {
    // Only 0 and 32 have a bank of their own; 64, 96 and even -5 end at the first word.
    const std::pair<int, std::vector<int>> lsbs[] = {
        {0, {0, 1, 0}}, {32, {0, 0, 1}}, {64, {1, 0, 0}}, {96, {1, 0, 0}}, {-5, {1, 0, 0}}};
    for (const auto& [lsb, want] : lsbs) {
        bankLsb() = lsb;
        menu->syncBankFromLsb();
        EXPECT_EQ(banks(), want) << lsb;
        EXPECT_EQ(b(kMenuPresetBank)->value, want[0]);
    }
    // The starting words are often a mix that normal use would not give, so that each word a call
    // must clear or leave alone can be seen. Banks 3 and -1 change nothing.
    struct {
        int bank, on;
        std::vector<int> from, want;
    } const sets[] = {
        {0, 1, {0, 1, 1}, {1, 0, 0}}, {1, 0, {1, 0, 1}, {0, 1, 0}},
        {2, 1, {1, 1, 0}, {0, 0, 1}}, {2, 0, {1, 1, 1}, {1, 1, 0}},  // only the USB word goes
        {3, 1, {0, 1, 1}, {0, 1, 1}}, {-1, 1, {1, 0, 1}, {1, 0, 1}},
    };
    for (const auto& s : sets) {
        // The words are written directly so that no earlier case carries over into the next one.
        for (int i = 0; i < 3; ++i) menu->bankWords[i] = s.from[i];
        menu->setBank(s.bank, s.on);
        EXPECT_EQ(banks(), s.want) << s.bank << " " << s.on;
    }
}

TEST_F(Menu, PatchButtonsChooseNumberOrLetter) {
    menu->patchLetter = 2;
    menu->patchNumber = 0;
    // A release of patch button 4 (index 3): the panel sends nothing of its own.
    click(menu, b(kMenuPatch1 + 3));
    EXPECT_TRUE(commands().empty());
    // The click reaches the screen as a release, while the number changes only through
    // selectPatchButton() below.
    EXPECT_EQ(screen.released, std::vector<CwemUIObjBase*>{b(kMenuPatch1 + 3)});
    // With letterMode 0 the button sets the number and leaves the letter at 2.
    menu->selectPatchButton(3);
    EXPECT_EQ(menu->patchNumber, 3);
    EXPECT_EQ(menu->patchLetter, 2);
    EXPECT_EQ(litPatch(), 3);
    EXPECT_EQ(display(kMenuNumberDisplay)->sprite->visible, 1);
    EXPECT_STREQ(display(kMenuNumberDisplay)->text, "4");
    menu->sendPatchCommand();
    // Letter mode: the button names the letter, the number stays.
    click(menu, b(kMenuLetterMode));
    EXPECT_EQ(menu->letterMode, 1);
    menu->selectPatchButton(6);
    EXPECT_EQ(menu->patchLetter, 6);
    EXPECT_EQ(menu->patchNumber, 3);
    EXPECT_STREQ(display(kMenuLetterDisplay)->text, "G");
    menu->sendPatchCommand();
    // The first id is number 3 plus letter 2 * 8 = 16, counted from 48, which makes 67. Then comes
    // the letter mode button's own command 14. The last has letter 6 * 8 = 48 and makes 99.
    const std::vector<Cmd> want = {{48 + 3 + 16, 1, 0}, {14, 1, 0}, {48 + 3 + 48, 1, 0}};
    EXPECT_EQ(commands(), want);
}

TEST_F(Menu, PatchCommandsStayWithinTheBank) {
    menu->patchLetter = 4;
    menu->patchNumber = 2;
    menu->patchWords[2] = 1;
    // Buttons outside the eight keep the choice.
    for (int n : {8, -1, 100}) menu->selectPatchButton(n);
    EXPECT_EQ(menu->patchNumber, 2);
    EXPECT_EQ(menu->patchLetter, 4);
    EXPECT_EQ(litPatch(), 2);
    // Whatever the fields hold, no press becomes a write command (112 and up) or
    // another command below 48.
    for (auto [letter, number] : {std::pair{8, 0}, {0, 8}, {-1, 7}, {7, -1}, {9, 9}}) {
        menu->patchLetter = letter;
        menu->patchNumber = number;
        menu->sendPatchCommand();
        // update() has to cope with the same bad fields, where it leaves the texts alone.
        menu->update();
    }
    EXPECT_TRUE(commands().empty());
    // The two corners of the range: 0 and 0 give 48, while 7 and 7 give 48 + 63 = 111.
    for (auto [letter, number] : {std::pair{0, 0}, {7, 7}}) {
        menu->patchLetter = letter;
        menu->patchNumber = number;
        menu->sendPatchCommand();
    }
    const std::vector<Cmd> want = {{kPatchCommandFirst, 1, 0}, {kPatchCommandLast, 1, 0}};
    EXPECT_EQ(commands(), want);
}

TEST_F(Menu, ButtonsQueueTheirCommands) {
    // The click turns the shared page word from 0 to 1 and queues command 1.
    click(menu, b(kMenuTonePage));
    EXPECT_EQ(screen.input.screen[1], 1);
    menu->setPageButtons(0);
    EXPECT_EQ(screen.input.screen[1], 0);
    // Any page but 0 counts as 1, and the effect button, bound to the same word, follows.
    menu->setPageButtons(3);
    EXPECT_EQ(screen.input.screen[1], 1);
    EXPECT_EQ(b(kMenuEffectPage)->value, 1);
    click(menu, b(kMenuInitialize));
    click(menu, b(kMenuUserBank));
    click(menu, b(kMenuUsbBank));  // sent by the screen, not by the panel
    // setPageButtons() queues nothing, so only the three clicks on buttons with notify leave a
    // command.
    const std::vector<Cmd> want = {{1, 1, 0}, {6, 1, 0}, {4, 1, 0}};
    EXPECT_EQ(commands(), want);
}

TEST_F(Menu, TheHiddenPatchButtonTakesPressesTheHiddenDisplaysDoNot) {
    const WemPoint p = centre(b(kMenuPatchPopup));
    EXPECT_EQ(menu->offerInput(press(p.x, p.y)), 1);
    // The release completes the click; after it the word is 1 and command 15 is queued.
    menu->offerInput(release(p.x, p.y));
    EXPECT_EQ(menu->patchOpen, 1);
    const std::vector<Cmd> want = {{15, 1, 0}};
    EXPECT_EQ(commands(), want);
    // Drops what the first click left behind, so that the next presses start afresh.
    wemObjClear();
    // A display made editable still gets nothing while it is hidden.
    CwemUIEdit* d = display(kMenuLetterDisplay);
    // Displays are not editable by default, so without this line the hidden and the shown case
    // would look the same.
    d->editable = 1;
    const WemPoint q = centre(d);
    menu->offerInput(press(q.x, q.y));
    EXPECT_EQ(d->editing, 0);
    menu->showPatchDisplay(1);
    menu->offerInput(press(q.x, q.y));
    EXPECT_EQ(d->editing, 1);
}

TEST_F(Menu, TheConnectionCheck) {
    // Nothing pending: nothing changes, nothing is sent.
    menu->bankWords[0] = 1;
    menu->finishConnectionCheck();
    EXPECT_EQ(banks(), (std::vector<int>{1, 0, 0}));
    EXPECT_TRUE(commands().empty());

    menu->bankWords[2] = 1;
    menu->startConnectionCheck();
    EXPECT_EQ(menu->panelFlags & kMenuCheckPending, kMenuCheckPending);
    // Starting the check darkens the USB word and leaves the chosen bank alone.
    EXPECT_EQ(banks(), (std::vector<int>{1, 0, 0}));
    menu->setUsbConnect(1);  // the answer: finished on the screen's next pass
    EXPECT_EQ(menu->panelFlags & kMenuCheckPending, kMenuCheckPending);
    // The button's last value is put back to 0 so that the command queued next counts as a change
    // to 1.
    b(kMenuUsbBank)->lastValue = 0;
    menu->finishConnectionCheck();
    EXPECT_EQ(banks(), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(b(kMenuUsbBank)->value, 1);
    EXPECT_EQ(menu->panelFlags & kMenuCheckPending, 0u);
    // The notify bit was only borrowed for one command and must be gone again.
    EXPECT_EQ(b(kMenuUsbBank)->flags & kWidgetNotify, 0u);
    // The check itself is sent as command 17 with value 0; finishing adds the USB bank's command 5
    // with value 1.
    const std::vector<Cmd> want = {{17, 0, 0}, {5, 1, 0}};
    EXPECT_EQ(commands(), want);
    // A second call finds the pending bit cleared and must not repeat the command.
    menu->finishConnectionCheck();
    EXPECT_TRUE(commands().empty());

    // No USB connection: the check ends without a result.
    menu->startConnectionCheck();
    // Lit by hand, so that the test can see setUsbConnect(0) clear it.
    menu->bankWords[2] = 1;
    menu->setUsbConnect(0);
    EXPECT_EQ(menu->panelFlags & kMenuCheckPending, 0u);
    EXPECT_EQ(menu->bankWords[2], 0);
    menu->finishConnectionCheck();
    // Command 17 alone remains, because finishing after a failed check sends nothing.
    EXPECT_EQ(commands(), (std::vector<Cmd>{{17, 0, 0}}));
}

TEST_F(Menu, TheBlinkShowsTheFacesOfTheChoice) {
    // No patch lit: patch button 1 blinks.
    for (int phase : {1, 0, 1}) {
        menu->setBlinkLook(phase);
        // Phase 1 shows the third picture of the button's four, 180, and phase 0 the first, 184.
        const CwemTexObj* face = pic(phase ? 180 : 184);
        EXPECT_EQ(b(kMenuLetterMode)->sprite->texture, face);
        EXPECT_EQ(b(kMenuPatch1)->sprite->texture, face);
    }
    menu->patchWords[4] = 1;
    menu->setBlinkLook(0);
    EXPECT_EQ(b(kMenuPatch1 + 4)->sprite->texture, pic(184));
    // The lit button has moved to index 4, so the first button keeps the face of the last phase 1
    // call.
    EXPECT_EQ(b(kMenuPatch1)->sprite->texture, pic(180));  // left as it was
    // The word was set without a refresh, and blinking must not change the value either.
    EXPECT_EQ(b(kMenuPatch1 + 4)->value, 0);
    EXPECT_EQ(menu->letterMode, 0);
}

TEST_F(Menu, APatchReachesTheInstrument) {
    connect();
    paramSystemValues[0] = 87;
    bankLsb() = 0;
    // Letter 1 and button 5 make patch 5 + 8 = 13, the program number expected at the end.
    menu->patchLetter = 1;
    menu->selectPatchButton(5);
    menu->sendPatchCommand();
    settle();
    EXPECT_EQ(appDispatchCommands(), 0);
    // The instrument gets the value 87 set at index 0, the bank LSB 0 and program 13, followed by
    // the dump message.
    EXPECT_EQ(received(), cc(87, 0, 13) + dump());
}

class MenuBar : public panels_testing::Panels {
protected:
    void SetUp() override {
        Panels::SetUp();
        if (HasFatalFailure()) return;
        bar = make<CwemFrMenuBu>(5);
        // The arrays in the tests below have one entry per button, so the count has to be exact.
        ASSERT_EQ(bar->widgetCount, kBarButtonCount);
    }
    CwemFrMenuBu* bar = nullptr;
};

TEST_F(MenuBar, ButtonsAlongTheTopEdge) {
    const WemPoint c = wemSpriteAbsPos(bar->sprite);
    EXPECT_FLOAT_EQ(c.x - bar->sprite->width / 2, 0);
    EXPECT_FLOAT_EQ(c.y - bar->sprite->height / 2, 0);
    const unsigned want = kFrameRedraw | kFrameKeepBackground | kFrameFixedV;
    EXPECT_EQ(bar->flags & want, want);
    const float x[kBarButtonCount] = {-460, -87, -175, -130, -355, -295, 305, 348, 392, 445, 482};
    const int face[kBarButtonCount] = {317, 327, 325, 329, 321, 331, 337, 339, 335, 315, 313};
    for (int i = 0; i < kBarButtonCount; ++i) {
        SCOPED_TRACE(i);
        CwemUIObjBase* w = bar->widgets[i];
        EXPECT_EQ(w->sprite->parent, bar->sprite);
        EXPECT_FLOAT_EQ(w->sprite->x, x[i]);
        EXPECT_FLOAT_EQ(w->sprite->y, -2);
        EXPECT_EQ(w->commandId, i);
        // Neither bit is set, which is why a click on the bar leaves the command queue empty.
        EXPECT_EQ(w->flags & (kWidgetCommand | kWidgetNotify), 0u);
        EXPECT_EQ(w->getCell(), &bar->buttonCells[i]);
        EXPECT_EQ(w->sprite->texture, pic(face[i]));
    }
}

TEST_F(MenuBar, DrawsAlongTheTopEdge) {
    EXPECT_EQ(drawnAt(bar, 45, 16), colourOf(317));  // the navigator button
    // No button covers this point, so the plate shows through between the buttons.
    EXPECT_EQ(drawnAt(bar, 505, 16), colourOf(kPicMenuBarPlate));
}

TEST_F(MenuBar, ViewOptionsLightTheirButtons) {
    // The last case, 0x0F, has other bits set as well as the two options; both words must still be
    // exactly 1.
    struct {
        uint32_t flags;
        int one, two;
    } const cases[] = {{0, 0, 0}, {kAppViewOption1, 1, 0}, {kAppViewOption2, 0, 1}, {0x0F, 1, 1}};
    for (const auto& c : cases) {
        appFlags = c.flags;
        bar->update();
        EXPECT_EQ(bar->buttonCells[kBarViewOption1], c.one);
        EXPECT_EQ(bar->buttonCells[kBarViewOption2], c.two);
        // 333 is the third of the button's four pictures, used for value 1, and 331 the first,
        // used for 0.
        EXPECT_EQ(bar->widgets[kBarViewOption2]->sprite->texture, pic(c.two ? 333 : 331));
    }
    // appFlags is global and would otherwise carry over into later tests.
    appFlags = 0;
}

TEST_F(MenuBar, ReleasesAreLeftToTheScreen) {
    bar->widgets[kBarClose]->sprite->visible = 0;  // offered all the same
    click(bar, bar->widgets[kBarClose]);
    click(bar, bar->widgets[kBarViewOption1]);
    const std::vector<CwemUIObjBase*> told = {bar->widgets[kBarClose],
                                              bar->widgets[kBarViewOption1]};
    EXPECT_EQ(screen.released, told);
    // The press flips the button's own word. appFlags is untouched, so the next update() would set
    // the word from the flag again.
    EXPECT_EQ(bar->buttonCells[kBarViewOption1], 1);
    EXPECT_TRUE(commands().empty());
    EXPECT_TRUE(params().empty());
}

}  // namespace
