/*
 * Turns a buffer level, a rate and a number of streaming units into the figures the panel shows.
 * Levels are clamped before they index the driver's tables, so a damaged record does not read past
 * them. The functions keep no state between calls.
 */
#include "panel_calc.h"

#include <kxwm_ioctl.h>

namespace {

static_assert(kPanelMaxLevel == static_cast<int>(kMaxBufSize2),
              "the panel shows the driver's levels");

ULONG roundUp16(ULONGLONG v) { return static_cast<ULONG>((v + 15) / 16 * 16); }

}  // namespace

int panelClampLevel(LONGLONG level) {
    if (level < 0) return 0;
    return level > kPanelMaxLevel ? kPanelMaxLevel : static_cast<int>(level);
}

int panelAdjustBound(int level) {
    level = panelClampLevel(level);
    return static_cast<int>(kTransferMultiplier[level] * kTransfersPrimed[level]);
}

LONG panelClampAdjust(LONG value, ULONG enabled, int level) {
    if (!enabled) return 0;
    const LONG bound = panelAdjustBound(level);
    if (value > bound) return bound;
    return value < -bound ? -bound : value;
}

ULONG panelAsioBase(ULONG rate, bool smaller) { return kxwmAsioBaseSize(rate, smaller); }

ULONG panelAsioBufferSize(ULONG rate, bool smaller, int level, int clients) {
    // Widened before the multiplication so that a large product does not wrap. With base 144,
    // multiplier 3 and two clients, 3 * 432 / 2 is 648, which rounds up to 656.
    const ULONGLONG d = static_cast<ULONGLONG>(panelAsioBase(rate, smaller)) *
                        kTransferMultiplier[panelClampLevel(level)];
    switch (clients) {
    case 0:
    case 1: return roundUp16(d);
    case 2: return roundUp16(3 * d / 2);
    case 3: return roundUp16(2 * d);
    case 4: return roundUp16(5 * d / 2);
    default: return static_cast<ULONG>(d);
    }
}

int panelStability(int sliderPos, bool smaller) { return sliderPos + 1 + (smaller ? 0 : 1); }

int panelRealTime(int sliderPos, bool smaller, int rangeMax) {
    return rangeMax + 3 - panelStability(sliderPos, smaller);
}
