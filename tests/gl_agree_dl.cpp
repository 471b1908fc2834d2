// kz_agree_dl <bin folder/> <out.raw> <out.png>: the test screen through the display list,
// for the backends' agreement test.
#include "gl_agree_draw.h"
#include "os_window.h"

#include <stdio.h>

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    AgreePicture picture;
    if (!agreeDraw(argv[1], kContextDisplayList, argv[3], &picture) ||
        !agreeWriteRaw(argv[2], picture)) {
        fprintf(stderr, "kz_agree_dl: the screen could not be drawn\n");
        return 1;
    }
    return 0;
}
