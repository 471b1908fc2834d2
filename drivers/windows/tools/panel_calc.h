// What the panel shows for a setting: ASIO buffer sizes, the performance bars and the
// limits of the adjustment values. No window or device here.
#pragma once

#include <windows.h>

constexpr int kPanelMaxLevel = 8;

// Buffer level clamped to the table (a record from the driver may hold anything).
int panelClampLevel(LONGLONG level);
// A x B of the level: the largest adjustment magnitude.
int panelAdjustBound(int level);
// An adjustment value as the panel keeps it: clamped to the level's bound while enabled,
// 0 while disabled.
LONG panelClampAdjust(LONG value, ULONG enabled, int level);
// ASIO base buffer in samples for a rate.
ULONG panelAsioBase(ULONG rate, bool smaller);
// The ASIO buffer the driver will use for `clients` streaming units.
ULONG panelAsioBufferSize(ULONG rate, bool smaller, int level, int clients);
// Bar lengths: stability from the slider, real time what is left of rangeMax + 3.
int panelStability(int sliderPos, bool smaller);
int panelRealTime(int sliderPos, bool smaller, int rangeMax);
