// TGA pictures of the resource pack: the header check both drawing backends share and the
// display list's layout of the pixels.
#pragma once

#include "os_draw.h"

#include <stddef.h>
#include <stdint.h>

const size_t kTgaPictureHeader = 18;

// Brings the four 16-bit fields of an 18-byte header copy into host order.
void tgaSwapHeader(uint8_t* header);
// Reads the header of a picture whose size is known to hold one: 0 for a depth other than
// the two the pictures are drawn in (24 and 32 bits).
int tgaHeader(const void* picture, uint16_t* width, uint16_t* height, size_t* bpp);
// Turns blue-green-red pixels into red-green-blue in place.
void tgaSwapRedBlue(uint8_t* pixels, size_t bytes, size_t bpp);
// Reads and checks the header: only the two depths the pictures are drawn in (24 and 32
// bits), and no more pixels than the entry holds. 1 when the picture can be taken.
int tgaCheck(const void* picture, size_t size, uint16_t* width, uint16_t* height, size_t* bpp);
// The picture's rows in reverse stored order at its own size, red first: the layout the
// display list takes. Frees the image's old pixels once the new ones are made.
int tgaDecodeReversed(const void* picture, size_t size, OsTexImage* image);
