// Pending parts: what the command dispatch uses of parts that are not built yet, as
// placeholders under the names those parts give. Each goes when its part lands.
#pragma once

// pending: the wave viewer's audio-selection value (0 MME chosen, 1 ASIO, 2 only the
// device within the kind changed).
void waveSetAudioSelection(int value);
