#include "kext_loader.h"

#include <Carbon/Carbon.h>
#include <CoreFoundation/CFUserNotification.h>
#include <CoreFoundation/CoreFoundation.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The string value of a key at the top of the bundle's information property list.
std::string infoValue(const std::string& plist, const std::string& key) {
    const std::string tag = "<key>" + key + "</key>";
    size_t at = plist.find(tag);
    if (at == std::string::npos) return std::string();
    at = plist.find_first_not_of(" \t\r\n", at + tag.size());
    if (at == std::string::npos || plist.compare(at, 8, "<string>") != 0) return std::string();
    const size_t end = plist.find("</string>", at + 8);
    return end == std::string::npos ? std::string() : plist.substr(at + 8, end - at - 8);
}

// "key" = "value"; lines of a strings file, with \" \\ and \n escapes.
std::map<std::string, std::string> parseStrings(const std::string& text) {
    std::map<std::string, std::string> out;
    size_t i = 0;
    auto quoted = [&](std::string* s) {
        i = text.find('"', i);
        if (i == std::string::npos) return false;
        s->clear();
        for (++i; i < text.size() && text[i] != '"'; ++i) {
            if (text[i] == '\\' && i + 1 < text.size()) {
                ++i;
                s->push_back(text[i] == 'n' ? '\n' : text[i]);
            } else {
                s->push_back(text[i]);
            }
        }
        if (i >= text.size()) return false;
        ++i;
        return true;
    };
    std::string key, value;
    while (quoted(&key)) {
        const size_t eq = text.find_first_not_of(" \t", i);
        if (eq == std::string::npos || text[eq] != '=') continue;
        i = eq + 1;
        if (!quoted(&value)) break;
        out[key] = value;
    }
    return out;
}

void replaceAll(std::string* s, const std::string& from, const std::string& to) {
    for (size_t at = s->find(from); at != std::string::npos; at = s->find(from, at + to.size()))
        s->replace(at, from.size(), to);
}

CFStringRef cfText(const std::string& s) {
    return CFStringCreateWithCString(kCFAllocatorDefault, s.c_str(), kCFStringEncodingUTF8);
}
}  // namespace

std::string kxShellQuote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out.push_back(c);
    }
    return out + "'";
}

std::string kxAppleScriptEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '"') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

CKextLoader::CKextLoader(std::string contents) : contents_(std::move(contents)) {
    model_ = infoValue(readFile(contents_ + "/Info.plist"), "MODEL_NAME");
    strings_ = parseStrings(readFile(contents_ + "/Resources/en.lproj/Localizable.strings"));
}

std::string CKextLoader::Localized(const char* key) const {
    auto it = strings_.find(key);
    std::string s = it == strings_.end() ? key : it->second;
    replaceAll(&s, "$MODEL_NAME$", model_);
    return s;
}

int CKextLoader::runAlertPanel(const char* titleKey, const char* messageKey, const char* first,
                               const char* second, const char* third) {
    CFStringRef title = cfText(Localized(titleKey));
    CFStringRef message = cfText(Localized(messageKey));
    CFStringRef buttons[3] = {nullptr, nullptr, nullptr};
    const char* keys[3] = {first, second, third};
    for (int i = 0; i < 3; ++i)
        if (keys[i]) buttons[i] = cfText(Localized(keys[i]));
    CFOptionFlags response = kCFUserNotificationDefaultResponse;
    const SInt32 shown = CFUserNotificationDisplayAlert(
        0, kCFUserNotificationNoteAlertLevel, nullptr, nullptr, nullptr, title, message, buttons[0],
        buttons[1], buttons[2], &response);
    for (CFStringRef s : {title, message, buttons[0], buttons[1], buttons[2]})
        if (s) CFRelease(s);
    if (shown != 0) return 1000;
    return 1000 + static_cast<int>(response & 3);
}

int CKextLoader::RunScript(const std::string& source) {
    ComponentInstance as = OpenDefaultComponent(kOSAComponentType, kAppleScriptSubtype);
    if (!as) return errOSAScriptError;
    AEDesc desc;
    int result = AECreateDesc(typeUTF8Text, source.data(), static_cast<Size>(source.size()), &desc);
    if (result == noErr) {
        OSAID id = kOSANullScript;
        result = OSACompileExecute(as, &desc, kOSANullScript, kOSAModeNull, &id);
        if (result == errOSAScriptError) {
            AEDesc err;
            SInt32 number = errOSAScriptError;
            if (OSAScriptError(as, kOSAErrorNumber, typeSInt32, &err) == noErr) {
                AEGetDescData(&err, &number, sizeof(number));
                AEDisposeDesc(&err);
            }
            result = number;
        }
        OSADispose(as, id);
        AEDisposeDesc(&desc);
    }
    CloseComponent(as);
    return result;
}

int CKextLoader::doShell(const std::string& command, bool withAdministrator) {
    std::string source = "do shell script \"" + kxAppleScriptEscape(command) + "\"";
    if (withAdministrator) source += " with administrator privileges";
    const int r = RunScript(source);
    if (r != 0) fprintf(stderr, "doShell failed. (exit code %d)\n", r);
    return r;
}

int CKextLoader::reboot() {
    const int r = RunScript("tell application \"System Events\" to restart");
    if (r != 0) fprintf(stderr, "reboot failed. (exit code %d)\n", r);
    return r;
}

int CKextLoader::tryKextLoad() {
    const std::string path = contents_ + "/Resources/Script";
    struct stat st;
    // Run as administrator, the script must be one that only its owner could have changed.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(path.c_str(), X_OK) != 0 ||
        (st.st_mode & (S_IWGRP | S_IWOTH)))
        return kKxNoUsableScript;
    return doShell(kxShellQuote(path), true);
}

int CKextLoader::Launch() {
    if (runAlertPanel("Title0", "Message0", "Run", "Cancel") == 1001) return 0;
    switch (tryKextLoad()) {
    case 0: runAlertPanel("Title3", "Message3", "OK"); break;
    case 64: runAlertPanel("Title1", "Message1", "OK"); break;
    case 65:
        if (runAlertPanel("Title2", "Message2", "OK", "Open Security Preferences") == 1001)
            doShell("open /System/Library/PreferencePanes/Security.prefPane", false);
        break;
    case 66:
        if (runAlertPanel("Title6", "Message6", "OK", "Restart") == 1001) reboot();
        break;
    case -128: runAlertPanel("Title5", "Message5", "Quit"); break;
    default: runAlertPanel("Title4", "Message4", "Quit"); break;
    }
    return 0;
}
