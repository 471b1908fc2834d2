/*
 * Tests the mutex and critical section calls through the Windows API alone, from one thread, from
 * several threads, and from several processes. The mutex tests take their lock-file folder from an
 * environment variable set before the test body runs, so children made by fork meet their parent
 * in the same folder. Ownership is observed from outside: a short-lived second thread or a forked
 * child tries to take the mutex, and the wait result tells whether it was held, free or abandoned.
 * Child processes report through a pipe before the parent goes on, so the cross-process checks do
 * not depend on sleeps.
 */
#include <windows.h>
#include <win32_sim.h>

#include "win32_sync.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Each test gets its own lock-file folder, so parallel test processes never meet.
class SyncTest : public testing::Test {
protected:
    // Runs before the test body, because the variable has to be in place before the first named
    // mutex is made. An empty KZ_TEST_TMP counts as unset.
    void SetUp() override {
        const char* tmp = getenv("KZ_TEST_TMP");
        const std::string base = tmp && *tmp ? tmp : "/tmp/kz-win32-test";
        // For a parameterised test name() itself contains a slash, so the folder is then nested,
        // as in OwnershipIsRecursivePerThread/Named-123. The process id keeps repeated runs apart.
        dir_ = base + "/" + testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
               std::to_string(getpid());
        setenv("KZ_WIN32_RUNTIME_DIR", dir_.c_str(), 1);
    }
    // Runs even when an ASSERT ended the test early, so a virtual clock switched on by one test
    // cannot leak into the next one in this process.
    void TearDown() override {
        win32SimUseVirtualClock(false);
        unsetenv("KZ_WIN32_RUNTIME_DIR");
    }
    // Lists the folder without the dot entries. A folder that does not exist gives an empty list
    // rather than a failure, which is what a test expects when nothing has been created yet.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        if (DIR* d = opendir(dir_.c_str())) {
            while (dirent* e = readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                    names.push_back(e->d_name);
            closedir(d);
        }
        return names;
    }
    std::string dir_;
};

// Runs f on another thread and returns its result.
template <class F>
auto onOtherThread(F f) {
    // The join comes before the return, so f may capture locals by reference. It also means the
    // thread has ended by then: a mutex that f took and did not release is already abandoned when
    // the caller looks at it.
    decltype(f()) result{};
    std::thread([&] { result = f(); }).join();
    return result;
}

TEST_F(SyncTest, BadHandlesAnswerWithAnError) {
    HANDLE bad[] = {nullptr, INVALID_HANDLE_VALUE, reinterpret_cast<HANDLE>(0x12345)};
    for (HANDLE h : bad) {
        // The code is reset before each call so that the same error left by the previous call
        // cannot satisfy the check.
        SetLastError(0);
        EXPECT_FALSE(CloseHandle(h));
        EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
        SetLastError(0);
        EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
        SetLastError(0);
        EXPECT_FALSE(ReleaseMutex(h));
        EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
    }
    HANDLE h = CreateMutexW(nullptr, FALSE, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_FALSE(CloseHandle(h));  // a closed handle stays invalid
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
}

TEST_F(SyncTest, LastErrorIsPerThread) {
    SetLastError(1234);
    // A thread starts with its own error code of zero, and reading it there leaves the 1234 of
    // this thread untouched.
    EXPECT_EQ(onOtherThread([] { return GetLastError(); }), DWORD{ERROR_SUCCESS});
    EXPECT_EQ(GetLastError(), 1234u);
}

// The same rules for in-process and named mutexes.
class MutexKinds : public SyncTest, public testing::WithParamInterface<const WCHAR*> {};

// Follows the recursion count through one full cycle: creation with TRUE gives 1, the wait gives
// 2, and two releases bring it to 0. Other threads must be shut out at 2 and still at 1.
TEST_P(MutexKinds, OwnershipIsRecursivePerThread) {
    HANDLE h = CreateMutexW(nullptr, TRUE, GetParam());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_SUCCESS});
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);  // count 2

    EXPECT_EQ(onOtherThread([h] { return WaitForSingleObject(h, 0); }), DWORD{WAIT_TIMEOUT});
    // GetLastError has to be called inside the lambda, since the code belongs to the thread whose
    // release failed.
    EXPECT_EQ(onOtherThread([h] { return ReleaseMutex(h) ? 0u : GetLastError(); }),
              DWORD{ERROR_NOT_OWNER});

    EXPECT_TRUE(ReleaseMutex(h));
    EXPECT_EQ(onOtherThread([h] { return WaitForSingleObject(h, 0); }), DWORD{WAIT_TIMEOUT});
    EXPECT_TRUE(ReleaseMutex(h));
    // The count is already 0, so a third release fails just as it does for a thread that never
    // owned the mutex.
    EXPECT_FALSE(ReleaseMutex(h));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_NOT_OWNER});

    // Free now; a thread that takes and releases it leaves it free.
    EXPECT_EQ(onOtherThread([h] {
                  const DWORD r = WaitForSingleObject(h, 0);
                  ReleaseMutex(h);
                  return r;
              }),
              WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(h));
    EXPECT_TRUE(CloseHandle(h));
}

TEST_P(MutexKinds, ThreadEndingWhileOwningAbandonsIt) {
    HANDLE h = CreateMutexW(nullptr, FALSE, GetParam());
    ASSERT_NE(h, nullptr);
    // The lambda leaves without a release, so the mutex loses its owner when the thread ends.
    EXPECT_EQ(onOtherThread([h] { return WaitForSingleObject(h, 0); }), WAIT_OBJECT_0);
    // Abandonment is reported once and still grants ownership. The next wait is an ordinary
    // recursive one, which makes the count 2 and calls for the two releases below.
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_ABANDONED);  // and now owned
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(h));
    EXPECT_TRUE(ReleaseMutex(h));
    EXPECT_EQ(onOtherThread([h] {
                  const DWORD r = WaitForSingleObject(h, 0);
                  ReleaseMutex(h);
                  return r;
              }),
              WAIT_OBJECT_0);  // a clean release is not abandonment
    CloseHandle(h);
}

// The clock starts at 1000 ms. The timed wait of 10000 ms must end at exactly 11000, and the
// holder lets go at 16000000 us, which is 16000 ms or 5 s later. The holder only reads the clock,
// so the waits on this thread have to move it; if the unlimited wait did not, the test would hang.
TEST_P(MutexKinds, TimeOutsRunOnTheStandInClock) {
    HANDLE h = CreateMutexW(nullptr, FALSE, GetParam());
    ASSERT_NE(h, nullptr);
    win32SimUseVirtualClock(true, 1000);
    // Stage 1 means that the holder has the mutex, and stage 2 that the timed wait is over, so the
    // release cannot fall into the timed wait.
    std::atomic<int> stage{0};
    std::thread holder([&] {
        WaitForSingleObject(h, 0);
        stage = 1;
        // Let go once the waiter has been waiting 5 s of virtual time.
        while (stage != 2) std::this_thread::yield();
        while (win32SimNowUs() < 16000000) std::this_thread::yield();
        ReleaseMutex(h);
    });
    while (stage != 1) std::this_thread::yield();

    EXPECT_EQ(WaitForSingleObject(h, 10000), DWORD{WAIT_TIMEOUT});
    EXPECT_EQ(GetTickCount64(), 11000u);  // 10 s passed, and no more
    stage = 2;
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    // Only a lower bound, because the clock may move on between the holder's release and the
    // moment this thread gets the mutex.
    EXPECT_GE(GetTickCount64(), 16000u);
    holder.join();
    EXPECT_TRUE(ReleaseMutex(h));
    CloseHandle(h);
}

// The null parameter gives an unnamed mutex and the other a named one, so the MutexKinds tests run
// once for either kind.
INSTANTIATE_TEST_SUITE_P(Kinds, MutexKinds, testing::Values(nullptr, u"KzTestMutex"),
                         [](const testing::TestParamInfo<const WCHAR*>& info) {
                             return info.param ? "Named" : "Unnamed";
                         });

TEST_F(SyncTest, SecondCreateOpensTheSameMutex) {
    HANDLE a = CreateMutexW(nullptr, TRUE, u"KzShared");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_SUCCESS});
    // The handle is valid although the mutex existed; the error code is the only sign that this
    // call opened it instead of creating it.
    HANDLE b = CreateMutexW(nullptr, TRUE, u"KzShared");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_ALREADY_EXISTS});
    EXPECT_NE(a, b);
    // Owned once through a; b's bInitialOwner did not add to it.
    EXPECT_EQ(onOtherThread([b] { return WaitForSingleObject(b, 0); }), DWORD{WAIT_TIMEOUT});
    // Ownership belongs to the thread and the object, not to a handle, so b can release what was
    // taken through a. That was the single count, and the release through a then fails.
    EXPECT_TRUE(ReleaseMutex(b));
    EXPECT_FALSE(ReleaseMutex(a));
    EXPECT_TRUE(CloseHandle(a));
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);  // the object lives on through b
    EXPECT_TRUE(ReleaseMutex(b));
    EXPECT_TRUE(CloseHandle(b));

    // Names are case-sensitive, and Local\ is the default namespace.
    HANDLE upper = CreateMutexW(nullptr, FALSE, u"KZSHARED");
    EXPECT_EQ(GetLastError(), DWORD{ERROR_SUCCESS});
    HANDLE local = CreateMutexW(nullptr, FALSE, u"Local\\KZSHARED");
    EXPECT_EQ(GetLastError(), DWORD{ERROR_ALREADY_EXISTS});
    CloseHandle(upper);
    CloseHandle(local);
}

TEST_F(SyncTest, NamesStayInsideTheFolder) {
    // The longest name that is accepted, made of characters that a file name cannot hold. Written
    // as five characters each it would come to far more than the 255 allowed for a file name, so
    // the stem has to be shortened.
    const std::u16string longSlashes(MAX_PATH, u'/');
    const WCHAR* names[] = {u"..\\..\\evil", u"/etc/passwd", u"a/b",       u".",
                            u"..",           u"Global\\x",   u"caf\u00E9", longSlashes.c_str()};
    std::vector<HANDLE> handles;
    for (const WCHAR* name : names) {
        HANDLE h = CreateMutexW(nullptr, TRUE, name);
        ASSERT_NE(h, nullptr) << testing::PrintToString(std::u16string(name));
        handles.push_back(h);
    }
    // Two files per name, all plain files right in the folder.
    const std::vector<std::string> found = files();
    // Counted while the handles are still open. Eight names must give 16 files, which also shows
    // that no two of them share a file.
    EXPECT_EQ(found.size(), 2 * std::size(names));
    for (const std::string& f : found) {
        struct stat st;
        // lstat does not follow links, so a symbolic link would fail the regular-file check.
        ASSERT_EQ(lstat((dir_ + "/" + f).c_str(), &st), 0) << f;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << f;
        EXPECT_LE(f.size(), 255u);
    }
    for (HANDLE h : handles) CloseHandle(h);

    EXPECT_EQ(win32ObjectFileStem(u"Abc_-9"), "Abc_-9");
    // Letters, digits, underscore and hyphen stay as they are; other characters become a percent
    // sign and four hex digits, so the dot, U+002E, turns into %002E.
    EXPECT_EQ(win32ObjectFileStem(u"a.b/\u00E9"), "a%002Eb%002F%00E9");
    // The two names agree in their first MAX_PATH - 1 characters and differ only in the last, so
    // plain cutting would give both the same stem.
    const std::u16string longA(MAX_PATH, u'.'), longB = longA.substr(1) + u"x";
    EXPECT_NE(win32ObjectFileStem(longA), win32ObjectFileStem(longB));

    const std::u16string tooLong(MAX_PATH + 1, u'x');
    EXPECT_EQ(CreateMutexW(nullptr, FALSE, tooLong.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_FILENAME_EXCED_RANGE});
}

// --- Across processes ------------------------------------------------------------------

// A child that opens the mutex (owning it if asked), reports whether that worked, and
// waits to be killed.
pid_t spawnHolder(const WCHAR* name, BOOL own) {
    // The parent blocks on this pipe until the child has reported, so on return the child already
    // has the mutex open, and owns it if asked to.
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        HANDLE h = CreateMutexW(nullptr, own, name);
        // CreateMutexW ignores own when the mutex already exists, so the wait is what secures
        // ownership. On a new mutex it merely raises the count to 2.
        const bool ok = h && (!own || WaitForSingleObject(h, 0) == WAIT_OBJECT_0);
        const char report = ok ? 'y' : 'n';
        if (write(fds[1], &report, 1) != 1) _exit(2);
        // The child never closes its handle or releases the mutex; both end only with the process.
        for (;;) pause();
    }
    // The parent must close its own write end, or the read below would never see end of file if
    // the child died without reporting. After a failed fork the same read returns 0 and the
    // function gives -1.
    close(fds[1]);
    char report = 0;
    const bool ok = read(fds[0], &report, 1) == 1 && report == 'y';
    close(fds[0]);
    if (!ok && pid > 0) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
    return ok ? pid : -1;
}

// SIGKILL lets no code in the child run, so nothing is released on purpose. Waiting for the child
// makes sure that it has ended before the caller looks at the mutex.
void killChild(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

TEST_F(SyncTest, NamedMutexExcludesOtherProcesses) {
    const WCHAR* name = u"KzAcrossProcesses";
    const pid_t holder = spawnHolder(name, TRUE);
    ASSERT_GT(holder, 0);

    HANDLE h = CreateMutexW(nullptr, TRUE, name);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_ALREADY_EXISTS});
    EXPECT_EQ(WaitForSingleObject(h, 0), DWORD{WAIT_TIMEOUT});
    EXPECT_FALSE(ReleaseMutex(h));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_NOT_OWNER});

    killChild(holder);
    // The handle h was open when the owner died, so the object survived and reports the
    // abandonment.
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(h));

    // After a clean release the next process gets it normally, and gives it back.
    const pid_t next = fork();
    if (next == 0) {
        HANDLE mine = CreateMutexW(nullptr, FALSE, name);
        const DWORD r = WaitForSingleObject(mine, 0);
        // The child accepts only WAIT_OBJECT_0, so an abandoned result would fail here. _exit
        // keeps it from running the exit handlers of the test program it was forked from.
        _exit(r == WAIT_OBJECT_0 && ReleaseMutex(mine) ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(next, &status, 0), next);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(h));
    CloseHandle(h);
}

TEST_F(SyncTest, CreatorDoesNotOwnWhatExistsElsewhere) {
    // Open but not held by another process: exists, so bInitialOwner is ignored.
    const pid_t opener = spawnHolder(u"KzOpenElsewhere", FALSE);
    ASSERT_GT(opener, 0);
    HANDLE open = CreateMutexW(nullptr, TRUE, u"KzOpenElsewhere");
    EXPECT_EQ(GetLastError(), DWORD{ERROR_ALREADY_EXISTS});
    // Had the TRUE above given this thread ownership, the other thread would time out.
    EXPECT_EQ(onOtherThread([open] {
                  const DWORD r = WaitForSingleObject(open, 0);
                  ReleaseMutex(open);
                  return r;
              }),
              WAIT_OBJECT_0);
    CloseHandle(open);

    // Abandoned while another process had it open: it lives on, abandoned.
    const pid_t holder = spawnHolder(u"KzOpenElsewhere", TRUE);
    ASSERT_GT(holder, 0);
    killChild(holder);
    // The opener still has the mutex open, so it outlives its killed owner. For the same reason
    // the opener is killed only at the end.
    HANDLE abandoned = CreateMutexW(nullptr, TRUE, u"KzOpenElsewhere");
    ASSERT_NE(abandoned, nullptr);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_ALREADY_EXISTS});
    EXPECT_EQ(WaitForSingleObject(abandoned, 0), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(abandoned));
    // Ownership came from the one wait and not from the TRUE passed to CreateMutexW, so a second
    // release must fail.
    EXPECT_FALSE(ReleaseMutex(abandoned));
    CloseHandle(abandoned);
    killChild(opener);
}

TEST_F(SyncTest, MutexOfADeadProcessIsNewToTheNextCreator) {
    // Nobody else had it open, so it went with its owner: the next one is a new mutex.
    const pid_t holder = spawnHolder(u"KzSingleInstance", TRUE);
    ASSERT_GT(holder, 0);
    killChild(holder);
    HANDLE h = CreateMutexW(nullptr, TRUE, u"KzSingleInstance");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_SUCCESS});
    // The mutex is new, so bInitialOwner counts this time: another thread is shut out, and exactly
    // one release succeeds.
    EXPECT_EQ(onOtherThread([h] { return WaitForSingleObject(h, 0); }), DWORD{WAIT_TIMEOUT});
    EXPECT_TRUE(ReleaseMutex(h));
    EXPECT_FALSE(ReleaseMutex(h));
    CloseHandle(h);
}

TEST_F(SyncTest, OpenFindsAMutexOfAnyProcessOnly) {
    const WCHAR* name = u"KzOpenMe";
    SetLastError(0);
    EXPECT_EQ(OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name), nullptr);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_FILE_NOT_FOUND});
    EXPECT_TRUE(files().empty());  // asking makes nothing
    EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});

    // This process's own mutex, the same object through the new handle.
    HANDLE mine = CreateMutexW(nullptr, TRUE, name);
    HANDLE opened = OpenMutexW(SYNCHRONIZE, FALSE, name);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(WaitForSingleObject(opened, 0), WAIT_OBJECT_0);  // recursive: the same owner
    EXPECT_TRUE(ReleaseMutex(opened));
    EXPECT_TRUE(ReleaseMutex(mine));
    CloseHandle(mine);
    CloseHandle(opened);
    EXPECT_EQ(OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name), nullptr);  // went with its last handle
    EXPECT_EQ(GetLastError(), DWORD{ERROR_FILE_NOT_FOUND});

    // Another process's, owned there, and gone with that process.
    const pid_t holder = spawnHolder(u"KzOpenElsewhere2", TRUE);
    ASSERT_GT(holder, 0);
    HANDLE theirs = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, u"KzOpenElsewhere2");
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(WaitForSingleObject(theirs, 0), DWORD{WAIT_TIMEOUT});
    // Closed before the holder is killed, so that the holder has the last handle. With this one
    // still open the mutex would live on.
    CloseHandle(theirs);
    killChild(holder);
    EXPECT_EQ(OpenMutexW(MUTEX_ALL_ACCESS, FALSE, u"KzOpenElsewhere2"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_FILE_NOT_FOUND});
}

// --- Critical sections -------------------------------------------------------------

CRITICAL_SECTION gSection;  // a plain global, as the system declares them

TEST(CriticalSection, RecursiveAndExclusive) {
    InitializeCriticalSection(&gSection);
    EnterCriticalSection(&gSection);
    EXPECT_TRUE(TryEnterCriticalSection(&gSection));
    EXPECT_EQ(gSection.RecursionCount, 2);
    EXPECT_FALSE(onOtherThread([] { return TryEnterCriticalSection(&gSection); }));
    LeaveCriticalSection(&gSection);
    // One of the two entries has been left, so the section is still held.
    EXPECT_FALSE(onOtherThread([] { return TryEnterCriticalSection(&gSection); }));
    LeaveCriticalSection(&gSection);
    EXPECT_EQ(gSection.OwningThread, nullptr);
    EXPECT_TRUE(onOtherThread([] {
        const BOOL got = TryEnterCriticalSection(&gSection);
        LeaveCriticalSection(&gSection);
        return got;
    }));

    // A plain long on purpose to the check: if two threads were ever inside together, increments
    // could be lost and the sum would fall short of 4 * 20000 = 80000.
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&counter] {
            for (int i = 0; i < 20000; ++i) {
                EnterCriticalSection(&gSection);
                counter = counter + 1;
                LeaveCriticalSection(&gSection);
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(counter, 80000);
    DeleteCriticalSection(&gSection);
}

}  // namespace
