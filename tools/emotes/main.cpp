// zibble_emotes: paints the kill emotes' sprite sheets and their catalogue.
// Usage: zibble_emotes <folder> writes <folder>/<key>.png for every emote and
// <folder>/emotes.json listing them.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "emotes/emotes.h"

// Declared by hand with C linkage, so the linker cannot check the parameter types: they must match
// the library's definition. It answers 0 on failure.
extern "C" int stbi_write_png(const char* filename, int w, int h, int comp, const void* data,
                              int stride_in_bytes);

namespace {

bool write_sheet(const zibble::emotes::Emote& e, const std::string& path) {
    using namespace zibble::emotes;
    // Rounds up, so a last row that is only partly filled still gets its space: (6 + 3 - 1) / 3 =
    // 2 rows, which makes a sheet of 768 × 512.
    const int rows = (FRAMES + COLS - 1) / COLS;
    const int w = FRAME * COLS, h = FRAME * rows;
    std::vector<uint8_t> sheet(static_cast<size_t>(w) * h * 4, 0);
    for (int k = 0; k < FRAMES; ++k) {
        zibble::art::Painter p(FRAME, FRAME);
        e.paint(p, k, FRAMES);
        const std::vector<uint8_t> cell = p.rgba8();
        // Cells fill row by row: k = 4 lands in column 1 of row 1, at pixel (256, 256).
        const int ox = (k % COLS) * FRAME, oy = (k / COLS) * FRAME;
        for (int y = 0; y < FRAME; ++y)
            std::copy_n(&cell[static_cast<size_t>(y) * FRAME * 4], FRAME * 4,
                        &sheet[(static_cast<size_t>(oy + y) * w + ox) * 4]);
    }
    // Written under a temporary name and renamed only after the write succeeds, so a failed write
    // leaves an earlier sheet as it was.
    const std::string tmp = path + ".tmp";
    if (!stbi_write_png(tmp.c_str(), w, h, 4, sheet.data(), w * 4)) return false;
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: zibble_emotes <folder>\n", stderr);
        return 2;
    }
    const std::filesystem::path dir(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    int failures = 0;
    for (const auto& e : zibble::emotes::all()) {
        const std::string path = (dir / (std::string(e.key) + ".png")).string();
        // One failed sheet does not stop the run: the others are still tried, and the exit code
        // becomes 1 at the end.
        if (!write_sheet(e, path)) {
            std::fprintf(stderr, "zibble_emotes: cannot write %s\n", path.c_str());
            ++failures;
        }
    }
    const std::string json = (dir / "emotes.json").string();
    std::ofstream out(json + ".tmp", std::ios::binary);
    out << zibble::emotes::catalogue_json();
    out.close();
    std::filesystem::rename(json + ".tmp", json, ec);
    if (!out || ec) {
        std::fprintf(stderr, "zibble_emotes: cannot write %s\n", json.c_str());
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
