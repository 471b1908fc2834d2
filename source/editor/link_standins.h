// What the link glue calls of parts that are not built yet: minimal stand-ins
// under the names those parts give. Each goes when its part lands.
#pragma once

#include "patch_file.h"  // patchModified and the two shadow values

#include <param_model.h>

#include <stdint.h>

extern int32_t identityState;  // connection sequence

// Window loops: ends an action-list replay so that the instrument's state wins.
void appRestoreActionListPatch();
// Connection sequence: the instrument answered the connect request with 0.
void appConnectCheckFailed();
// Action-list screen: present, recording, and stopping its playback.
int alistScreenExists();
int alistIsRecording();
void alistPlayStop(int notify);
// A patch image of the resource pack (397 default, 398-461 presets); 0 when the pack
// has no such entry, and then the built-in fixture fills the image.
int linkPackPatch(int entry, ParamImage* image);
