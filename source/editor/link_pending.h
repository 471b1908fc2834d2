// Pending parts: what the link glue calls of parts that are not built yet, as placeholders
// under the names those parts give. Each goes when its part lands.
#pragma once

// Action-list screen: present and recording.
int alistScreenExists();
int alistIsRecording();
