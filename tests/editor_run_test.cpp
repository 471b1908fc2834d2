// The run command's program, the editor with the simulated KZ-03 on its ports, connects and
// tells the user nothing: the navigator opens only once the instrument has been read, and any
// message box before it ends the program (an unscripted box aborts under test).
#include "editor_process_testing.h"

#include <gtest/gtest.h>

namespace {

using editor_process::HeadlessEditor;

TEST(EditorRun, TheSimulatedInstrumentConnectsWithoutAMessage) {
    HeadlessEditor editor(KZ_EDITORSIM_PATH, "run", /*boxesAbort=*/true);
    ASSERT_TRUE(editor.running());
    // "WindowClass5" is the navigator's class.
    editor.waitFor([&] { return !editor.pictureOf("WindowClass5").empty(); }, 2000);
    EXPECT_FALSE(editor.ended) << "the editor ended (status " << editor.status
                               << ") before the navigator opened";
    EXPECT_FALSE(editor.pictureOf("WindowClass4").empty()) << "no action-list window";
    if (!editor.ended) {
        EXPECT_TRUE(editor.stop());
    }
}

}  // namespace
