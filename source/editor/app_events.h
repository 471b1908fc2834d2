// Routing of OS events to the application windows.
#pragma once

struct CosEvent;

// The OS event consumer's callback; non-zero when the event was handled.
int appOnSystemEvent(const CosEvent* event, void* user);
