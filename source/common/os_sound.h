// Sound: a WAVE file played by the platform's simple sound player.
#pragma once

#include <windows.h>

class CosSoundI {
public:
    virtual ~CosSoundI() {}
    virtual int play(LPCWSTR path, int loop) = 0;
    virtual void stop() = 0;
};

class CosSoundWin32 : public CosSoundI {
public:
    // Starts the file playing asynchronously; 0 always (a missing file plays nothing).
    int play(LPCWSTR path, int loop) override;
    // Stops a looping sound; one started without looping plays to its end.
    void stop() override;

    int looping = 0;
};
