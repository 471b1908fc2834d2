/*
 * Reads the *.pic files of a folder into one Description. parseFolder hands the files in name
 * order to parseDescription, which cuts each line with splitWords and keeps colours, macros and
 * pictures by name or number. All files fill the same Description, so a later file can use the
 * colours of an earlier one. The lines inside a block are stored as words and not interpreted
 * here; parseColour and parseNumber are there for the code that reads them later.
 */
#include "picture_desc.h"

#include <dirent.h>
#include <math.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace pic {

bool splitWords(const std::string& line, std::vector<std::string>* words) {
    words->clear();
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // This is tested only where a word begins, so a '#' inside a word is kept. A hex digit
        // right after the '#' makes it a word: "# add" is a comment, "#add" is not.
        if (c == '#' && (i + 1 >= line.size() || !isxdigit((unsigned char)line[i + 1])))
            break;  // a comment; "#a0b0c0" is a colour
        // A word runs to the next blank outside quotes; the quotes themselves go.
        std::string w;
        bool quoted = false;
        // Quotes may open in the middle of a word, so a="b c" gives the single word a=b c, and ""
        // gives an empty word.
        for (; i < line.size(); ++i) {
            c = line[i];
            if (c == '"') {
                quoted = !quoted;
                continue;
            }
            if (!quoted && (c == ' ' || c == '\t' || c == '\r')) break;
            w.push_back(c);
        }
        if (quoted) return false;
        words->push_back(w);
    }
    return true;
}

bool parseNumber(const std::string& word, double* out) {
    if (word.empty()) return false;
    char* end = nullptr;
    // The whole word has to be consumed, so "12px" fails. On failure *out is left as it was.
    double v = strtod(word.c_str(), &end);
    // Finite and within a million, so that every number converts to an int.
    if (!end || *end || !std::isfinite(v) || fabs(v) > 1e6) return false;
    *out = v;
    return true;
}

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A name starts with a letter, so it cannot be mistaken for a number or a "#" colour.
bool validName(const std::string& s) {
    if (s.empty() || !isalpha((unsigned char)s[0])) return false;
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return isalnum((unsigned char)c) || c == '-' || c == '_'; });
}

}  // namespace

bool parseColour(const Description& desc, const std::string& word, Rgba* out) {
    if (word == "none") {
        *out = Rgba{0, 0, 0, 0};
        return true;
    }
    if (!word.empty() && word[0] == '#') {
        if (word.size() != 7 && word.size() != 9) return false;
        uint8_t v[4] = {0, 0, 0, 255};
        // Three rounds for seven characters, four for nine. "#a0b0c0" gives 160, 176, 192 and
        // keeps the preset alpha of 255.
        for (size_t k = 0; k * 2 + 1 < word.size(); ++k) {
            int hi = hexDigit(word[1 + 2 * k]), lo = hexDigit(word[2 + 2 * k]);
            if (hi < 0 || lo < 0) return false;
            v[k] = (uint8_t)(hi * 16 + lo);
        }
        *out = Rgba{v[0], v[1], v[2], v[3]};
        return true;
    }
    // Names are looked up in what has been read so far, so a colour has to be defined before
    // another colour statement refers to it.
    auto it = desc.colours.find(word);
    if (it == desc.colours.end()) return false;
    *out = it->second;
    return true;
}

bool parseDescription(const std::string& text, const std::string& file, Description* desc,
                      std::string* error) {
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    // The block being read: a macro or a picture; null at the top level.
    std::vector<Line>* block = nullptr;
    std::string blockWhere;
    auto fail = [&](const std::string& where, const std::string& what) {
        *error = where + ": " + what;
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        Line line;
        line.where = file + ":" + std::to_string(lineNo);
        if (!splitWords(raw, &line.words)) return fail(line.where, "unclosed quote");
        if (line.words.empty()) continue;
        const std::string& head = line.words[0];
        // Inside a block only "end" and the three top-level words are recognised. Anything else is
        // stored unchecked, and blocks cannot nest.
        if (block) {
            if (head == "end") {
                if (line.words.size() != 1) return fail(line.where, "'end' takes nothing");
                block = nullptr;
            } else if (head == "picture" || head == "define" || head == "colour") {
                return fail(line.where, "'" + head + "' inside the block opened at " + blockWhere);
            } else {
                block->push_back(line);
            }
            continue;
        }
        if (head == "colour") {
            Rgba c;
            if (line.words.size() != 3 || !validName(line.words[1]))
                return fail(line.where, "expected: colour NAME VALUE");
            if (!parseColour(*desc, line.words[2], &c))
                return fail(line.where, "unknown colour '" + line.words[2] + "'");
            // The value is stored, not the name it came from. Giving a colour again replaces it
            // for later lookups, whereas a second macro or picture of the same name or number is
            // an error.
            desc->colours[line.words[1]] = c;
        } else if (head == "define") {
            if (line.words.size() < 2 || !validName(line.words[1]))
                return fail(line.where, "expected: define NAME [PARAM[=DEFAULT]...]");
            if (desc->macros.count(line.words[1]))
                return fail(line.where, "'" + line.words[1] + "' is already defined");
            Macro& m = desc->macros[line.words[1]];
            m.params.assign(line.words.begin() + 2, line.words.end());
            block = &m.body;
            blockWhere = line.where;
        } else if (head == "picture") {
            // parseNumber limits the value to a million, so the conversion to int is sound, and
            // comparing with it refuses fractions such as 12.5.
            double n;
            if (line.words.size() != 3 || !parseNumber(line.words[1], &n) || n < 0 ||
                n >= kPictureCount || n != (int)n)
                return fail(line.where, "expected: picture NUMBER \"name\" (0 to 396)");
            auto it = desc->pictures.find((int)n);
            if (it != desc->pictures.end())
                return fail(line.where, "picture " + line.words[1] + " is already described at " +
                                            it->second.where);
            PictureDesc& p = desc->pictures[(int)n];
            p.number = (int)n;
            p.name = line.words[2];
            p.where = line.where;
            block = &p.body;
            blockWhere = line.where;
        } else {
            return fail(line.where, "unknown statement '" + head + "'");
        }
    }
    // The open block is not carried over to the next file, so each file must close its own. The
    // message names the line that opened it.
    if (block) return fail(blockWhere, "block not closed by 'end'");
    return true;
}

bool parseFolder(const std::string& folder, Description* desc, std::string* error) {
    DIR* d = opendir(folder.c_str());
    if (!d) {
        *error = "cannot open " + folder;
        return false;
    }
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        // The length test leaves out a file called just ".pic".
        if (n.size() > 4 && n.compare(n.size() - 4, 4, ".pic") == 0) names.push_back(n);
    }
    closedir(d);
    // readdir gives no fixed order, and the order matters because colours must come before their
    // use.
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
        std::ifstream f(folder + "/" + n);
        std::stringstream s;
        s << f.rdbuf();
        // The stream is in a failed state here if the file could not be opened. An empty file
        // passes and adds nothing.
        if (!f) {
            *error = "cannot read " + folder + "/" + n;
            return false;
        }
        if (!parseDescription(s.str(), n, desc, error)) return false;
    }
    return true;
}

}  // namespace pic
