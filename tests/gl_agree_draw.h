// The toolkit's test screen drawn through whichever drawing backend the program links, for
// comparing the two backends' pictures.
#pragma once

#include <stdint.h>

#include <vector>

struct AgreePicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // top-down 0x00RRGGBB
};

// Opens the pack of the folder (a Linux path with its trailing '/'), draws the screen into a
// window of the context type, presents it and reads back what the window shows; writes the
// window's PNG to png when given. False on any failure.
bool agreeDraw(const char* binFolder, int contextType, const char* png, AgreePicture* out);
bool agreeWriteRaw(const char* path, const AgreePicture& picture);
bool agreeReadRaw(const char* path, AgreePicture* picture);
