// The block toolkit's two registries.
#pragma once

// Frees every entry of both registries and empties them.
void blkRegClear();
