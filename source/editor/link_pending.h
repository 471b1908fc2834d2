// Pending parts: what the link glue calls of parts that are not built yet, as placeholders
// under the names those parts give. Each goes when its part lands.
#pragma once

// Connection sequence: the instrument answered the connect request with 0.
void appConnectCheckFailed();
// Action-list screen: stopping its playback.
void alistPlayStop(int notify);
