// The kernel-extension loader: confirms, runs the bundle's loading script with administrator
// rights, and tells the outcome from its exit code.
#pragma once

#include <map>
#include <string>

// A result of tryKextLoad when the bundle holds no script that may be run.
constexpr int kKxNoUsableScript = -1;

// The text as one word for the shell, in single quotes.
std::string kxShellQuote(const std::string& text);
// The text as the body of an AppleScript string literal.
std::string kxAppleScriptEscape(const std::string& text);

class CKextLoader {
public:
    // `contents`: the bundle's Contents folder (Info.plist, Resources).
    explicit CKextLoader(std::string contents);
    // The launch sequence; answers the program's exit status.
    int Launch();
    int runAlertPanel(const char* titleKey, const char* messageKey, const char* firstButton,
                      const char* secondButton = nullptr, const char* thirdButton = nullptr);
    int doShell(const std::string& command, bool withAdministrator);
    int reboot();
    int tryKextLoad();

private:
    std::string Localized(const char* key) const;
    int RunScript(const std::string& source);

    std::string contents_;
    std::string model_;
    std::map<std::string, std::string> strings_;
};
