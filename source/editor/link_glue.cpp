#include "link_glue.h"

void releaseDevices() {
    // No device system is built yet, so there is nothing to close.
}
