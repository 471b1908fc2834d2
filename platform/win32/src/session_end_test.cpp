// SIGINT and SIGTERM end the session of a program with windows: its top-level windows are
// asked and told, as the platform does, and a program that ends itself ends with its own code.
#include <windows.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Each case forks a child that runs a one-window program, sends it a signal, and compares the
// lines it wrote to a pipe and its exit status with the expected ones. The child sets `answer` and
// `reportFd` after the fork, and its window procedure reads them to choose a reply and report it.
// The parent collects the text and reaps the process through Child. A signal is sent only after
// "ready" has arrived, when the window exists to be asked.
enum class Answer { EndsItself, Default, Refuses };

Answer answer;
int reportFd = -1;

void report(const char* line) {
    // 99 is no case's expected code, so a lost report shows up as a wrong exit code.
    if (write(reportFd, line, strlen(line)) < 0) _exit(99);
}

LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    char line[64];
    if (message == WM_QUERYENDSESSION) {
        // Printed in hex, so the log-off flag that SIGINT brings reads 80000000 and SIGTERM's
        // reads 0.
        snprintf(line, sizeof line, "query %lx\n", static_cast<unsigned long>(lParam));
        report(line);
        if (answer == Answer::Refuses) return FALSE;
    }
    if (message == WM_ENDSESSION) {
        snprintf(line, sizeof line, "end %d\n", static_cast<int>(wParam));
        report(line);
        // A zero wParam means the session goes on, so nothing is saved and the program keeps
        // running.
        if (answer == Answer::EndsItself && wParam) {
            report("saved\n");
            exit(0);
        }
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A program with one top-level window and a message loop.
[[noreturn]] void program() {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = proc;
    wc.lpszClassName = TEXT("SessionEndTest");
    RegisterClassExW(&wc);
    HWND hwnd = CreateWindowExW(0, TEXT("SessionEndTest"), TEXT("test"), WS_OVERLAPPEDWINDOW, 0, 0,
                                100, 100, nullptr, nullptr, nullptr, nullptr);
    if (!hwnd) _exit(98);
    report("ready\n");
    // The loop has no exit of its own: the process ends in the window procedure or by a signal.
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        usleep(1000);
    }
}

struct Child {
    pid_t pid = -1;
    int fd = -1;
    std::string said;

    // Reads what the program said until the text appears or time runs out.
    bool waitFor(const std::string& text, std::chrono::milliseconds limit = 5000ms) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (said.find(text) == std::string::npos && std::chrono::steady_clock::now() < end) {
            char buffer[256];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            // An empty pipe (-1, as the descriptor is non-blocking) and a closed one (0) are both
            // retried until the limit, so a child that dies early costs the whole wait.
            if (n > 0)
                said.append(buffer, static_cast<size_t>(n));
            else
                std::this_thread::sleep_for(5ms);
        }
        return said.find(text) != std::string::npos;
    }
    // The exit code, 128 + the signal for a program ended by one, -1 while it runs.
    int waitExit(std::chrono::milliseconds limit = 5000ms) {
        const auto end = std::chrono::steady_clock::now() + limit;
        // The status is checked at least once, even with a limit of zero.
        do {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                // Once reaped, the number may be reused; clearing it keeps the destructor from
                // killing a stranger.
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(5ms);
        } while (std::chrono::steady_clock::now() < end);
        return -1;
    }
    ~Child() {
        // Reached with a live child when an assertion leaves the test early.
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (fd >= 0) close(fd);
    }
};

void start(Child* child, Answer how) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    child->pid = fork();
    ASSERT_GE(child->pid, 0);
    if (child->pid == 0) {
        close(fds[0]);
        answer = how;
        reportFd = fds[1];
        setenv("KZ_WIN32_HEADLESS", "1", 1);
        program();
    }
    close(fds[1]);
    child->fd = fds[0];
    // Without this, read would block and waitFor could not keep its limit.
    fcntl(child->fd, F_SETFL, O_NONBLOCK);
    ASSERT_TRUE(child->waitFor("ready\n"));
}

TEST(SessionEnd, TheSignalsEndTheSessionOfAProgramWithWindows) {
    const struct {
        int sig;
        Answer answer;
        const char* said;
        int code;
    } cases[] = {
        {SIGTERM, Answer::EndsItself, "query 0\nend 1\nsaved\n", 0},
        {SIGINT, Answer::EndsItself, "query 80000000\nend 1\nsaved\n", 0},
        // A program that lets the session end but does not end itself is ended.
        {SIGTERM, Answer::Default, "query 0\nend 1\n", 128 + SIGTERM},
    };
    for (const auto& c : cases) {
        Child child;
        start(&child, c.answer);
        kill(child.pid, c.sig);
        EXPECT_EQ(child.waitExit(), c.code) << c.said;
        // The child is gone, but its last lines may still sit unread in the pipe.
        child.waitFor(c.said, 100ms);
        // Comparing the whole text also catches messages sent twice or out of order.
        EXPECT_EQ(child.said, std::string("ready\n") + c.said);
    }
}

TEST(SessionEnd, AWindowThatRefusesKeepsTheProgramUntilTheNextSignal) {
    Child child;
    start(&child, Answer::Refuses);
    kill(child.pid, SIGTERM);
    ASSERT_TRUE(child.waitFor("end 0\n"));
    EXPECT_EQ(child.said, "ready\nquery 0\nend 0\n");
    // Still running after 200 ms: the refusal held.
    EXPECT_EQ(child.waitExit(200ms), -1);
    kill(child.pid, SIGTERM);
    EXPECT_EQ(child.waitExit(), 128 + SIGTERM);
}

}  // namespace
