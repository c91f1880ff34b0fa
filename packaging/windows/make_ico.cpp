// Packs PNG pictures into one Windows icon file (.ico). Since Windows Vista
// an icon entry may hold a PNG as it is, so no pixel conversion is needed.
//
//   make_ico OUTPUT.ico INPUT.png...
//
// Each PNG keeps its own size; 256 pixels is the largest an icon entry holds.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Picture {
    std::vector<char> bytes;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

std::uint32_t bigEndian32(const std::vector<char>& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Reads a PNG and its size from the header chunk, which PNG puts first.
bool readPng(const std::string& path, Picture& picture) {
    std::ifstream in(path, std::ios::binary);
    picture.bytes.assign(std::istreambuf_iterator<char>(in), {});
    static const std::string signature("\x89PNG\r\n\x1a\n", 8);
    if (picture.bytes.size() < 24 || std::string(picture.bytes.data(), 8) != signature ||
        std::string(picture.bytes.data() + 12, 4) != "IHDR")
        return false;
    picture.width = bigEndian32(picture.bytes, 16);
    picture.height = bigEndian32(picture.bytes, 20);
    return picture.width >= 1 && picture.width <= 256 && picture.height >= 1 &&
           picture.height <= 256;
}

void putLe(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_ico OUTPUT.ico INPUT.png...\n");
        return 2;
    }
    std::vector<Picture> pictures(static_cast<std::size_t>(argc - 2));
    for (int i = 2; i < argc; ++i) {
        if (!readPng(argv[i], pictures[static_cast<std::size_t>(i - 2)])) {
            std::fprintf(stderr, "make_ico: %s is no PNG of at most 256 x 256 pixels\n", argv[i]);
            return 1;
        }
    }

    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    putLe(out, 0, 2);               // reserved
    putLe(out, 1, 2);               // type: icon
    putLe(out, static_cast<std::uint32_t>(pictures.size()), 2);
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(pictures.size());
    for (const Picture& picture : pictures) {
        putLe(out, picture.width % 256, 1); // 0 stands for 256
        putLe(out, picture.height % 256, 1);
        putLe(out, 0, 1);  // no palette
        putLe(out, 0, 1);  // reserved
        putLe(out, 1, 2);  // colour planes
        putLe(out, 32, 2); // bits per pixel
        putLe(out, static_cast<std::uint32_t>(picture.bytes.size()), 4);
        putLe(out, offset, 4);
        offset += static_cast<std::uint32_t>(picture.bytes.size());
    }
    for (const Picture& picture : pictures)
        out.write(picture.bytes.data(), static_cast<std::streamsize>(picture.bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_ico: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
