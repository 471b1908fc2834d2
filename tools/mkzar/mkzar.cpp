// mkzar <strings.txt> <output.zar>
//
// Writes a language string table: an archive with one type (512-byte records, no
// pointer fields) and one object, the records, record n holding text n in
// UTF-16, zero-terminated.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

const size_t kUnits = 256;
const size_t kMaxRecords = 0xFFFF;  // the element count is 16 bits

[[noreturn]] void fail(const std::string& what) {
    fprintf(stderr, "mkzar: %s\n", what.c_str());
    exit(1);
}

bool utf8ToUtf16(const std::string& in, std::u16string* out) {
    for (size_t i = 0; i < in.size();) {
        unsigned char c = (unsigned char)in[i];
        uint32_t cp;
        size_t n;
        if (c < 0x80)
            cp = c, n = 1;
        else if ((c & 0xE0) == 0xC0)
            cp = c & 0x1F, n = 2;
        else if ((c & 0xF0) == 0xE0)
            cp = c & 0x0F, n = 3;
        else if ((c & 0xF8) == 0xF0)
            cp = c & 0x07, n = 4;
        else
            return false;
        if (i + n > in.size()) return false;
        for (size_t k = 1; k < n; ++k) {
            if (((unsigned char)in[i + k] & 0xC0) != 0x80) return false;
            cp = cp << 6 | ((unsigned char)in[i + k] & 0x3F);
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out->push_back((char16_t)(0xD800 + (cp >> 10)));
            out->push_back((char16_t)(0xDC00 + (cp & 0x3FF)));
        } else {
            out->push_back((char16_t)cp);
        }
        i += n;
    }
    return true;
}

std::string unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char e = s[++i];
            out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        } else {
            out += s[i];
        }
    }
    return out;
}

void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = (uint8_t)v;
    b[at + 1] = (uint8_t)(v >> 8);
}

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) fail("usage: mkzar <strings.txt> <output.zar>");
    std::ifstream in(argv[1]);
    if (!in) fail(std::string("cannot read ") + argv[1]);
    std::map<size_t, std::u16string> texts;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        size_t space = line.find(' ');
        char* end;
        unsigned long n = strtoul(line.c_str(), &end, 10);
        if (space == std::string::npos || end != line.c_str() + space || n >= kMaxRecords)
            fail(std::string(argv[1]) + ": bad line " + std::to_string(lineNo));
        std::u16string text;
        if (!utf8ToUtf16(unescape(line.substr(space + 1)), &text) || text.size() >= kUnits)
            fail(std::string(argv[1]) + ": bad or too long text on line " + std::to_string(lineNo));
        if (!texts.emplace(n, text).second)
            fail(std::string(argv[1]) + ": number repeated on line " + std::to_string(lineNo));
    }
    size_t records = texts.empty() ? 0 : texts.rbegin()->first + 1;

    // header 24 | type table 16 | one type descriptor 8 | object table 12 | index 8 |
    // 4 bytes of padding | records
    const size_t typeTable = 24, typeArray = 16, objectTable = 48, objectIndex = 12, data = 72;
    std::vector<uint8_t> z(data + records * 2 * kUnits, 0);
    z[0] = 'Z', z[1] = 'A', z[2] = 'R', z[3] = '1';
    put32(z, 4, 1);
    put32(z, 16, typeTable);
    put32(z, 20, objectTable);
    put16(z, typeTable + 4, 1);
    put32(z, typeTable + 12, typeArray);
    put16(z, typeTable + typeArray, 2 * kUnits);  // stride, pointer count 0
    put32(z, objectTable + 4, 1);
    put32(z, objectTable + 8, objectIndex);
    put16(z, objectTable + objectIndex, 0);  // type 0
    put16(z, objectTable + objectIndex + 2, (uint32_t)records);
    put32(z, objectTable + objectIndex + 4, data - objectTable);
    for (const auto& [n, text] : texts)
        for (size_t i = 0; i < text.size(); ++i) put16(z, data + n * 2 * kUnits + 2 * i, text[i]);

    std::ofstream out(argv[2], std::ios::binary);
    out.write((const char*)z.data(), (std::streamsize)z.size());
    if (!out) fail(std::string("cannot write ") + argv[2]);
    return 0;
}
