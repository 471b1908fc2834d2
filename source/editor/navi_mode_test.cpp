// The navigator mode's page flow: pages held by a stand-in for the synthesizer screen,
// pressed through the toolkit, with the pushed commands run by the dispatch against
// the simulated instrument.
#include "navi_pages.h"
#include "navi_screen.h"
#include "navi_select.h"

#include "param_model.h"
#include "testing/dispatch_testing.h"
#include "wem_widget.h"

namespace {

using dispatch_testing::cc;
using dispatch_testing::Dispatch;
using dispatch_testing::Log;

// Holds the seven pages as the synthesizer screen's frames of kinds 31 to 37.
class ModeHost : public CwemUI {
public:
    // Registers this host as the screen of its object manager, so that widget releases arrive in
    // onWidgetReleased.
    ModeHost() {
        tex.create(256);
        sprites.create(128);
        objects.screen = this;
    }
    // Widgets are cleared before the pages are deleted, with this host's managers current. If
    // build failed early, the page pointers are null and deleting them does nothing.
    ~ModeHost() override {
        WemCurrentScope scope(&tex, &sprites, &objects);
        wemObjClear();
        for (CwemFrame*& p : pages) delete p;
    }
    // Returns false when pack 201 cannot be loaded, before any page exists. The pages are reset
    // only after all of them are built, since the reset takes the whole array.
    bool build() {
        WemCurrentScope scope(&tex, &sprites, &objects);
        if (!wemTexLoadPack(201)) return false;
        for (int i = 0; i < kNaviPages; ++i) {
            pages[i] = naviNewPage(i);
            pages[i]->kind = kNaviSynthFirstKind + i;
            pages[i]->screenInput = &input;
            pages[i]->build();
        }
        naviResetPages(pages);
        return true;
    }
    void onWidgetReleased(CwemUIObjBase* w) override {
        naviPage = synthNaviWidgetReleased(this, pages, w);
    }
    // Feeds one event through the toolkit. The widgets see it first, then a left press is offered
    // to every page, whichever one is showing.
    void event(int id, int arg) {
        WemCurrentScope scope(&tex, &sprites, &objects);
        const InputState in = foldEvent(id, arg, 0);
        wemObjDispatch(in);
        if (wemIsPress(in, kEvLeftButton))
            for (CwemFrame* p : pages) p->offerInput(in);
    }
    // Coordinates are relative to the centre of a 640 by 480 screen, so (-213, 45) becomes (107,
    // 285). The pointer is moved first, because the press acts on the position already known.
    void click(float x, float y) {
        event(kEvPointerX, 320 + (int)x);
        event(kEvPointerY, 240 + (int)y);
        event(kEvLeftButton, kArgPress);
        event(kEvLeftButton, kArgRelease);
    }
    // naviPage holds a frame kind and not a page index, hence the added first kind.
    void show(int page) {
        naviShowPage(pages, page, this);
        naviPage = kNaviSynthFirstKind + page;
    }

    CwemTexMng tex;
    CwemSpriteMng sprites;
    CwemObjectMng objects;
    CwemFrame* pages[kNaviPages] = {};
    int naviPage = kNaviSynthFirstKind;
};

class NaviMode : public Dispatch {
protected:
    // The system values are set after connecting, because data read from the instrument can
    // replace them.
    void SetUp() override {
        Dispatch::SetUp();
        wcscpy(baseFolder, (windowsPath(KZ_BIN_DIR) + u"\\").c_str());
        ASSERT_EQ(appLoadResources(), 0);
        connect();
        paramSystemValues[147 - 135] = 0;  // MIDI channel 1
        paramSystemValues[0] = 87;
        paramSystemValues[1] = 64;  // the preset bank, A6
        paramSystemValues[2] = 5;
        ASSERT_TRUE(host.build());
    }
    // Turns a path such as /a/b into Z:\a\b. Each byte is widened by itself, which is correct for
    // ASCII paths only.
    static std::u16string windowsPath(const std::string& p) {
        std::u16string w = u"Z:";
        for (char c : p) w += c == '/' ? u'\\' : (char16_t)c;
        return w;
    }
    std::vector<WemQueCmd> queued() {
        std::vector<WemQueCmd> out;
        for (uint32_t i = commandQueue->count; i-- > 0;) out.push_back(commandQueue->entries[i]);
        return out;
    }
    // The instrument's program changes among what it received.
    static std::vector<int> programs(const Log& log) {
        std::vector<int> out;
        for (const auto& m : log)
            if (m.size() == 2 && m[0] == 0xC0) out.push_back(m[1]);
        return out;
    }
    // Collects the values of controller 0x20, the low byte of the bank select, again on channel 1
    // only.
    static std::vector<int> bankLsbs(const Log& log) {
        std::vector<int> out;
        for (const auto& m : log)
            if (m.size() == 3 && m[0] == 0xB0 && m[1] == 0x20) out.push_back(m[2]);
        return out;
    }
    Log dispatched() {
        EXPECT_EQ(appDispatchCommands(), 0);
        pump();
        return received();
    }

    ModeHost host;
};

TEST_F(NaviMode, APatchOfTheGridGoesToTheInstrumentAtOnce) {
    host.show(kNaviPagePatSel);
    auto* sel = static_cast<CwemFrNaviPatSel*>(host.pages[kNaviPagePatSel]);
    EXPECT_EQ(sel->bank, kNaviBankPreset);
    EXPECT_EQ(sel->slot(), 5);
    struct Step {
        // A patch command is 48 plus the slot, and the slot is letter * 8 + number. Starting at A6
        // (5), B keeps the number and gives 13, then 1 gives 8. After the change to the user bank,
        // H gives 56 and 8 gives 63. A bankCommand of 0 means no separate bank command is
        // expected, and a program of -1 means the number is not compared.
        const char* what;
        float x, y;
        int bankCommand, patchCommand;
        int lsb, program;  // what the instrument was last told
    };
    const Step steps[] = {
        {"B", -213 + 62 * 1, 45, 250, 48 + 13, 64, 13},
        {"1", -213, 137, 250, 48 + 8, 64, 8},
        {"user bank", 0, -83, 0, 4, 0, -1},  // with the program the instrument holds
        {"H8", -213 + 62 * 7, 45, 251, 48 + 56, 0, 56},
        {"8", -213 + 62 * 7, 137, 251, 48 + 63, 0, 63},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        settle();
        // The dump of the last step brought the instrument's own channel and bank.
        paramSystemValues[147 - 135] = 0;
        paramSystemValues[0] = 87;
        host.click(st.x, st.y);
        const std::vector<WemQueCmd> cmds = queued();
        if (st.bankCommand) {
            // The bank command must be queued ahead of the patch command.
            ASSERT_EQ(cmds.size(), 2u);
            EXPECT_EQ(cmds[0].id, st.bankCommand);
            EXPECT_EQ(cmds[0].a, 1);
            EXPECT_EQ(cmds[1].id, st.patchCommand);
            EXPECT_EQ(cmds[1].a, 0);
        } else {
            ASSERT_EQ(cmds.size(), 1u);
            EXPECT_EQ(cmds[0].id, st.patchCommand) << "the bank command of the menu";
        }
        const Log log = dispatched();
        // Guards the call to back() below, which needs at least one program change.
        ASSERT_FALSE(programs(log).empty());
        if (st.program >= 0) {
            EXPECT_EQ(programs(log).back(), st.program);
        }
        // Every bank select sent must name the expected bank. A log without any also passes this
        // loop.
        for (int lsb : bankLsbs(log)) EXPECT_EQ(lsb, st.lsb);
        EXPECT_EQ(host.naviPage, kNaviSynthFirstKind + kNaviPagePatSel);
    }
    EXPECT_EQ(sel->bank, kNaviBankUser);
}

// An entry is pressed first and then confirmed at (220, 219); the button at (-220, 219) leads back
// to the start page.
TEST_F(NaviMode, ThePagesFollowTheSameFlow) {
    host.click(0, 0);  // action list
    host.click(220, 219);
    EXPECT_EQ(host.naviPage, kNaviSynthFirstKind + kNaviPageAction);
    host.click(-220, 219);
    EXPECT_EQ(host.naviPage, kNaviSynthFirstKind + kNaviPageStart);
    host.click(-200, 0);
    host.click(220, 219);
    // The next clicks only make sense on the patch page, so the test stops here if it was not
    // reached.
    ASSERT_EQ(host.naviPage, kNaviSynthFirstKind + kNaviPagePatch);
    // A new patch from the mode: the initialize command, sent by the dispatch.
    host.click(-200, 0);
    host.click(220, 219);
    const std::vector<WemQueCmd> cmds = queued();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].id, 6);
    EXPECT_EQ(cmds[0].a, 0);
    const Log log = dispatched();
    // Only the first message is compared, since the log may also hold what the command sets off
    // afterwards.
    EXPECT_EQ(log.front(), dispatch_testing::command(467).front());
}

}  // namespace
