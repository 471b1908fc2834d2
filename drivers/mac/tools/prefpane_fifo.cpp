#include "prefpane_fifo.h"

#include <errno.h>
#include <fcntl.h>
#include <mach-o/arch.h>
#include <stdio.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/select.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

void CUIDispParameters::Init() {
    const NXArchInfo* arch = NXGetLocalArchInfo();
    const bool nine = arch && arch->cpusubtype == 9;
    bufferLevel = nine ? 8 : 4;
    recordMargin = nine ? 4 : 2;
    recordTiming = 0;
    midiInLight = 0;
}

// ---------------------------------------------------------------- FIFOs
bool CNamedFifo_KXUSB011EPP::alloc(const std::string& p) {
    path = p;
    unlink(path.c_str());
    // Only the mode asked for, and the process's creation mask as it was.
    const mode_t old = umask(0);
    const int r = mkfifo(path.c_str(), 0600);
    umask(old);
    return r == 0;
}

void CNamedFifo_KXUSB011EPP::free() {
    if (!path.empty()) unlink(path.c_str());
    path.clear();
}

int CNamedFifo_KXUSB011EPP::openChecked(const std::string& p, int flags) {
    const int fd = open(p.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode) || st.st_uid != geteuid()) {
        close(fd);
        return -1;
    }
    return fd;
}

bool CNamedFifo_KXUSB011EPP::Is(int fd, int direction, int timeoutMs) {
    if (fd < 0 || fd >= FD_SETSIZE) return false;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    timeval tv = {timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    const int r = direction == 0 ? select(fd + 1, &set, nullptr, nullptr, &tv)
                                 : select(fd + 1, nullptr, &set, nullptr, &tv);
    return r > 0 && FD_ISSET(fd, &set);
}

namespace {
long long nowMs() {
    timeval tv;
    gettimeofday(&tv, nullptr);
    return tv.tv_sec * 1000LL + tv.tv_usec / 1000;
}
}  // namespace

int CNamedFifo_KXUSB011EPP::read(int fd, void* data, size_t length) {
    auto* p = static_cast<uint8_t*>(data);
    size_t done = 0;
    const long long deadline = nowMs() + 100;
    while (done < length) {
        const long long left = deadline - nowMs();
        if (left <= 0) return 3;
        if (!Is(fd, 0, static_cast<int>(left))) return 3;
        const ssize_t n = ::read(fd, p + done, length - done);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            return 1;
        }
        if (n == 0) {
            // No writer yet is not the end: the server opens the reply FIFO when it answers.
            if (done) return 2;
            usleep(1000);
            continue;
        }
        done += static_cast<size_t>(n);
    }
    return 0;
}

bool CNamedFifo_KXUSB011EPP::write(int fd, const void* data, size_t length) {
    const auto* p = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < length) {
        if (!Is(fd, 1, 100)) return false;
        const ssize_t n = ::write(fd, p + done, length - done);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// ---------------------------------------------------------------- client
void CClient_KXUSB011EPP::SetName(const std::string& clientPath, const std::string& serverPath) {
    clientPath_ = clientPath;
    serverPath_ = serverPath;
}

bool CClient_KXUSB011EPP::Beg() {
    if (!fifo_.alloc(clientPath_)) {
        End();
        return false;
    }
    readFd_ = CNamedFifo_KXUSB011EPP::openChecked(clientPath_, O_RDONLY);
    writeFd_ = readFd_ < 0 ? -1 : CNamedFifo_KXUSB011EPP::openChecked(serverPath_, O_WRONLY);
    if (readFd_ < 0 || writeFd_ < 0) {
        End();
        return false;
    }
    return true;
}

void CClient_KXUSB011EPP::End() {
    if (readFd_ >= 0) close(readFd_);
    if (writeFd_ >= 0) close(writeFd_);
    readFd_ = writeFd_ = -1;
    fifo_.free();
}

namespace {
bool childSucceeded(pid_t pid) {
    int status = 0;
    pid_t r;
    do r = waitpid(pid, &status, 0);
    while (r < 0 && errno == EINTR);
    return r == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
}  // namespace

bool CClient_KXUSB011EPP::Cmd(const CCParam_KXUSB011EPP& request, CCParam_KXUSB011EPP* reply) {
    const pid_t writer = fork();
    if (writer < 0) return false;
    if (writer == 0) {
        const bool ok = CNamedFifo_KXUSB011EPP::Is(writeFd_, 1, 100) &&
                        CNamedFifo_KXUSB011EPP::write(writeFd_, &request, sizeof(request));
        _exit(ok ? 0 : 1);
    }
    if (!childSucceeded(writer)) return false;

    const int shm = shmget(IPC_PRIVATE, sizeof(CCParam_KXUSB011EPP), IPC_CREAT | 0600);
    if (shm < 0) return false;
    void* segment = shmat(shm, nullptr, 0);
    if (segment == reinterpret_cast<void*>(-1)) {
        shmctl(shm, IPC_RMID, nullptr);
        return false;
    }
    bool ok = false;
    const pid_t reader = fork();
    if (reader == 0) {
        int r = 3;
        if (CNamedFifo_KXUSB011EPP::Is(readFd_, 0, 100))
            r = CNamedFifo_KXUSB011EPP::read(readFd_, segment, sizeof(CCParam_KXUSB011EPP));
        _exit(r);
    }
    if (reader > 0 && childSucceeded(reader)) {
        memcpy(reply, segment, sizeof(*reply));
        ok = true;
    }
    shmdt(segment);
    shmctl(shm, IPC_RMID, nullptr);
    return ok;
}

bool CClient_KXUSB011EPP::Transact(int command, CDataParam_KXUSB011EPP* data) {
    CCParam_KXUSB011EPP request = {};
    request.command = command;
    if (clientPath_.size() >= sizeof(request.replyPath)) return false;
    memcpy(request.replyPath, clientPath_.c_str(), clientPath_.size() + 1);
    request.data = *data;
    if (!Beg()) return false;
    CCParam_KXUSB011EPP reply = {};
    bool ok = Cmd(request, &reply);
    End();
    // A reply to some other request is no answer to this one.
    if (ok && reply.command != command) ok = false;
    if (ok && command == kFifoCmdGetParameter) *data = reply.data;
    return ok;
}

bool CClient_KXUSB011EPP::GetParameter(CDataParam_KXUSB011EPP* data) {
    return Transact(kFifoCmdGetParameter, data);
}
bool CClient_KXUSB011EPP::SetParameter(const CDataParam_KXUSB011EPP& data) {
    CDataParam_KXUSB011EPP copy = data;
    return Transact(kFifoCmdSetParameter, &copy);
}

// ---------------------------------------------------------------- preference
CQmPreference_KXUSB011EPP::CQmPreference_KXUSB011EPP(std::string dir) : dir_(std::move(dir)) {}

std::string CQmPreference_KXUSB011EPP::ClientPath() const {
    char name[128];
    snprintf(name, sizeof(name), "/velmoraco_%s_CL_%d", KX_PP_DRIVER, static_cast<int>(getpid()));
    return dir_ + name;
}
std::string CQmPreference_KXUSB011EPP::ServerPath() const {
    char name[128];
    snprintf(name, sizeof(name), "/velmoraco_%s_SF", KX_PP_DRIVER);
    return dir_ + name;
}

int CQmPreference_KXUSB011EPP::GetParameter(CUIDispParameters* p) {
    CClient_KXUSB011EPP client;
    client.SetName(ClientPath(), ServerPath());
    CDataParam_KXUSB011EPP d = {};
    d.bufferLevel = p->bufferLevel;
    d.recordTiming = p->recordTiming;
    d.recordMargin = p->recordMargin;
    d.midiInLight = p->midiInLight;
    if (!client.GetParameter(&d)) return 2;
    if (static_cast<uint32_t>(d.bufferLevel) <= 8) p->bufferLevel = d.bufferLevel;
    if (static_cast<uint32_t>(d.recordMargin) <= 98) p->recordMargin = d.recordMargin;
    if (d.recordTiming >= -999 && d.recordTiming <= 999) p->recordTiming = d.recordTiming;
    if (d.midiInLight < 2) p->midiInLight = d.midiInLight;
    return 0;
}

int CQmPreference_KXUSB011EPP::SetParameter(const CUIDispParameters& p) {
    CClient_KXUSB011EPP client;
    client.SetName(ClientPath(), ServerPath());
    CDataParam_KXUSB011EPP d = {};
    d.bufferLevel = p.bufferLevel;
    d.recordTiming = p.recordTiming;
    d.recordMargin = p.recordMargin;
    d.midiInLight = p.midiInLight;
    return client.SetParameter(d) ? 0 : 1;
}

bool CQmPreference_KXUSB011EPP::SetPreferenceWithSafe(const CUIDispParameters& p) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (attempt) usleep(100000);
        if (SetParameter(p) == 0) return true;
    }
    return false;
}

bool CQmPreference_KXUSB011EPP::GetPreferenceWithSafe(CUIDispParameters* p, const char*) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (GetParameter(p) == 0) return true;
        CUIDispParameters defaults;
        defaults.Init();
        usleep(100000);
        SetPreferenceWithSafe(defaults);
    }
    return false;
}
