// The toolkit's test screen drawn through OpenGL and through the display list (by the
// kz_agree_dl program) gives the same picture, upright in both.
#include "gl_agree_draw.h"
#include "os_window.h"

#include <win32_sim_desktop.h>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

namespace {

int channelGap(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = abs((int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF));
        if (d > most) most = d;
    }
    return most;
}

TEST(BackendAgreement, TheTestScreenLooksTheSameThroughBoth) {
    const std::string tmp = getenv("KZ_TEST_TMP") ? getenv("KZ_TEST_TMP") : "/tmp";
    ASSERT_EQ(system(("mkdir -p '" + tmp + "'").c_str()), 0);
    const std::string raw = tmp + "/agree_dl.raw";
    const std::string command = std::string("'") + KZ_AGREE_DL + "' '" KZ_BIN_DIR "/' '" + raw +
                                "' '" + tmp + "/agree_dl.png'";
    ASSERT_EQ(system(command.c_str()), 0) << command;
    AgreePicture list, gl;
    ASSERT_TRUE(agreeReadRaw(raw.c_str(), &list));
    ASSERT_TRUE(agreeDraw(KZ_BIN_DIR "/", kContextOpenGL, (tmp + "/agree_gl.png").c_str(), &gl));
    ASSERT_EQ(gl.width, list.width);
    ASSERT_EQ(gl.height, list.height);

    // Edges of pictures may fall a pixel apart (the display list places primitives on whole
    // pixels): a few hundred pixels of the screen. A picture upside down or misplaced
    // differs over whole areas (one upside-down texture row order: thousands).
    int lit = 0, apart = 0, rowsApart = 0;
    for (int y = 0; y < gl.height; ++y) {
        int rowApart = 0;
        for (int x = 0; x < gl.width; ++x) {
            const size_t i = (size_t)y * gl.width + x;
            lit += (list.pixels[i] & 0xFFFFFF) != 0;
            if (channelGap(gl.pixels[i], list.pixels[i]) <= 48) continue;
            // A pixel that matches one of its neighbours of the other picture is an edge.
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= gl.width || ny >= gl.height) continue;
                    near = channelGap(gl.pixels[i], list.pixels[(size_t)ny * gl.width + nx]) <= 48;
                }
            if (!near) ++apart, ++rowApart;
        }
        rowsApart += rowApart > gl.width / 20;
    }
    EXPECT_GT(lit, gl.width * gl.height / 10);  // the screen was drawn at all
    EXPECT_LT(apart, gl.width * gl.height / 2000) << "see " << tmp << "/agree_*.png";
    EXPECT_EQ(rowsApart, 0);
}

}  // namespace
