// Writes every picture of the game as a PNG file into the folder given as the
// first argument. Further arguments, when given, pick pictures by name.
#include "Pictures.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifndef IMAGEGEN_FONT
// Used only when the build does not define its own font path.
#define IMAGEGEN_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
#endif

// Returns 2 for a missing folder argument, 1 when the font, a write or the selection fails, and 0
// otherwise.
int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder> [picture name ...]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];

    // Opened before any painting because every picture's paint call receives it.
    ImageGen::Font font;
    if (!font.Open(IMAGEGEN_FONT)) {
        std::fprintf(stderr, "imagegen: cannot read the font %s\n", IMAGEGEN_FONT);
        return 1;
    }

    std::vector<ImageGen::Picture> pictures;
    ImageGen::AddTokens(pictures);
    ImageGen::AddSurfaces(pictures);
    ImageGen::AddBranding(pictures);
    ImageGen::AddBackdrops(pictures);
    ImageGen::AddControls(pictures);
    ImageGen::AddCards(pictures);
    ImageGen::AddIcons(pictures);

    int written = 0;
    for (const ImageGen::Picture &picture : pictures) {
        // Without names, everything is written except pictures marked onRequest; those have to be
        // named. Once names are given, only matches count.
        bool wanted = argc == 2 && !picture.onRequest;
        for (int i = 2; i < argc; ++i) {
            wanted = wanted || picture.name == argv[i];
        }
        if (!wanted) {
            continue;
        }
        ImageGen::Canvas canvas(picture.width, picture.height);
        picture.paint(canvas, font);
        const std::string path = folder + "/" + picture.name + ".png";
        // The first failed write ends the run; files written before it stay in the folder.
        if (!canvas.WritePng(path, picture.opaque)) {
            std::fprintf(stderr, "imagegen: cannot write %s\n", path.c_str());
            return 1;
        }
        ++written;
    }
    // Reports only when nothing matched at all; an unknown name beside a valid one passes without
    // a message.
    if (written == 0) {
        std::fprintf(stderr, "imagegen: no picture of that name\n");
        return 1;
    }
    return 0;
}
