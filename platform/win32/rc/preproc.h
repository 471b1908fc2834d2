// The preprocessor of a resource script: #include of project headers, #define,
// conditional blocks and the platform's own constants, which the system headers the
// script names would give.
#pragma once

#include "lexer.h"
#include "model.h"

#include <deque>
#include <map>
#include <set>
#include <memory>
#include <vector>

class RcPreprocessor {
public:
    // `deps` collects the files read, for the build's dependency list.
    RcPreprocessor(const RcOptions& options, std::vector<std::string>* deps);

    // Starts on the script text read from `path`.
    void start(const std::string& path, std::string text);
    // The script's tokens with macros expanded; End after the last.
    RcToken next();
    bool defined(const std::string& name) const { return macro(name) != nullptr; }
    // Reads a file the way the script's own files are read.
    bool read(const std::string& path, std::string* out) const;

private:
    struct Cond {
        bool active, taken, sawElse;
        int line;
    };
    struct Source {
        std::unique_ptr<RcLexer> lexer;
        bool header;
        std::vector<Cond> conds;
    };

    RcToken nextRaw();
    void endOfSource();
    void directive();
    std::vector<RcToken> lineTokens(RcLexer& lexer);
    bool evalCondition(const RcToken& at, std::vector<RcToken> line);
    void expand(const RcToken& use, std::vector<RcToken>* out, std::deque<RcToken>* front);
    void include(const RcToken& at, const std::string& target);
    void define(const std::string& name, std::vector<RcToken> body) {
        undefined_.erase(name);
        macros_[name] = std::move(body);
    }
    const std::vector<RcToken>* macro(const std::string& name) const;

    RcFileReader read_;
    std::vector<std::string> includeDirs_;
    std::vector<std::string>* deps_;
    std::vector<Source> stack_;
    std::map<std::string, std::vector<RcToken>> macros_;  // the script's and -D's
    std::set<std::string> undefined_;                     // platform constants the script #undef'd
    std::deque<RcToken> pending_;
    size_t expanded_ = 0;
    RcToken last_;
};

// The folder part of a path ("" for none), and a path joined to it.
std::string rcDirOf(const std::string& path);
std::string rcJoin(const std::string& dir, const std::string& name);
