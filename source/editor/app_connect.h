// The connection to the instrument when the synthesizer window first runs: choosing the
// ports, waiting for the instrument to say who it is, then the first dump or the files
// named on the command line; and reopening the ports after a failed send.
#pragma once

#include <stdint.h>

// Bits of connectState.
enum : uint32_t {
    kConnectFirstPassDone = 0x01,
    kConnectIdentified = 0x02,
    kConnectOtherDeviceShown = 0x04,
    kConnectFilesWithoutInput = 0x08,
    kConnectNoPort = 0x10,
    kConnectWaitStarted = 0x20,
    kConnectWaitGaveUp = 0x40,
};

// How long the identity reply may take before the user is told there is no instrument.
const uint64_t kIdentityWaitMs = 1000;

struct AppConnect {
    uint32_t connectState;
    uint64_t identityStartMs;
    int connectCheckPending;  // a connection check waits for the instrument's answer
    int noConnectionNotice;   // tell the user at the next step that nothing answers
    int naviDeferredOpen;     // open the navigator once no bulk transfer runs
    int dumpNeedsRecheck;     // a transfer ran at the last step: ask for what is missing
    // A recovery whose own reopening failed again: the next ones reopen without asking,
    // so that a port that keeps failing does not ask the user on every pass.
    int recoveryRepeating;
    int recoveryDump;  // the user's last answer: re-read all data after reopening
};

extern AppConnect appConnect;

// The state of a program that has not connected yet (identityState too).
void appConnectReset();

// After each event of the synthesizer window.
void appConnectStep();
// After the synthesizer window's events; acts once.
void appConnectFirstPass();
// After the first pass while the link's send-failure flag is raised.
void appRecoverSendFailure();
// The instrument answered the connect request with 0.
void appConnectCheckFailed();
