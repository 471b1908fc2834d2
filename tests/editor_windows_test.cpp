// The editor as a person starts it: the title window shows, then hands over to the
// synthesizer window, each a top-level window of its own class.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The PNG of the first window of the class in the folder, empty when there is none.
std::string pictureOf(const std::string& folder, const std::string& windowClass) {
    std::string found;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name).rfind(windowClass + "-", 0) == 0)
                found = folder + "/" + e->d_name;
        closedir(d);
    }
    return found;
}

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
    char dir[] = "/tmp/kz-windows-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string home = dir, pictures = home + "/png";
    (void)system(("mkdir -p '" + pictures + "'").c_str());
    pid_t pid = fork();
    if (pid == 0) {
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        setenv("KZ_WIN32_RUNTIME_DIR", home.c_str(), 1);
        setenv("KZ_WIN32_HEADLESS", "1", 1);
        setenv("KZ_WIN32_PNG_DIR", pictures.c_str(), 1);
        unsetenv("DISPLAY");
        execl(KZ_EDITOR_PATH, KZ_EDITOR_PATH, (char*)nullptr);
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    // The title runs its 8 s animation before it hands over.
    std::string title, synth;
    for (int i = 0; i < 2500 && synth.empty(); ++i) {
        std::this_thread::sleep_for(10ms);
        if (title.empty()) {
            title = pictureOf(pictures, "WindowClass1");
            if (!title.empty()) {
                EXPECT_TRUE(pictureOf(pictures, "WindowClass2").empty());
            }
        }
        synth = pictureOf(pictures, "WindowClass2");
    }
    ASSERT_FALSE(title.empty()) << "no title window";
    ASSERT_FALSE(synth.empty()) << "no synthesizer window";
    // The picture may still be being written.
    for (int i = 0; i < 200 && pictureSize(synth).first == 0; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(pictureSize(title), std::make_pair(493, 312));
    EXPECT_EQ(pictureSize(synth), std::make_pair(1011, 837));

    kill(pid, SIGTERM);
    int status = -1;
    for (int i = 0; i < 1000; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    if (!WIFEXITED(status)) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    (void)system(("rm -rf '" + home + "'").c_str());
}

}  // namespace
