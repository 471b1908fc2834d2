// The editor as a process: SIGTERM ends the user's session, and the editor ends in order,
// saving its user settings, with exit code 0.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class EditorSessionEnd : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/kz-end-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        home = dir;
        settings = home + "/data/Velmora/ORVA SYNTHESIZER TIMBRELUX/user";
    }
    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        (void)system(("rm -rf '" + home + "'").c_str());
    }

    void start() {
        pid = fork();
        if (pid == 0) {
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
            setenv("KZ_WIN32_RUNTIME_DIR", home.c_str(), 1);
            setenv("KZ_WIN32_HEADLESS", "1", 1);
            unsetenv("DISPLAY");
            execl(KZ_EDITOR_PATH, KZ_EDITOR_PATH, (char*)nullptr);
            _exit(127);
        }
    }
    int waitExit(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        do {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(10ms);
        } while (std::chrono::steady_clock::now() < end);
        return -1;
    }

    std::string home, settings;
    pid_t pid = -1;
};

TEST_F(EditorSessionEnd, SigtermSavesTheSettingsAndEndsWithCodeZero) {
    start();
    ASSERT_GT(pid, 0);
    // The start writes the default settings; then the editor runs its main loop.
    std::string saved;
    for (int i = 0; i < 500 && saved.size() < 600; ++i) {
        std::this_thread::sleep_for(10ms);
        saved = readAll(settings);
    }
    ASSERT_GE(saved.size(), 600u) << settings;
    ASSERT_EQ(waitExit(500ms), -1) << "the editor ended by itself";

    // Scribbled over behind the editor's back: only a save at the end can mend it.
    std::string scribbled = saved;
    for (size_t i = 8; i < 8 + 548; ++i) scribbled[i] = '\xAA';
    {
        std::ofstream out(settings, std::ios::binary | std::ios::trunc);
        out.write(scribbled.data(), static_cast<std::streamsize>(scribbled.size()));
    }

    kill(pid, SIGTERM);
    EXPECT_EQ(waitExit(10000ms), 0);
    const std::string after = readAll(settings);
    size_t diff = 0;
    while (diff < after.size() && diff < saved.size() && after[diff] == saved[diff]) ++diff;
    EXPECT_TRUE(after == saved) << "the settings were not saved at the end (byte " << diff << " of "
                                << after.size() << " differs)";
}

}  // namespace
