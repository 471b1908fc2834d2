#include "blk_registry.h"

void blkRegClear() {
    // No block has been registered: the block toolkit is not built yet.
}
