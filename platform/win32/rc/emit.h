// Writes the C++ source that holds a compiled script's tables and registers them at start-up.
#pragma once

#include "model.h"

#include <string>

// `scriptName` only goes into the heading comment.
std::string rcEmitCpp(const RcScript& script, const std::string& scriptName);

// A make-style dependency line for the build: "target: file file ...".
std::string rcDepFile(const std::string& target, const std::vector<std::string>& files);
