// Pending parts: what the action list calls of parts that are not built yet, as
// placeholders under the names those parts give. Each goes when its part lands.
#pragma once

// Synthesizer window: its menu group A, which recording disables.
void appEnableSynthMenuGroupA(int enable);
