// The contact sheet: every picture of the set with its number on one PNG, and
// for the glyph sheets a line of text cut from them the way the editor's fonts
// cut their cells, so that a reviewer sees what the widgets will show.
#pragma once

#include "picture_desc.h"
#include "picture_draw.h"

#include <string>
#include <vector>

namespace pic {

// pictures[n] is picture n (0 to 396); described[n] tells drawn from placeholder.
bool writeContactSheet(const Description& desc, const std::vector<Image>& pictures,
                       Painter* painter, const std::string& labelFont, const std::string& path,
                       std::string* error);

}  // namespace pic
