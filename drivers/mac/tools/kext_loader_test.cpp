#include "kext_loader.h"

#include <applescript_sim.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
struct Loader : ::testing::Test {
    void SetUp() override {
        assim::reset();
        const char* tmp = getenv("KZ_TEST_TMP");
        fs::path base = tmp ? fs::path(tmp) : fs::temp_directory_path();
        fs::create_directories(base);
        std::string pattern = (base / "loaderXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        contents = root / "Kext Loader's.app" / "Contents";
        fs::create_directories(contents / "Resources" / "en.lproj");
        std::ofstream(contents / "Info.plist")
            << "<plist><dict><key>MODEL_NAME</key>\n\t<string>KZ-03</string></dict></plist>";
        std::ofstream strings(contents / "Resources" / "en.lproj" / "Localizable.strings");
        for (int i = 0; i <= 6; ++i)
            strings << "\"Title" << i << "\" = \"T" << i << " $MODEL_NAME$\";\n\"Message" << i
                    << "\" = \"M" << i << " \\\"$MODEL_NAME$\\\"\";\n";
        strings << "\"Restart\" = \"Restart now\";\n";
        script = contents / "Resources" / "Script";
        std::ofstream(script) << "#!/bin/sh\n";
        fs::permissions(script, fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    }
    void TearDown() override { fs::remove_all(root); }
    // The script answers `code` to the loading command.
    void loadAnswers(int code) {
        assim::setScriptAnswer([code](const std::string& s) {
            return s.find("with administrator privileges") != std::string::npos ? code : 0;
        });
    }
    std::vector<assim::Alert> launch() {
        CKextLoader loader(contents.string());
        EXPECT_EQ(loader.Launch(), 0);
        return assim::alerts();
    }
    fs::path root, contents, script;
};
}  // namespace

TEST_F(Loader, CancelQuitsWithoutRunningAnything) {
    assim::pushAlertAnswer(1);
    auto alerts = launch();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].header, "T0 KZ-03");
    EXPECT_EQ(alerts[0].message, "M0 \"KZ-03\"");
    EXPECT_EQ(alerts[0].buttons, (std::vector<std::string>{"Run", "Cancel"}));
    EXPECT_TRUE(assim::scripts().empty());
}

TEST_F(Loader, EachExitCodeGetsItsAlert) {
    struct {
        int code;
        const char* title;
        std::vector<std::string> buttons;
    } table[] = {
        {0, "T3 KZ-03", {"OK"}},
        {64, "T1 KZ-03", {"OK"}},
        {65, "T2 KZ-03", {"OK", "Open Security Preferences"}},
        {66, "T6 KZ-03", {"OK", "Restart now"}},
        {-128, "T5 KZ-03", {"Quit"}},
        {1, "T4 KZ-03", {"Quit"}},
    };
    for (auto& row : table) {
        assim::reset();
        loadAnswers(row.code);
        testing::internal::CaptureStderr();
        auto alerts = launch();
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(alerts.size(), 2u) << row.code;
        EXPECT_EQ(alerts[1].header, row.title);
        EXPECT_EQ(alerts[1].buttons, row.buttons);
        EXPECT_EQ(assim::scripts().size(), 1u);
        if (row.code) {
            EXPECT_NE(err.find("doShell failed. (exit code " + std::to_string(row.code) + ")"),
                      std::string::npos);
        }
    }
}

TEST_F(Loader, SecondButtonsOpenTheSecurityPaneOrRestart) {
    loadAnswers(65);
    assim::pushAlertAnswer(0);
    assim::pushAlertAnswer(1);
    launch();
    auto s = assim::scripts();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[1], "do shell script \"open /System/Library/PreferencePanes/Security.prefPane\"");
    assim::reset();
    loadAnswers(66);
    assim::pushAlertAnswer(0);
    assim::pushAlertAnswer(1);
    launch();
    s = assim::scripts();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[1], "tell application \"System Events\" to restart");
}

TEST_F(Loader, ThePathIsQuotedForTheShellAndTheScriptLiteral) {
    CKextLoader loader(contents.string());
    EXPECT_EQ(loader.tryKextLoad(), 0);
    auto s = assim::scripts();
    ASSERT_EQ(s.size(), 1u);
    // ' becomes '\'' for the shell, whose backslash the literal escapes again.
    const std::string path = script.string();
    std::string quoted;
    for (char c : path) quoted += c == '\'' ? std::string("'\\\\''") : std::string(1, c);
    EXPECT_EQ(s[0], "do shell script \"'" + quoted + "'\" with administrator privileges");
    EXPECT_EQ(kxAppleScriptEscape("a\"b\\c"), "a\\\"b\\\\c");
    EXPECT_EQ(kxShellQuote("it's"), "'it'\\''s'");
}

TEST_F(Loader, AMissingOrWritableScriptIsAFailureAndIsNotRun) {
    fs::permissions(script, fs::perms::group_write, fs::perm_options::add);
    auto alerts = launch();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[1].header, "T4 KZ-03");
    EXPECT_TRUE(assim::scripts().empty());
    assim::reset();
    fs::remove(script);
    alerts = launch();
    EXPECT_EQ(alerts[1].header, "T4 KZ-03");
    EXPECT_EQ(alerts[1].buttons, std::vector<std::string>{"Quit"});
    assim::reset();
    std::ofstream(script) << "x";
    fs::permissions(script, fs::perms::owner_read | fs::perms::owner_write);
    alerts = launch();
    EXPECT_EQ(alerts[1].header, "T4 KZ-03");
}

TEST_F(Loader, AFailedRestartIsLogged) {
    assim::setScriptAnswer([](const std::string& s) {
        if (s.find("restart") != std::string::npos) return -1728;
        return s.find("administrator") != std::string::npos ? 66 : 0;
    });
    assim::pushAlertAnswer(0);
    assim::pushAlertAnswer(1);
    testing::internal::CaptureStderr();
    launch();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("reboot failed. (exit code -1728)"),
              std::string::npos);
}
