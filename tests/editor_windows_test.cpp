// The editor as a person starts it: the title window shows, then hands over to the
// synthesizer window, each a top-level window of its own class.
#include "editor_process_testing.h"

#include <gtest/gtest.h>

#include <stdint.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using editor_process::HeadlessEditor;

// Width and height from the PNG header.
std::pair<int, int> pictureSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string head(24, '\0');
    in.read(head.data(), 24);
    auto be32 = [&](int at) {
        return (int)((uint8_t)head[at] << 24 | (uint8_t)head[at + 1] << 16 |
                     (uint8_t)head[at + 2] << 8 | (uint8_t)head[at + 3]);
    };
    return {be32(16), be32(20)};
}

TEST(EditorWindows, TitleWindowThenSynthesizerWindow) {
    HeadlessEditor editor(KZ_EDITOR_PATH, "windows");
    ASSERT_TRUE(editor.running());
    // The title runs its 8 s animation before it hands over.
    std::string title, synth;
    editor.waitFor(
        [&] {
            if (title.empty()) {
                title = editor.pictureOf("WindowClass1");
                if (!title.empty()) {
                    EXPECT_TRUE(editor.pictureOf("WindowClass2").empty());
                }
            }
            synth = editor.pictureOf("WindowClass2");
            return !synth.empty();
        },
        2500);
    ASSERT_FALSE(title.empty()) << "no title window";
    ASSERT_FALSE(synth.empty()) << "no synthesizer window";
    // The picture may still be being written.
    for (int i = 0; i < 200 && pictureSize(synth).first == 0; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(pictureSize(title), std::make_pair(493, 312));
    EXPECT_EQ(pictureSize(synth), std::make_pair(1011, 837));

    EXPECT_TRUE(editor.stop());
}

}  // namespace
