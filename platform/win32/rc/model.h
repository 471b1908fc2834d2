// What kzrc makes of a resource script before it writes the C++ tables.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// Every fault in a script or a file it names: "file:line: message".
class RcError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct RcControl {
    std::u16string className;
    int id = 0;
    std::u16string text;
    uint32_t style = 0, exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
};

struct RcDialog {
    int id = 0;
    uint16_t language = 0;
    std::u16string caption;
    uint32_t style = 0, exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    bool hasFont = false;
    std::u16string fontFace;
    uint16_t fontSize = 0;
    std::vector<RcControl> controls;
};

struct RcString {
    uint16_t language = 0;
    uint32_t id = 0;
    std::u16string text;
};

struct RcIcon {
    int id = 0;
    uint16_t language = 0;
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // top-down 0xAARRGGBB
};

struct RcScript {
    std::vector<RcDialog> dialogs;
    std::vector<RcString> strings;
    std::vector<RcIcon> icons;
    std::vector<std::string> dependencies;  // every header and icon file read
};

// Reads a whole file; false when it cannot be read. Tests and the fuzz target supply their own.
using RcFileReader = std::function<bool(const std::string& path, std::string* contents)>;

struct RcOptions {
    std::vector<std::string> defines;      // "NAME" or "NAME=value", as -D gives them
    std::vector<std::string> includeDirs;  // searched after the including file's folder
    RcFileReader readFile;                 // empty: the real file system
};

// Compiles a script; throws RcError with file:line for anything it does not accept.
RcScript rcCompile(const std::string& path, const RcOptions& options);
