// Uncompressed true-colour TGA pictures as the resource pack holds them: no
// image id, no colour map, B G R (A) pixels, rows from the bottom of the
// picture up (the first stored row is the picture's bottom row).
#pragma once

#include "picture_draw.h"

#include <stdint.h>

#include <string>
#include <vector>

namespace pic {

std::vector<uint8_t> tgaEncode(const Image& im);

// Reads a picture written by tgaEncode back into top-row-first pixels. Refuses
// what the pack must not hold: other types or depths, an id or colour map, a
// size that disagrees with the byte count.
bool tgaDecode(const std::vector<uint8_t>& bytes, Image* out, std::string* error);

}  // namespace pic
