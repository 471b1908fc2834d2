// The patch images of the resource pack: the default patch and the 64 presets.
#pragma once

#include <param_model.h>

// A patch image of the resource pack (397 default, 398-461 presets); 0 when the pack
// has no such entry, and then the built-in fixture fills the image.
int linkPackPatch(int entry, ParamImage* image);
