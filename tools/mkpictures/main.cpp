// mkpictures <description folder> <font folder> <output folder>
//
// Draws the editor's picture set from the descriptions (*.pic) and writes, for
// every pack picture 0 to 396, NNN.tga (a placeholder where nothing describes
// it yet), index.txt (number, size, depth, name) and contact-sheet.png.
#include "contact_sheet.h"
#include "picture_desc.h"
#include "picture_draw.h"
#include "tga_file.h"

#include <stdio.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Files written before the failure stay in the output folder.
[[noreturn]] void fail(const std::string& what) {
    fprintf(stderr, "mkpictures: %s\n", what.c_str());
    exit(1);
}

// A stream that could not be opened stays in a failed state, so the check after the write catches
// that case as well.
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
    if (!out) fail("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) fail("usage: mkpictures <description folder> <font folder> <output folder>");
    const std::string out = argv[3];
    pic::Description desc;
    std::string error;
    if (!pic::parseFolder(argv[1], &desc, &error)) fail(error);
    // One painter serves all the pictures and later lends the contact sheet its label font.
    pic::Painter painter(argv[2]);
    std::vector<pic::Image> pictures;
    std::string index;
    // Pictures are appended in number order, placeholders included, so that pictures[n] is picture
    // n. The contact sheet relies on this.
    for (int n = 0; n < pic::kPictureCount; ++n) {
        pic::Image im;
        auto it = desc.pictures.find(n);
        if (it == desc.pictures.end())
            im = pic::Painter::placeholder();
        else if (!painter.draw(desc, it->second, &im, &error))
            fail(error);
        char name[32];
        // The slash joins the name to the folder, and the number is padded to three digits: 7
        // becomes "/007.tga".
        snprintf(name, sizeof name, "/%03d.tga", n);
        writeFile(out + name, pic::tgaEncode(im));
        index += std::to_string(n) + " " + std::to_string(im.width) + "x" +
                 std::to_string(im.height) + " " + std::to_string(im.depth) + " " +
                 (it == desc.pictures.end() ? "placeholder" : it->second.name) + "\n";
        // Moved last, since the index line above still needs the size and depth.
        pictures.push_back(std::move(im));
    }
    // Sample and turns lines are checked in here, so a mistake in one shows up after the .tga
    // files are written and before index.txt is.
    if (!pic::writeContactSheet(desc, pictures, &painter, "DejaVuSans.ttf",
                                out + "/contact-sheet.png", &error))
        fail(error);
    writeFile(out + "/index.txt", std::vector<uint8_t>(index.begin(), index.end()));
    return 0;
}
