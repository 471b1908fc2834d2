// Pending parts: what the window loops call of the screens, which are not built yet, as
// placeholders under the names their parts give. Each goes when its part lands.
#pragma once

class CwemUI;

// The navigator window's screen; null until it is built.
CwemUI* naviScreenNew();
