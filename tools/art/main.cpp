// zibble_art: paints the game's own images. Usage: zibble_art <assets folder>
// writes <folder>/heads/<head>.png for every skin and <folder>/items/<name>.png
// for every food, marker, power icon and effect image the renderer uses.
#include <cstdio>
#include <filesystem>
#include <string>

#include "art/art.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: zibble_art <assets folder>\n", stderr);
        return 2;
    }
    const std::filesystem::path root(argv[1]);
    std::error_code ec;
    for (const char* sub : {"heads", "items"}) {
        std::filesystem::create_directories(root / sub, ec);
        if (ec) {
            std::fprintf(stderr, "zibble_art: cannot create %s: %s\n", (root / sub).c_str(),
                         ec.message().c_str());
            return 1;
        }
    }
    int failures = zibble::art::write_heads((root / "heads").string()) +
                   zibble::art::write_items((root / "items").string());
    return failures == 0 ? 0 : 1;
}
