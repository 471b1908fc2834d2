// The preference pane's channel to the settings server: requests and replies of one fixed
// layout through named FIFOs, each moved by a child process.
#pragma once

#include <stdint.h>

#include <string>

#define KX_PP_DRIVER "KXUSB011EDev"

struct CUIDispParameters {
    int32_t bufferLevel;   // 0-8
    int32_t recordMargin;  // 0-98
    int32_t recordTiming;  // -999..999
    uint16_t midiInLight;  // 0 or 1
    void Init();
};

enum { kFifoCmdGetParameter = 1, kFifoCmdSetParameter = 2 };

#pragma pack(push, 1)
struct CDataParam_KXUSB011EPP {
    int32_t bufferLevel;
    int32_t recordTiming;
    int32_t recordMargin;
    uint16_t midiInLight;
    uint8_t pad[2];
};
struct CCParam_KXUSB011EPP {
    int32_t command;
    char replyPath[256];
    CDataParam_KXUSB011EPP data;
};
#pragma pack(pop)
static_assert(sizeof(CDataParam_KXUSB011EPP) == 16, "settings data");
static_assert(sizeof(CCParam_KXUSB011EPP) == 276, "FIFO message");

class CNamedFifo_KXUSB011EPP {
public:
    // Creates the FIFO afresh, readable and writable by the user only.
    bool alloc(const std::string& path);
    void free();
    // Waits up to `timeoutMs` for the descriptor to be readable (0) or writable (1).
    static bool Is(int fd, int direction, int timeoutMs);
    // 0 complete, 1 read error, 2 end of file, 3 nothing within 100 ms.
    static int read(int fd, void* data, size_t length);
    static bool write(int fd, const void* data, size_t length);
    // Opens an existing FIFO of the user without following a link; -1 otherwise.
    static int openChecked(const std::string& path, int flags);
    std::string path;
};

class CClient_KXUSB011EPP {
public:
    void SetName(const std::string& clientPath, const std::string& serverPath);
    bool Beg();
    bool Cmd(const CCParam_KXUSB011EPP& request, CCParam_KXUSB011EPP* reply);
    void End();
    bool GetParameter(CDataParam_KXUSB011EPP* data);
    bool SetParameter(const CDataParam_KXUSB011EPP& data);

private:
    bool Transact(int command, CDataParam_KXUSB011EPP* data);
    CNamedFifo_KXUSB011EPP fifo_;
    std::string clientPath_, serverPath_;
    int readFd_ = -1, writeFd_ = -1;
};

class CQmPreference_KXUSB011EPP {
public:
    // `dir`: the folder of the FIFOs ("/tmp").
    explicit CQmPreference_KXUSB011EPP(std::string dir = "/tmp");
    int GetParameter(CUIDispParameters* parameters);
    int SetParameter(const CUIDispParameters& parameters);
    bool GetPreferenceWithSafe(CUIDispParameters* parameters, const char* preferenceName);
    bool SetPreferenceWithSafe(const CUIDispParameters& parameters);
    std::string ClientPath() const;
    std::string ServerPath() const;

private:
    std::string dir_;
};
