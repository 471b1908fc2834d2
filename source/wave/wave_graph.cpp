#include "wave_graph.h"

#include "wave_panel.h"
#include "wave_screen.h"

#include "dl_context.h"
#include "mem.h"
#include "wem_widget.h"

#include <stdio.h>
#include <string.h>

namespace {

constexpr double kSecondsPerDiv[kWaveTimeBases] = {
    0.0001, 0.0002, 0.0005, 0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1.0, 2.0, 5.0,
};
const double kSecondsAboveTable = 10.0;

// Colours of the screen: the grid dim, its centre lines brighter, channel 1 in the theme's
// amber and channel 2 in the panel's green.
constexpr WemColor kGrid = {0.22f, 0.24f, 0.23f, 1.0f};
constexpr WemColor kAxis = {0.40f, 0.43f, 0.41f, 1.0f};
constexpr WemColor kTrace[2] = {{kThemeR, kThemeG, kThemeB, 1.0f}, {0.45f, 0.90f, 0.54f, 1.0f}};
constexpr WemColor kLevelMark = {1.0f, 0.85f, 0.58f, 1.0f};

int16_t sampleAt(const WaveRing& r, int frame, int channel) {
    const int frames = r.size / kWaveFrameBytes;
    frame %= frames;
    if (frame < 0) frame += frames;
    int16_t s;
    memcpy(&s, r.buffer + frame * kWaveFrameBytes + channel * 2, 2);
    return s;
}

void colour(const WemColor& c) { osGDIColor4f(c.r, c.g, c.b, c.a); }

void line(float x1, float y1, float x2, float y2) {
    osGDIBegin(kDlLineStrip);
    osGDIVertex2f(x1, y1);
    osGDIVertex2f(x2, y2);
    osGDIEndPrim();
}

}  // namespace

double waveSecondsPerDiv(int index) {
    return index >= 0 && index < kWaveTimeBases ? kSecondsPerDiv[index] : kSecondsAboveTable;
}

void waveTimeBaseText(int index, char* out) {
    const double s = waveSecondsPerDiv(index);
    if (s >= 1.0)
        snprintf(out, 16, "%g s", s);
    else if (s >= 0.001)
        snprintf(out, 16, "%g ms", s * 1000.0);
    else
        snprintf(out, 16, "%g us", s * 1000000.0);
}

CwemFrGraph::~CwemFrGraph() { CwemFrGraph::release(); }

void CwemFrGraph::build() {
    sprite = wemSpriteNew(kPicWaveScreen);
    if (!sprite) return;
    wemSpriteSetTopLeft(sprite, 0, kWavePanelHeight);
    flags |= kFrameRedraw | kFrameKeepBackground | kFrameFixedV | kFrameFixedH;
    reset();
}

void CwemFrGraph::release() {
    for (WemPoint*& p : points) {
        if (p) memFree(p);
        p = nullptr;
    }
    pointCount = 0;
    CwemFrame::release();
}

void CwemFrGraph::reset() {
    for (WemPoint*& p : points) {
        if (p) memFree(p);
        p = static_cast<WemPoint*>(memCalloc(sizeof(WemPoint) * kWaveTracePoints, "WaveTrace"));
    }
    pointCount = 0;
    wrapMarker = 1;
    triggered = 0;
}

void CwemFrGraph::setTiming(int on) { timing = on ? 1 : 0; }

void CwemFrGraph::update() {
    // A frozen trace keeps what it showed; a running one follows the ring at each redraw.
    if (timing && (flags & kFrameRedraw)) makeTrace();
}

void CwemFrGraph::makeTrace() {
    pointCount = 0;
    if (!ring || !ring->buffer || ring->rate <= 0 || !points[0] || !points[1]) return;
    const WaveRing& r = *ring;
    const int frames = r.size / kWaveFrameBytes;
    int span = (int)(waveSecondsPerDiv(timeBase) * kWaveDivisionsX * r.rate);
    if (span < 2) span = 2;
    if (span > frames / 4) span = frames / 4;
    const int newest = (int)((r.write - r.buffer) / kWaveFrameBytes) - 1;
    int start = newest - span + 1;
    triggered = 0;
    if (!rolling) {
        // The latest rising edge through the level that still has a whole screen after it,
        // looked for over at most one screen further back.
        const int level = triggerLevel * 512;
        for (int i = newest - span; i > newest - 2 * span; --i) {
            if (sampleAt(r, i - 1, 0) < level && sampleAt(r, i, 0) >= level) {
                start = i;
                triggered = 1;
                break;
            }
        }
    }
    const int columns = (int)width;
    const float mid = top + height / 2, scale = height / 2 / 32768.0f;
    // Frames from the start on, read in place: the index wraps once at the ring's end.
    int first = start % frames;
    if (first < 0) first += frames;
    const int16_t* samples = reinterpret_cast<const int16_t*>(r.buffer);
    for (int ch = 0; ch < 2; ++ch) {
        auto at = [&](int i) {
            int f = first + i;
            if (f >= frames) f -= frames;
            return samples[2 * f + ch];
        };
        WemPoint* out = points[ch];
        int n = 0;
        if (span <= columns) {
            for (int i = 0; i < span && n < kWaveTracePoints; ++i)
                out[n++] = {left + width * i / (span - 1), mid - at(i) * scale};
        } else {
            // Many frames a column: its lowest and highest sample, so no peak is lost.
            for (int c = 0; c < columns && n + 1 < kWaveTracePoints; ++c) {
                const int from = (int)((int64_t)span * c / columns);
                const int to = (int)((int64_t)span * (c + 1) / columns);
                int lo = 32767, hi = -32768;
                for (int i = from; i < to; ++i) {
                    const int v = at(i);
                    if (v < lo) lo = v;
                    if (v > hi) hi = v;
                }
                // Every other column runs upwards, so that the strip joins neighbours at
                // their near ends instead of crossing the whole swing again.
                const float x = left + (float)c;
                const int a = (c & 1) ? lo : hi, b = (c & 1) ? hi : lo;
                out[n++] = {x, mid - a * scale};
                out[n++] = {x, mid - b * scale};
            }
        }
        pointCount = n;
    }
}

void CwemFrGraph::drawChildren() {
    osGDIBindTexture(nullptr);
    osGDIDisable(kDlTexture2D);
    const float dx = width / kWaveDivisionsX, dy = height / kWaveDivisionsY;
    colour(kGrid);
    for (int i = 1; i < kWaveDivisionsX; ++i)
        if (i != kWaveDivisionsX / 2) line(left + dx * i, top, left + dx * i, top + height);
    for (int i = 1; i < kWaveDivisionsY; ++i)
        if (i != kWaveDivisionsY / 2) line(left, top + dy * i, left + width, top + dy * i);
    // The centre lines with five ticks a division, as on a scope's graticule.
    colour(kAxis);
    const float cx = left + width / 2, cy = top + height / 2;
    line(cx, top, cx, top + height);
    line(left, cy, left + width, cy);
    for (int i = 0; i <= kWaveDivisionsX * 5; ++i) {
        const float x = left + dx * i / 5;
        line(x, cy - 3, x, cy + 3);
    }
    for (int i = 0; i <= kWaveDivisionsY * 5; ++i) {
        const float y = top + dy * i / 5;
        line(cx - 3, y, cx + 3, y);
    }
    const int shown[2] = {showLeft, showRight};
    for (int ch = 1; ch >= 0; --ch) {
        if (!shown[ch] || pointCount < 2 || !points[ch]) continue;
        colour(kTrace[ch]);
        osGDIBegin(kDlLineStrip);
        for (int i = 0; i < pointCount; ++i) osGDIVertex2f(points[ch][i].x, points[ch][i].y);
        osGDIEndPrim();
    }
    // The trigger level: a mark at the screen's right edge.
    if (!rolling) {
        const float y = top + height / 2 - triggerLevel * 512 * (height / 2 / 32768.0f);
        colour(kLevelMark);
        osGDIBegin(kDlPolygon);
        osGDIVertex2f(left + width - 8, y);
        osGDIVertex2f(left + width, y - 4);
        osGDIVertex2f(left + width, y + 4);
        osGDIVertex2f(left + width - 8, y);
        osGDIEndPrim();
    }
    osGDIEnable(kDlTexture2D);
    osGDIColor4f(1, 1, 1, 1);
}
