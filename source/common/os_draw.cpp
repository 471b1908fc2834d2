#include "os_draw.h"

#include <string.h>

void osMatrixIdentity(float* m) {
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void osMatrixMultiply(float* t, const float* m, const float* mv) {
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += m[4 * i + k] * mv[4 * k + j];
            r[4 * i + j] = s;
        }
    memcpy(t, r, sizeof r);
}

void osMatrixTransform(const float* t, float x, float y, float* outX, float* outY) {
    if (outX) *outX = t[0] * x + t[1] * y + t[12];
    if (outY) *outY = t[4] * x + t[5] * y + t[13];
}
