// Routing of OS events to the application windows: the OS event consumer and the key and
// menu tables it translates with.
#pragma once

#include <stdint.h>

struct CosEvent;

// A run of OS key codes [first, last] and the window key id of `first`; the ids of the
// run follow the codes one by one.
struct AppKeyRun {
    int first, last;
    uint16_t id;
};

// A run of OS menu kinds and the window event id of its first kind.
struct AppMenuRun {
    int first, last;
    uint16_t id;
};

// The window key id of an OS key code, 0 when the code has none.
uint16_t appKeyId(int osKeyCode);
// The window event id of a menu command kind, 0 when the kind is not routed as one.
uint16_t appMenuEventId(int kind);

// The OS event consumer: translates into window events or handles the event itself. 1.
int appOnSystemEvent(const CosEvent* event, void* user);
