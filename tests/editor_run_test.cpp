// The run command's program, the editor with the simulated KZ-03 on its ports, connects and
// tells the user nothing: the navigator opens only once the instrument has been read, and any
// message box before it ends the program (an unscripted box aborts under test).
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

bool hasPicture(const std::string& folder, const std::string& windowClass) {
    bool found = false;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            found = found || std::string(e->d_name).rfind(windowClass + "-", 0) == 0;
        closedir(d);
    }
    return found;
}

TEST(EditorRun, TheSimulatedInstrumentConnectsWithoutAMessage) {
    char dir[] = "/tmp/kz-run-XXXXXX";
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
        if (!getenv("KZ_TEST_TMP")) setenv("KZ_TEST_TMP", home.c_str(), 1);  // boxes abort
        unsetenv("DISPLAY");
        execl(KZ_EDITORSIM_PATH, KZ_EDITORSIM_PATH, (char*)nullptr);
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    int status = -1;
    bool ended = false;
    // "WindowClass5" is the navigator's class.
    for (int i = 0; i < 2000 && !hasPicture(pictures, "WindowClass5"); ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_FALSE(ended) << "the editor ended (status " << status << ") before the navigator opened";
    EXPECT_TRUE(hasPicture(pictures, "WindowClass4")) << "no action-list window";
    if (!ended) {
        kill(pid, SIGTERM);
        for (int i = 0; i < 1000 && !ended; ++i) {
            ended = waitpid(pid, &status, WNOHANG) == pid;
            if (!ended) std::this_thread::sleep_for(10ms);
        }
        EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0);
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    (void)system(("rm -rf '" + home + "'").c_str());
}

}  // namespace
