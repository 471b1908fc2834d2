// The headless desktop across processes: every process with top-level windows lists them in
// "<runtime>/windows/<pid>.windows" (replaced whole, so a reader never sees half of it) and
// takes requests for them on the datagram socket "<pid>.inbox" beside it. A process that
// ended leaves both files, but nobody is bound to its socket any more: its entries are
// stale and ignored. The start token tells a later process of the same id from the first.
#include "win32_desktop.h"
#include "win32_foreign.h"
#include "win32_sync.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

namespace {

constexpr char kWindowsMagic[4] = {'K', 'Z', 'W', 'R'};
constexpr char kRequestMagic[4] = {'K', 'Z', 'W', 'Q'};
constexpr uint32_t kVersion = 1;
constexpr size_t kMaxWindows = 4096;
constexpr size_t kMaxUnits = 1024;     // class or title, published
constexpr size_t kMaxFile = 8u << 20;  // more than kMaxWindows full records
constexpr size_t kRequestSize = 48;

// Appends the value's bytes as they lie in memory. That is enough for records that stay on one
// machine, but the width of each field passed here is part of the format.
template <class T>
void put(std::string* out, T v) {
    out->append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Reads the next value and moves the view past it, or leaves both untouched when too few bytes are
// left. The copy is needed because fields follow each other without padding and may be unaligned.
template <class T>
bool take(std::string_view* in, T* v) {
    if (in->size() < sizeof *v) return false;
    memcpy(v, in->data(), sizeof *v);
    in->remove_prefix(sizeof *v);
    return true;
}

bool takeText(std::string_view* in, size_t units, std::u16string* out) {
    // The length is checked before the resize, so a damaged count cannot ask for more than 1024
    // units or read past the input.
    if (units > kMaxUnits || in->size() < units * 2) return false;
    out->resize(units);
    if (units) memcpy(out->data(), in->data(), units * 2);
    in->remove_prefix(units * 2);
    return true;
}

// What this process has published and where it listens. The pid tells whether the rest belongs to
// this process or was inherited through fork.
struct Self {
    std::mutex lock;
    pid_t pid = 0;
    uint64_t token = 0;
    int inbox = -1;
    std::string dir;
    // The bytes last put in place, compared to skip writes that would change nothing.
    std::string published;
    bool cleanupArmed = false;
};

Self& self() {
    // Never deleted, so it still exists when removeOwnFiles runs at exit.
    static Self* s = new Self;
    return *s;
}

std::string windowsDir() {
    const std::string runtime = win32RuntimeDir();
    if (runtime.empty()) return {};
    const std::string dir = runtime + "/windows";
    // A folder that already exists is the usual case. An empty result means there is no usable
    // folder, and callers give up on it.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
    return dir;
}

bool socketAddress(const std::string& path, sockaddr_un* addr) {
    // The terminator must fit too: with the 108 bytes Linux gives sun_path, the longest path is
    // 107.
    if (path.size() >= sizeof addr->sun_path) return false;
    memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    memcpy(addr->sun_path, path.c_str(), path.size() + 1);
    return true;
}

void removeOwnFiles() {
    Self& s = self();
    // A forked child inherits the exit handler along with this state. Without the pid check its
    // exit would delete its parent's files.
    if (s.pid != getpid() || s.dir.empty()) return;
    const std::string stem = s.dir + "/" + std::to_string(s.pid);
    unlink((stem + ".windows").c_str());
    unlink((stem + ".inbox").c_str());
}

// This process's inbox, made with the first window. A child made by fork starts afresh:
// the windows and the inbox it inherited are its parent's.
bool ready(Self& s) {
    // The caller holds the lock. A failure further down leaves the inbox at -1, so the next call
    // tries again with the same token.
    if (s.pid == getpid() && s.inbox >= 0) return true;
    if (s.pid != getpid()) {
        // Closes only the child's copy of the descriptor; the parent's socket stays bound.
        if (s.inbox >= 0) close(s.inbox);
        s.inbox = -1;
        s.published.clear();
        s.pid = getpid();
        timespec t;
        clock_gettime(CLOCK_REALTIME, &t);
        // Start time in nanoseconds mixed with the pid, so that a process reusing the id gets
        // another token and requests meant for the first are dropped by win32RegistryPump.
        s.token = (static_cast<uint64_t>(t.tv_sec) * 1000000000ull + t.tv_nsec) ^
                  (static_cast<uint64_t>(s.pid) << 40);
        if (s.token == 0) s.token = 1;
    }
    s.dir = windowsDir();
    if (s.dir.empty()) return false;
    const std::string path = s.dir + "/" + std::to_string(s.pid) + ".inbox";
    sockaddr_un addr;
    if (!socketAddress(path, &addr)) return false;
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const int on = 1;
    // Set before bind, while no one can reach the socket yet, so that no request is queued without
    // its credentials.
    setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);  // the sender's user is checked
    // bind fails on a path that exists, even when no process is using it.
    unlink(path.c_str());  // left by an ended process that had our id
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return false;
    }
    s.inbox = fd;
    // The flag survives fork just as the handler does, so a child does not register it twice.
    if (!s.cleanupArmed) {
        s.cleanupArmed = true;
        atexit(removeOwnFiles);
    }
    return true;
}

// Someone is bound to the process's inbox: it runs.
bool alive(const std::string& inboxPath) {
    sockaddr_un addr;
    if (!socketAddress(inboxPath, &addr)) return false;
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // Connecting a datagram socket sends nothing. It is refused when the socket file is there but
    // no process has it bound, and fails as well when the file is missing.
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

bool readFile(const std::string& path, std::string* out) {
    // The open descriptor keeps the whole old list even if its owner renames a new one over it
    // during the read.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat st;
    // The size is limited before memory is set aside for it.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > (off_t)kMaxFile) {
        close(fd);
        return false;
    }
    out->resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < out->size()) {
        const ssize_t n = read(fd, out->data() + got, out->size() - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    // A file that turned out shorter is cut to what was read, and the decoder then refuses it if a
    // record is incomplete.
    out->resize(got);
    return true;
}

}  // namespace

// Layout: magic, version, token, count, then for each window the handle, flags, two lengths and
// the two texts without terminators. Windows beyond 4096 and text beyond 1024 units are cut here,
// because the decoder refuses a list that exceeds these limits.
std::string win32RegistryEncodeWindows(uint64_t token, const std::vector<Win32RegistryWindow>& w) {
    std::string out(kWindowsMagic, 4);
    put(&out, kVersion);
    put(&out, token);
    const size_t count = std::min(w.size(), kMaxWindows);
    put(&out, static_cast<uint32_t>(count));
    for (size_t i = 0; i < count; ++i) {
        const size_t c = std::min(w[i].className.size(), kMaxUnits);
        const size_t t = std::min(w[i].title.size(), kMaxUnits);
        put(&out, w[i].handle);
        put(&out, w[i].flags);
        put(&out, static_cast<uint16_t>(c));
        put(&out, static_cast<uint16_t>(t));
        out.append(reinterpret_cast<const char*>(w[i].className.data()), c * 2);
        out.append(reinterpret_cast<const char*>(w[i].title.data()), t * 2);
    }
    return out;
}

// Accepts only the exact form the encoder writes. The list in out is to be used only when the
// result is true.
bool win32RegistryDecodeWindows(std::string_view in, uint64_t* token,
                                std::vector<Win32RegistryWindow>* out) {
    out->clear();
    uint32_t version = 0, count = 0;
    if (in.size() < 4 || memcmp(in.data(), kWindowsMagic, 4) != 0) return false;
    in.remove_prefix(4);
    if (!take(&in, &version) || version != kVersion || !take(&in, token) || !take(&in, &count) ||
        count > kMaxWindows)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        Win32RegistryWindow w;
        uint16_t c = 0, t = 0;
        if (!take(&in, &w.handle) || !take(&in, &w.flags) || !take(&in, &c) || !take(&in, &t) ||
            !takeText(&in, c, &w.className) || !takeText(&in, t, &w.title)) {
            out->clear();
            return false;
        }
        out->push_back(std::move(w));
    }
    // Bytes after the last record mean damage, so the count and the data must agree exactly.
    return in.empty();
}

// Fields without padding: 4 magic, 4 version, 8 token, 8 target, 4 kind, 4 message, 8 wParam and 8
// lParam make the 48 of kRequestSize. A field added here must change that constant, the version
// and the decoder together.
std::string win32RegistryEncodeRequest(const Win32RegistryRequest& r) {
    std::string out(kRequestMagic, 4);
    put(&out, kVersion);
    put(&out, r.token);
    put(&out, r.target);
    put(&out, r.kind);
    put(&out, r.message);
    put(&out, r.wParam);
    put(&out, r.lParam);
    return out;
}

bool win32RegistryDecodeRequest(std::string_view in, Win32RegistryRequest* r) {
    uint32_t version = 0;
    // With the size fixed in advance, no tail has to be looked for after the last field.
    if (in.size() != kRequestSize || memcmp(in.data(), kRequestMagic, 4) != 0) return false;
    in.remove_prefix(4);
    return take(&in, &version) && version == kVersion && take(&in, &r->token) &&
           take(&in, &r->target) && take(&in, &r->kind) && take(&in, &r->message) &&
           take(&in, &r->wParam) && take(&in, &r->lParam);
}

bool win32RegistryDesktopOn() {
    // Test programs share one runtime folder; only a test that gave its processes a folder
    // of their own has a desktop that spans them.
    static const bool on = !getenv("KZ_TEST_TMP") || getenv("KZ_WIN32_RUNTIME_DIR");
    return on;
}

// Meant to be called whenever a top-level window may have changed. It gathers the windows before
// taking the lock, then writes the list only if its bytes differ from the last one.
void win32RegistryPublish() {
    std::vector<Win32RegistryWindow> mine;
    for (HWND h : win32WindowAll()) {
        Win32WindowState* w = win32WindowState(h);
        Win32WindowInfo info;
        // Child windows and windows on their way out are not offered to other processes.
        if (!w || (w->style & WS_CHILD) || w->destroying || !win32WindowGetInfo(h, &info)) continue;
        Win32RegistryWindow r;
        r.handle = reinterpret_cast<uintptr_t>(h);
        // Bit 0 is visible and bit 1 minimized, so a visible, minimized window gives 3.
        // win32RegistryList reads the same bits.
        r.flags = ((w->style & WS_VISIBLE) ? 1u : 0u) | (w->showCmd == SW_SHOWMINIMIZED ? 2u : 0u);
        r.className = info.className;
        r.title = info.title;
        mine.push_back(std::move(r));
    }
    Self& s = self();
    std::lock_guard<std::mutex> guard(s.lock);
    // A process that never had a window creates no files. Once it has published, an empty list is
    // written too, or others would go on seeing its last window.
    if (mine.empty() && s.pid != getpid()) return;  // nothing to say yet
    if (!ready(s)) return;
    const std::string bytes = win32RegistryEncodeWindows(s.token, mine);
    if (bytes == s.published) return;
    const std::string stem = s.dir + "/" + std::to_string(s.pid);
    // In the same folder, so that rename can replace the list in one step. The ending also keeps
    // win32RegistryList from reading it.
    const std::string temp = stem + ".windows.new";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    const bool written = write(fd, bytes.data(), bytes.size()) == (ssize_t)bytes.size();
    close(fd);
    // published changes only after the rename, so a failed write is tried again at the next call.
    if (written && rename(temp.c_str(), (stem + ".windows").c_str()) == 0)
        s.published = bytes;
    else
        unlink(temp.c_str());
}

// Appends the windows of other running processes to out, without clearing it first. One
// unreadable, damaged or stale list is skipped and does not stop the others.
bool win32RegistryList(std::vector<Win32ForeignEntry>* out) {
    const std::string dir = windowsDir();
    if (dir.empty()) return false;
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    const pid_t me = getpid();
    while (dirent* e = readdir(d)) {
        const char* name = e->d_name;
        char* end = nullptr;
        const long pid = strtol(name, &end, 10);
        // "123.windows" gives pid 123 and the rest ".windows". "123.inbox" and "123.windows.new"
        // leave another rest and are passed over, as is our own list.
        if (end == name || pid <= 0 || strcmp(end, ".windows") != 0 || pid == me) continue;
        const std::string stem = dir + "/" + std::to_string(pid);
        std::string bytes;
        uint64_t token = 0;
        std::vector<Win32RegistryWindow> windows;
        if (!readFile(stem + ".windows", &bytes) ||
            !win32RegistryDecodeWindows(bytes, &token, &windows) || !alive(stem + ".inbox"))
            continue;
        for (Win32RegistryWindow& w : windows) {
            Win32ForeignEntry f;
            f.backEnd = 2;
            // Pid, token and handle are what win32RegistrySend later needs to address the window.
            f.key[0] = static_cast<uint64_t>(pid);
            f.key[1] = token;
            f.key[2] = w.handle;
            f.className = std::move(w.className);
            f.title = std::move(w.title);
            f.visible = (w.flags & 1) != 0;
            f.minimized = (w.flags & 2) != 0;
            out->push_back(std::move(f));
        }
    }
    closedir(d);
    return true;
}

// True means the request was queued in the other inbox, not that it was carried out: the receiver
// may still drop it.
bool win32RegistrySend(const uint64_t key[3], uint32_t kind, uint32_t message, uint64_t wParam,
                       int64_t lParam) {
    const std::string dir = windowsDir();
    sockaddr_un addr;
    if (dir.empty() || !socketAddress(dir + "/" + std::to_string(key[0]) + ".inbox", &addr)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    const std::string bytes =
        win32RegistryEncodeRequest({key[1], key[2], kind, message, wParam, lParam});
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    // Does not wait for a receiver that has stopped pumping. Its full queue shows as EAGAIN and
    // becomes a quota error, while an inbox with no process behind it becomes an invalid window.
    const ssize_t n = sendto(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                             reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    // Saved first, because close may change errno.
    const int err = errno;
    close(fd);
    if (n == (ssize_t)bytes.size()) return true;
    SetLastError(err == EAGAIN || err == ENOBUFS ? ERROR_NOT_ENOUGH_QUOTA
                                                 : ERROR_INVALID_WINDOW_HANDLE);
    return false;
}

void win32RegistryPump() {
    Self& s = self();
    int fd;
    uint64_t token;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        // A forked child shares the parent's socket until ready replaces it, and must not take
        // requests out of it.
        if (s.pid != getpid() || s.inbox < 0) return;
        fd = s.inbox;
        token = s.token;
    }
    // A limit for each call, so that a steady stream of requests cannot hold the caller here; the
    // rest wait in the socket for the next pump.
    for (int i = 0; i < 256; ++i) {
        // One byte more than a request: a datagram of 49 bytes arrives as 49 and fails the size
        // check instead of looking like a whole one.
        char data[kRequestSize + 1];
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        iovec iov = {data, sizeof data};
        msghdr m = {};
        m.msg_iov = &iov;
        m.msg_iovlen = 1;
        m.msg_control = control;
        m.msg_controllen = sizeof control;
        const ssize_t n = recvmsg(fd, &m, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        // Usually just an empty inbox. A datagram of no bytes gives 0 instead, is refused by the
        // decoder and does not end the loop.
        if (n < 0) return;
        bool fromUs = false;
        for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c))
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS &&
                c->cmsg_len >= CMSG_LEN(sizeof(ucred))) {
                ucred cred;
                memcpy(&cred, CMSG_DATA(c), sizeof cred);
                // The kernel vouches for these credentials. A request without them, or from
                // another user, leaves fromUs false and is dropped.
                fromUs = cred.uid == getuid();
            }
        Win32RegistryRequest r;
        // The token check drops requests meant for an earlier process that had this pid.
        if (!fromUs || (m.msg_flags & MSG_TRUNC) ||
            !win32RegistryDecodeRequest({data, static_cast<size_t>(n)}, &r) || r.token != token)
            continue;
        win32ForeignDeliver(reinterpret_cast<HWND>(static_cast<uintptr_t>(r.target)), r.kind,
                            r.message, r.wParam, r.lParam);
    }
}
