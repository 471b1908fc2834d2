// The editor as a process: SIGTERM ends the user's session, and the editor ends in order,
// saving its user settings, with exit code 0.
#include "editor_process_testing.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

using editor_process::HeadlessEditor;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(EditorSessionEnd, SigtermSavesTheSettingsAndEndsWithCodeZero) {
    HeadlessEditor editor(KZ_EDITOR_PATH, "end");
    ASSERT_TRUE(editor.running());
    const std::string settings = editor.home + "/data/Velmora/ORVA SYNTHESIZER TIMBRELUX/user";
    // The start writes the default settings; then the editor runs its main loop.
    std::string saved;
    editor.waitFor(
        [&] {
            saved = readAll(settings);
            return saved.size() >= 600;
        },
        500);
    ASSERT_GE(saved.size(), 600u) << settings;
    editor.waitFor([] { return false; }, 50);
    ASSERT_FALSE(editor.ended) << "the editor ended by itself";

    // Scribbled over behind the editor's back: only a save at the end can mend it.
    std::string scribbled = saved;
    for (size_t i = 8; i < 8 + 548; ++i) scribbled[i] = '\xAA';
    {
        std::ofstream out(settings, std::ios::binary | std::ios::trunc);
        out.write(scribbled.data(), static_cast<std::streamsize>(scribbled.size()));
    }

    EXPECT_TRUE(editor.stop()) << "status " << editor.status;
    const std::string after = readAll(settings);
    size_t diff = 0;
    while (diff < after.size() && diff < saved.size() && after[diff] == saved[diff]) ++diff;
    EXPECT_TRUE(after == saved) << "the settings were not saved at the end (byte " << diff << " of "
                                << after.size() << " differs)";
}

}  // namespace
