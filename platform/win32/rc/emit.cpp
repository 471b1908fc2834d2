#include "emit.h"

#include <cstdio>

namespace {

std::string hex(uint32_t v, int digits) {
    char buf[16];
    snprintf(buf, sizeof buf, "0x%0*Xu", digits, v);
    return buf;
}

// A char16_t literal; everything but plain ASCII as a code-unit escape, the literal split
// where a hex digit would run on into the escape.
std::string literal(const std::u16string& s) {
    std::string out = "u\"";
    bool afterEscape = false;
    for (char16_t c : s) {
        if (c >= 0x20 && c < 0x7F && c != u'"' && c != u'\\' && c != u'?') {
            if (afterEscape && isxdigit(static_cast<int>(c))) out += "\" u\"";
            out += static_cast<char>(c);
            afterEscape = false;
        } else if (c == u'"' || c == u'\\' || c == u'\n' || c == u'\t') {
            out += c == u'"' ? "\\\"" : c == u'\\' ? "\\\\" : c == u'\n' ? "\\n" : "\\t";
            afterEscape = false;
        } else {
            char buf[8];
            snprintf(buf, sizeof buf, "\\x%04X", static_cast<unsigned>(c));
            out += buf;
            afterEscape = true;
        }
    }
    return out + "\"";
}

std::string coords(int x, int y, int cx, int cy) {
    return std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(cx) + ", " +
           std::to_string(cy);
}

}  // namespace

std::string rcEmitCpp(const RcScript& script, const std::string& scriptName) {
    std::string out;
    out += "// Made by kzrc from " + scriptName + " at build time; edits here are lost.\n";
    out += "#include <win32_resource.h>\n\nnamespace {\n\n";
    for (size_t i = 0; i < script.dialogs.size(); ++i) {
        const RcDialog& d = script.dialogs[i];
        if (d.controls.empty()) continue;
        out += "const Win32ResControl kDialog" + std::to_string(i) + "Controls[] = {\n";
        for (const RcControl& c : d.controls)
            out += "    {" + literal(c.className) + ", " + std::to_string(c.id) + ", " +
                   literal(c.text) + ", " + hex(c.style, 8) + ", " + hex(c.exStyle, 8) + ", " +
                   coords(c.x, c.y, c.cx, c.cy) + "},\n";
        out += "};\n";
    }
    if (!script.dialogs.empty()) {
        out += "const Win32ResDialog kDialogs[] = {\n";
        for (size_t i = 0; i < script.dialogs.size(); ++i) {
            const RcDialog& d = script.dialogs[i];
            out += "    {" + std::to_string(d.id) + ", " + hex(d.language, 4) + ", " +
                   literal(d.caption) + ", " + hex(d.style, 8) + ", " + hex(d.exStyle, 8) + ", " +
                   coords(d.x, d.y, d.cx, d.cy) + ", " +
                   (d.hasFont ? literal(d.fontFace) : std::string("nullptr")) + ", " +
                   std::to_string(d.fontSize) + ", " +
                   (d.controls.empty() ? std::string("nullptr")
                                       : "kDialog" + std::to_string(i) + "Controls") +
                   ", " + std::to_string(d.controls.size()) + "},\n";
        }
        out += "};\n";
    }
    if (!script.strings.empty()) {
        out += "const Win32ResString kStrings[] = {\n";
        for (const RcString& s : script.strings)
            out += "    {" + hex(s.language, 4) + ", " + std::to_string(s.id) + ", " +
                   literal(s.text) + "},\n";
        out += "};\n";
    }
    for (size_t i = 0; i < script.icons.size(); ++i) {
        out += "const uint32_t kIcon" + std::to_string(i) + "Pixels[] = {";
        const std::vector<uint32_t>& px = script.icons[i].pixels;
        for (size_t p = 0; p < px.size(); ++p)
            out += (p % 8 ? " " : "\n    ") + hex(px[p], 8) + ",";
        out += "\n};\n";
    }
    if (!script.icons.empty()) {
        out += "const Win32ResIcon kIcons[] = {\n";
        for (size_t i = 0; i < script.icons.size(); ++i) {
            const RcIcon& ic = script.icons[i];
            out += "    {" + std::to_string(ic.id) + ", " + hex(ic.language, 4) + ", " +
                   std::to_string(ic.width) + ", " + std::to_string(ic.height) + ", kIcon" +
                   std::to_string(i) + "Pixels},\n";
        }
        out += "};\n";
    }
    auto table = [](bool any, const char* name, size_t n) {
        return (any ? std::string(name) : std::string("nullptr")) + ", " + std::to_string(n);
    };
    out += "const Win32ResModule kModule = {" +
           table(!script.dialogs.empty(), "kDialogs", script.dialogs.size()) + ", " +
           table(!script.strings.empty(), "kStrings", script.strings.size()) + ", " +
           table(!script.icons.empty(), "kIcons", script.icons.size()) + "};\n\n";
    out += "// Registered before main, as the program's own module.\n";
    out +=
        "[[maybe_unused]] const bool kRegistered = (win32RegisterResources(&kModule), true);\n\n";
    out += "}  // namespace\n";
    return out;
}

std::string rcDepFile(const std::string& target, const std::vector<std::string>& files) {
    auto escape = [](const std::string& s) {
        std::string e;
        for (char c : s) {
            if (c == ' ' || c == '#' || c == '\\') e += '\\';
            if (c == '$') e += '$';
            e += c;
        }
        return e;
    };
    std::string out = escape(target) + ":";
    for (const std::string& f : files) out += " \\\n  " + escape(f);
    return out + "\n";
}
