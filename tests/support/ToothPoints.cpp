// Writes the lower teeth's touch points on the reference screen, one tooth a
// line as "x y" (teeth 0..9), from the crocodile's pose module: the
// end-to-end and browser tests press the teeth where the game places them.
// Usage: tooth_points <file>
#include "game/pose/CrocodilePose.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file>\n", argv[0]);
        return 2;
    }
    FILE *file = std::fopen(argv[1], "w");
    if (file == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    for (const Tolva::Vector2 &point : Snapmaw::ToothScreenPoints) {
        std::fprintf(file, "%g %g\n", static_cast<double>(point.x), static_cast<double>(point.y));
    }
    return std::fclose(file) == 0 ? 0 : 1;
}
