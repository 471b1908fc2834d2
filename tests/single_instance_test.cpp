// The editor as a process: one instance at a time, and a crashed instance does
// not lock out the next one.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

class EditorProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/kz-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        runtimeDir = dir;
    }
    void TearDown() override {
        for (pid_t pid : {first, third})
            if (pid > 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        std::string cmd = "rm -rf '" + runtimeDir + "'";
        (void)system(cmd.c_str());
    }

    pid_t start() {
        pid_t pid = fork();
        if (pid == 0) {
            setenv("KZ_WIN32_RUNTIME_DIR", runtimeDir.c_str(), 1);
            execl(KZ_EDITOR_PATH, KZ_EDITOR_PATH, (char*)nullptr);
            _exit(127);
        }
        return pid;
    }

    // The exit status, or -1 while the process still runs after the wait.
    static int waitExit(pid_t pid, std::chrono::milliseconds limit) {
        auto end = std::chrono::steady_clock::now() + limit;
        do {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            std::this_thread::sleep_for(10ms);
        } while (std::chrono::steady_clock::now() < end);
        return -1;
    }

    std::string runtimeDir;
    pid_t first = -1, third = -1;
};

TEST_F(EditorProcessTest, SecondStartEndsAtOnceAndACrashLeavesNoLock) {
    first = start();
    ASSERT_GT(first, 0);
    // Still running after a second: it is past the guard and in its main loop.
    ASSERT_EQ(waitExit(first, 1000ms), -1);

    pid_t second = start();
    EXPECT_EQ(waitExit(second, 5000ms), 0);
    EXPECT_EQ(waitExit(first, 0ms), -1);

    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    first = -1;

    third = start();
    EXPECT_EQ(waitExit(third, 1000ms), -1) << "a start after a crash must run";
}

}  // namespace
