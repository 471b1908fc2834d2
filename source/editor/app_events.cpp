#include "app_events.h"

int appOnSystemEvent(const CosEvent* event, void* user) {
    // No application window exists yet to route events to.
    (void)event;
    (void)user;
    return 0;
}
