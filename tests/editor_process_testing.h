// An editor program run as a child process on the headless desktop, with a home folder of
// its own, and the pictures of the windows it shows.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace editor_process {

// The PNG of a window of the class in the folder, empty when there is none.
inline std::string pictureOf(const std::string& folder, const std::string& windowClass) {
    std::string found;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name).rfind(windowClass + "-", 0) == 0)
                found = folder + "/" + e->d_name;
        closedir(d);
    }
    return found;
}

class HeadlessEditor {
public:
    // Starts `program` with its home, settings and runtime folders in a fresh folder named
    // after `name`, and each window it shows written as a PNG to `pictures`. With
    // `boxesAbort`, any message box it shows ends it (as an unscripted box does under test).
    HeadlessEditor(const char* program, const std::string& name, bool boxesAbort = false) {
        std::string pattern = "/tmp/kz-" + name + "-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            ADD_FAILURE() << "no folder for the editor's home";
            return;
        }
        home = pattern;
        pictures = home + "/png";
        (void)system(("mkdir -p '" + pictures + "'").c_str());
        pid = fork();
        if (pid == 0) {
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
            setenv("KZ_WIN32_RUNTIME_DIR", home.c_str(), 1);
            setenv("KZ_WIN32_HEADLESS", "1", 1);
            setenv("KZ_WIN32_PNG_DIR", pictures.c_str(), 1);
            if (boxesAbort && !getenv("KZ_TEST_TMP")) setenv("KZ_TEST_TMP", home.c_str(), 1);
            unsetenv("DISPLAY");
            execl(program, program, (char*)nullptr);
            _exit(127);
        }
        EXPECT_GT(pid, 0) << "the editor could not be started";
        ended = pid <= 0;  // nothing to wait for or kill
    }
    ~HeadlessEditor() {
        if (!ended && pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (!home.empty()) (void)system(("rm -rf '" + home + "'").c_str());
    }
    HeadlessEditor(const HeadlessEditor&) = delete;
    HeadlessEditor& operator=(const HeadlessEditor&) = delete;

    bool running() const { return pid > 0; }
    std::string pictureOf(const std::string& windowClass) const {
        return editor_process::pictureOf(pictures, windowClass);
    }
    // Waits, 10 ms at a time up to `tries` times, until `done` holds or the program has
    // ended; whether `done` holds.
    bool waitFor(const std::function<bool()>& done, int tries) {
        for (int i = 0; i < tries && !done(); ++i) {
            if (reap()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }
    // Asks the program to end as the session's end does and waits for it; true when it
    // exited with status 0. One that does not end is killed.
    bool stop() {
        if (!ended) {
            kill(pid, SIGTERM);
            for (int i = 0; i < 1000 && !reap(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!ended) return false;  // the destructor kills it
        }
        return pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    // Whether the program has ended; its status then.
    bool reap() {
        if (!ended && pid > 0 && waitpid(pid, &status, WNOHANG) == pid) ended = true;
        return ended;
    }

    std::string home, pictures;
    pid_t pid = -1;
    int status = -1;
    bool ended = true;  // or never started
};

}  // namespace editor_process
