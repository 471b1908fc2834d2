// Reads a .ico file: the 32 by 32 image, else the largest, as top-down 0xAARRGGBB pixels.
#pragma once

#include "model.h"

#include <string>

// False with a reason in `error` for a file it cannot read; `icon` is left untouched then.
bool rcReadIcon(const std::string& bytes, RcIcon* icon, std::string* error);
