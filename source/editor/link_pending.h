// Pending parts: what the link glue calls of parts that are not built yet, as placeholders
// under the names those parts give. Each goes when its part lands.
#pragma once

// Action-list screen: present, recording, and stopping its playback.
int alistScreenExists();
int alistIsRecording();
void alistPlayStop(int notify);
