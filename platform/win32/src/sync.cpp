// Mutexes (in-process and named, excluding other processes) and critical sections.
//
// A named mutex is a lock file per name, held with flock by the owning process. The file
// says "held <pid>" while owned and "free" after a clean release; a process that dies
// while owning leaves "held", so the next acquirer learns the mutex was abandoned.
// A second file per name, held shared by every process with the mutex open, tells
// CreateMutexW whether the name already exists elsewhere (and so whether it is new).
#include "win32_handles.h"
#include "win32_sync.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace {

DWORD errnoToWin32(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case ELOOP: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    default: return ERROR_INVALID_PARAMETER;
    }
}

bool makeDirs(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/') continue;
        const std::string part = path.substr(0, i);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// A shared folder must be ours alone, or another user could plant or steal lock files.
bool makePrivateDir(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0) {
        errno = EACCES;
        return false;
    }
    return true;
}

class Mutex;

// Mutexes the calling thread owns; a thread that ends while owning one abandons it.
struct OwnedByThread {
    std::vector<std::weak_ptr<Mutex>> mutexes;
    ~OwnedByThread();
};
thread_local OwnedByThread tOwned;

class Mutex final : public Win32KernelObject {
public:
    Mutex() : Win32KernelObject(Win32ObjectKind::Mutex), openedBy_(getpid()) {}
    ~Mutex() override { closeFiles(); }

    // Opens the lock files of a named mutex; existsElsewhere tells whether another process
    // has it open. False with the last error set on failure.
    bool openNamed(const std::string& stemPath, bool* existsElsewhere);

    DWORD tryWait() override { return acquire(true); }
    // acceptAbandoned false leaves an abandoned mutex unowned (and still abandoned).
    DWORD acquire(bool acceptAbandoned);
    BOOL release();
    void abandonIfOwnedBy(DWORD threadId);

private:
    void closeFiles();
    bool reopenAfterFork();
    void writeState(const char* text);
    bool stateSaysHeld();
    std::shared_ptr<Mutex> self() { return std::static_pointer_cast<Mutex>(shared_from_this()); }

    std::mutex lock_;
    DWORD owner_ = 0;  // thread id; 0 = not owned
    unsigned count_ = 0;
    bool abandoned_ = false;  // in-process mutexes only; named ones keep it in the file
    std::string stemPath_;    // empty for an unnamed mutex
    int lockFd_ = -1;
    int presenceFd_ = -1;
    pid_t openedBy_;  // the process these files (and owner_) belong to
};

OwnedByThread::~OwnedByThread() {
    const DWORD me = win32CurrentThreadId();
    for (auto& weak : mutexes)
        if (std::shared_ptr<Mutex> m = weak.lock()) m->abandonIfOwnedBy(me);
}

void untrack(const Mutex* m) {
    auto& list = tOwned.mutexes;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [m](const std::weak_ptr<Mutex>& w) {
                                  auto p = w.lock();
                                  return !p || p.get() == m;
                              }),
               list.end());
}

bool Mutex::openNamed(const std::string& stemPath, bool* existsElsewhere) {
    stemPath_ = stemPath;
    const int flags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
    lockFd_ = open((stemPath + ".mutex").c_str(), flags, 0600);
    presenceFd_ = lockFd_ < 0 ? -1 : open((stemPath + ".open").c_str(), flags, 0600);
    if (lockFd_ < 0 || presenceFd_ < 0) {
        SetLastError(errnoToWin32(errno));
        closeFiles();
        return false;
    }
    openedBy_ = getpid();
    // Nobody else has it open if we can briefly hold the presence file alone. The object
    // is then new, as on the platform, where it went with its last handle: a "held" left by
    // a dead owner means nothing to it. Nobody can take the lock while we hold this alone.
    *existsElsewhere = flock(presenceFd_, LOCK_EX | LOCK_NB) != 0;
    if (!*existsElsewhere) writeState("free");
    while (flock(presenceFd_, LOCK_SH) != 0 && errno == EINTR) {}
    return true;
}

void Mutex::closeFiles() {
    // A mutex closed while owned keeps "held" in its file: the next owner sees it abandoned.
    if (lockFd_ >= 0) close(lockFd_);
    if (presenceFd_ >= 0) close(presenceFd_);
    lockFd_ = presenceFd_ = -1;
}

// A forked child shares the parent's open files, and with them its locks. It is a
// different process, so it gets files of its own and owns nothing.
bool Mutex::reopenAfterFork() {
    if (openedBy_ == getpid()) return true;
    owner_ = 0;
    count_ = 0;
    openedBy_ = getpid();
    if (stemPath_.empty()) return true;
    closeFiles();
    bool ignored = false;
    return openNamed(stemPath_, &ignored);
}

void Mutex::writeState(const char* text) {
    if (ftruncate(lockFd_, 0) != 0) return;
    [[maybe_unused]] ssize_t written = pwrite(lockFd_, text, strlen(text), 0);
}

bool Mutex::stateSaysHeld() {
    char buf[16] = {};
    const ssize_t n = pread(lockFd_, buf, sizeof buf - 1, 0);
    return n >= 4 && memcmp(buf, "held", 4) == 0;
}

DWORD Mutex::acquire(bool acceptAbandoned) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!reopenAfterFork()) return WAIT_FAILED;
    const DWORD me = win32CurrentThreadId();
    if (owner_ == me) {
        ++count_;
        return WAIT_OBJECT_0;
    }
    if (owner_ != 0) return WAIT_TIMEOUT;
    bool abandoned = abandoned_;
    if (!stemPath_.empty()) {
        if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK || errno == EINTR) return WAIT_TIMEOUT;
            SetLastError(errnoToWin32(errno));
            return WAIT_FAILED;
        }
        abandoned = stateSaysHeld();
        if (abandoned && !acceptAbandoned) {
            flock(lockFd_, LOCK_UN);
            return WAIT_ABANDONED;
        }
        const std::string held = "held " + std::to_string(getpid());
        writeState(held.c_str());
    } else if (abandoned && !acceptAbandoned) {
        return WAIT_ABANDONED;
    }
    abandoned_ = false;
    owner_ = me;
    count_ = 1;
    tOwned.mutexes.push_back(self());
    return abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
}

BOOL Mutex::release() {
    std::lock_guard<std::mutex> guard(lock_);
    if (owner_ == 0 || owner_ != win32CurrentThreadId() || openedBy_ != getpid()) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    if (--count_ == 0) {
        owner_ = 0;
        if (!stemPath_.empty()) {
            writeState("free");
            flock(lockFd_, LOCK_UN);
        }
        untrack(this);
    }
    return TRUE;
}

void Mutex::abandonIfOwnedBy(DWORD threadId) {
    std::lock_guard<std::mutex> guard(lock_);
    if (owner_ != threadId || openedBy_ != getpid()) return;
    owner_ = 0;
    count_ = 0;
    if (stemPath_.empty())
        abandoned_ = true;
    else
        flock(lockFd_, LOCK_UN);  // the file still says "held"
}

// Named mutexes open in this process, so a second CreateMutexW finds the same object.
struct NameRegistry {
    std::mutex lock;
    std::map<std::u16string, std::weak_ptr<Mutex>> byName;
};

NameRegistry& names() {
    static NameRegistry* instance = new NameRegistry;
    return *instance;
}

HANDLE createUnnamed(BOOL initialOwner) {
    auto m = std::make_shared<Mutex>();
    if (initialOwner) m->acquire(true);
    SetLastError(ERROR_SUCCESS);
    return win32HandleInsert(m);
}

}  // namespace

std::string win32RuntimeDir() {
    std::string dir;
    bool ok;
    const char* override = getenv("KZ_WIN32_RUNTIME_DIR");
    const char* xdg = getenv("XDG_RUNTIME_DIR");
    if (override && *override) {
        dir = override;
        ok = makeDirs(dir);
    } else {
        dir = (xdg && *xdg) ? std::string(xdg) + "/kz-win32"
                            : "/tmp/kz-win32-" + std::to_string(getuid());
        ok = makePrivateDir(dir);
    }
    if (!ok) {
        SetLastError(errnoToWin32(errno));
        return {};
    }
    return dir;
}

std::string win32ObjectFileStem(std::u16string_view name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char16_t c : name) {
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
            c == u'_' || c == u'-') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            for (int shift = 12; shift >= 0; shift -= 4) out += hex[(c >> shift) & 0xF];
        }
    }
    // Escaping can make a legal name longer than a host file name may be.
    constexpr size_t kKeep = 180;
    if (out.size() > kKeep + 20) {
        uint64_t hash = 14695981039346656037ull;  // FNV-1a over the whole name
        for (char16_t c : name) hash = (hash ^ c) * 1099511628211ull;
        out.resize(kKeep);
        out += '~';
        for (int shift = 60; shift >= 0; shift -= 4) out += hex[(hash >> shift) & 0xF];
    }
    return out;
}

// The name as the mutex table keeps it; false (with the error set) when too long.
static bool mutexName(LPCWSTR given, std::u16string* out) {
    std::u16string name(given);
    if (name.size() > MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    // The session-local namespace is the default one.
    if (name.rfind(u"Local\\", 0) == 0) name.erase(0, 6);
    *out = std::move(name);
    return true;
}

HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCWSTR lpName) {
    if (!lpName || !*lpName) return createUnnamed(bInitialOwner);
    std::u16string name;
    if (!mutexName(lpName, &name)) return nullptr;

    NameRegistry& reg = names();
    std::lock_guard<std::mutex> guard(reg.lock);
    for (auto it = reg.byName.begin(); it != reg.byName.end();)
        it = it->second.expired() ? reg.byName.erase(it) : std::next(it);
    if (auto it = reg.byName.find(name); it != reg.byName.end()) {
        if (std::shared_ptr<Mutex> existing = it->second.lock()) {
            HANDLE h = win32HandleInsert(existing);
            SetLastError(ERROR_ALREADY_EXISTS);
            return h;
        }
    }

    const std::string dir = win32RuntimeDir();
    if (dir.empty()) return nullptr;
    auto m = std::make_shared<Mutex>();
    bool existed = false;
    if (!m->openNamed(dir + "/" + win32ObjectFileStem(name), &existed)) return nullptr;
    reg.byName[name] = m;
    // An existing mutex keeps its owner; bInitialOwner only applies to a new one.
    if (bInitialOwner && !existed) existed = m->acquire(false) != WAIT_OBJECT_0;
    HANDLE h = win32HandleInsert(m);
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

HANDLE WINAPI OpenMutexW(DWORD, BOOL, LPCWSTR lpName) {
    if (!lpName || !*lpName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::u16string name;
    if (!mutexName(lpName, &name)) return nullptr;

    NameRegistry& reg = names();
    std::lock_guard<std::mutex> guard(reg.lock);
    if (auto it = reg.byName.find(name); it != reg.byName.end()) {
        if (std::shared_ptr<Mutex> existing = it->second.lock()) {
            SetLastError(ERROR_SUCCESS);
            return win32HandleInsert(existing);
        }
    }
    const std::string dir = win32RuntimeDir();
    if (dir.empty()) return nullptr;
    const std::string stem = dir + "/" + win32ObjectFileStem(name);
    // Another process has it open while it holds the presence file; look before opening,
    // so that asking never makes the files of a name nobody uses.
    const int probe = open((stem + ".open").c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    bool held = false;
    if (probe >= 0) {
        held = flock(probe, LOCK_EX | LOCK_NB) != 0;
        close(probe);
    }
    if (held) {
        auto m = std::make_shared<Mutex>();
        bool existed = false;
        if (!m->openNamed(stem, &existed)) return nullptr;
        if (existed) {
            reg.byName[name] = m;
            SetLastError(ERROR_SUCCESS);
            return win32HandleInsert(m);
        }
        // Its last holder closed it meanwhile.
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

BOOL WINAPI ReleaseMutex(HANDLE hMutex) {
    auto m = win32HandleLookupAs<Mutex>(hMutex, Win32ObjectKind::Mutex);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return m->release();
}

// --- Critical sections -------------------------------------------------------------

namespace {

static_assert(sizeof(pthread_mutex_t) <= sizeof(CRITICAL_SECTION::Storage));
static_assert(alignof(pthread_mutex_t) <= 16);

pthread_mutex_t* hostMutex(LPCRITICAL_SECTION cs) {
    return std::launder(reinterpret_cast<pthread_mutex_t*>(cs->Storage));
}

HANDLE currentThreadAsHandle() {
    return reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(win32CurrentThreadId()));
}

}  // namespace

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION cs) {
    if (!cs) return;
    memset(cs, 0, sizeof *cs);
    cs->LockCount = -1;
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(new (cs->Storage) pthread_mutex_t, &attr);
    pthread_mutexattr_destroy(&attr);
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION cs) {
    if (!cs) return;
    pthread_mutex_destroy(hostMutex(cs));
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION cs) {
    if (!cs) return;
    pthread_mutex_lock(hostMutex(cs));
    cs->OwningThread = currentThreadAsHandle();
    ++cs->RecursionCount;
}

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
    if (!cs || pthread_mutex_trylock(hostMutex(cs)) != 0) return FALSE;
    cs->OwningThread = currentThreadAsHandle();
    ++cs->RecursionCount;
    return TRUE;
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION cs) {
    // Leaving a section this thread does not hold would corrupt it; ignore that instead.
    if (!cs || cs->RecursionCount <= 0 || cs->OwningThread != currentThreadAsHandle()) return;
    if (--cs->RecursionCount == 0) cs->OwningThread = nullptr;
    pthread_mutex_unlock(hostMutex(cs));
}
