// Writes what the game needs first, for the browser build's packages
// (split-content.py): one "splash <name>" or "menu <name>" a line, in the
// order the game loads them; a layout file stands for everything it names.
// Built and run by the desktop build, beside the content it lays out.
// Usage: start_content <file>
#include "game/StartContent.h"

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
    std::fprintf(file, "splash %s\n", Snapmaw::kSplashLayout);
    for (const char *name : Snapmaw::kMenuStartContent) {
        std::fprintf(file, "menu %s\n", name);
    }
    return std::fclose(file) == 0 ? 0 : 1;
}
