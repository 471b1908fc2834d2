// The picture descriptions under assets/pictures: a small line-oriented language
// that names colours, shares drawing steps and describes each numbered picture.
#pragma once

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

namespace pic {

// One colour, not premultiplied, 0..255 each.
struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

// One line of a description, split into words; quoted text is one word.
struct Line {
    std::vector<std::string> words;
    std::string where;  // "file:line", for messages
};

struct Macro {
    std::vector<std::string> params;
    std::vector<Line> body;
};

struct PictureDesc {
    int number = -1;
    std::string name;
    std::string where;
    std::vector<Line> body;
};

struct Description {
    std::map<std::string, Rgba> colours;
    std::map<std::string, Macro> macros;
    std::map<int, PictureDesc> pictures;
};

const int kPictureCount = 397;  // pack entries 0 to 396 are pictures

// Splits a line into words: blanks separate, "..." is one word, # starts a
// comment outside quotes. Returns false for an unclosed quote.
bool splitWords(const std::string& line, std::vector<std::string>* words);

// Reads one description file into `desc`. On error returns false and sets
// `error` to "file:line: what".
bool parseDescription(const std::string& text, const std::string& file, Description* desc,
                      std::string* error);

// Reads every *.pic file of a folder, in name order.
bool parseFolder(const std::string& folder, Description* desc, std::string* error);

// "#rrggbb", "#rrggbbaa", "none" or a colour name of the description.
bool parseColour(const Description& desc, const std::string& word, Rgba* out);

bool parseNumber(const std::string& word, double* out);

}  // namespace pic
