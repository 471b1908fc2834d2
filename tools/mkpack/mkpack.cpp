// mkpack <assets folder> <font file> <pictures folder> <output pack>
//
// Writes the resource pack: 463 entries, the pictures 0 to 396 that mkpictures
// drew (NNN.tga of the pictures folder), the default patch (397) in patch-file form,
// the 64 presets (398 to 461) as bare 3052-byte parameter images, and the
// TrueType font (462) copied from the installed file.
#include "tga_file.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// 763 cells of 4 bytes make the 3052 bytes of a parameter image.
const int kCells = 763;
const int kPictures = 397;
const int kPresets = 64;
// 397 pictures, the default patch, 64 presets and the font: 397 + 1 + 64 + 1. main() checks the
// sum before writing.
const int kEntries = 463;

typedef std::vector<uint8_t> Bytes;

// Writes the low byte first, whatever the machine's own order: 463 becomes CF 01 00 00. The four
// bytes must already exist, as nothing grows here; append32 makes the room first.
void put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (uint8_t)(v >> (8 * i));
}

void append32(Bytes& b, uint32_t v) {
    b.resize(b.size() + 4);
    put32(b, b.size() - 4, v);
}

[[noreturn]] void fail(const std::string& what) {
    fprintf(stderr, "mkpack: %s\n", what.c_str());
    exit(1);
}

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Picture n of the drawn set, checked to be a TGA the pack may hold.
Bytes readPicture(const std::string& folder, int n) {
    char name[32];
    snprintf(name, sizeof name, "/%03d.tga", n);
    Bytes b = readFile(folder + name);
    // The decoded image serves only as a check. The pack gets the file's bytes unchanged.
    pic::Image im;
    std::string error;
    if (!pic::tgaDecode(b, &im, &error)) fail(folder + name + ": " + error);
    return b;
}

// "cell value" lines; "preset n" switches the target when presets are read.
void readCells(const std::string& path, std::vector<int32_t>* base,
               std::vector<std::vector<int32_t>>* presets) {
    std::ifstream in(path);
    if (!in) fail("cannot read " + path);
    std::string line;
    // A null base means there is no target until a "preset" line names one. Without presets, such
    // a line is an error.
    std::vector<int32_t>* target = base;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // Everything from # on is cut off, and a line left blank is skipped.
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream s(line);
        std::string first;
        if (!(s >> first)) continue;
        if (first == "preset") {
            int p;
            if (!presets || !(s >> p) || p < 0 || p >= kPresets)
                fail(path + ": bad preset line " + std::to_string(lineNo));
            target = &(*presets)[(size_t)p];
            continue;
        }
        long cell, value;
        char* end;
        cell = strtol(first.c_str(), &end, 10);
        if (!target) fail(path + ": a cell line before the first preset line");
        // *end catches trailing characters, as in "12x". A cell named twice keeps its later value.
        if (*end || !(s >> value) || cell < 0 || cell >= kCells)
            fail(path + ": bad line " + std::to_string(lineNo));
        (*target)[(size_t)cell] = (int32_t)value;
    }
}

// Negative values are stored in two's complement, so -1 becomes four bytes FF.
Bytes imageBytes(const std::vector<int32_t>& cells) {
    Bytes b;
    for (int32_t c : cells) append32(b, (uint32_t)c);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5)
        fail("usage: mkpack <assets folder> <font file> <pictures folder> <output pack>");
    std::string assets = argv[1];

    std::vector<int32_t> def(kCells, 0);
    readCells(assets + "/patches/default.txt", &def, nullptr);
    // Every preset starts as a copy of the default patch, so presets.txt need only list the cells
    // that differ. The default must therefore be read first.
    std::vector<std::vector<int32_t>> presets(kPresets, def);
    readCells(assets + "/patches/presets.txt", nullptr, &presets);

    std::vector<Bytes> entries;
    // The order of the pushes from here on fixes the entry numbers, which readers of the pack rely
    // on.
    for (int n = 0; n < kPictures; ++n) entries.push_back(readPicture(argv[3], n));
    // Patch-file form is a tag of 4 bytes, a 32-bit number and the image: 4 + 4 + 3052 = 3060
    // bytes.
    Bytes patch = {'k', '3', 'e', 0};
    append32(patch, 5);
    Bytes image = imageBytes(def);
    patch.insert(patch.end(), image.begin(), image.end());
    entries.push_back(patch);
    for (const auto& p : presets) entries.push_back(imageBytes(p));
    entries.push_back(readFile(argv[2]));
    if ((int)entries.size() != kEntries) fail("wrong entry count");

    Bytes pack = {'K', 'Z', 'P', 'K'};
    append32(pack, 1);
    append32(pack, kEntries);
    append32(pack, 0);
    // A header of 16 bytes is followed by an offset and a size for each entry. The data begins at
    // 16 + 8 * 463 = 3720.
    pack.resize(16 + 8 * kEntries);
    // Each entry starts at a multiple of 4, and the padding is not counted in its size: 10 bytes
    // at 3720 end at 3730, and the next entry starts at 3732.
    for (size_t i = 0; i < entries.size(); ++i) {
        while (pack.size() % 4) pack.push_back(0);
        put32(pack, 16 + 8 * i, (uint32_t)pack.size());
        put32(pack, 20 + 8 * i, (uint32_t)entries[i].size());
        pack.insert(pack.end(), entries[i].begin(), entries[i].end());
    }
    std::ofstream out(argv[4], std::ios::binary);
    out.write((const char*)pack.data(), (std::streamsize)pack.size());
    // A failed open shows up here too, since writing to a stream that is not open leaves it in a
    // failed state.
    if (!out) fail(std::string("cannot write ") + argv[4]);
    return 0;
}
