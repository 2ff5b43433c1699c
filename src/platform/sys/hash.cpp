/*
 * Turns bytes into hexadecimal and Base64 text, reads Base64 back, and gives SHA-256 digests of
 * strings and files. Both digest functions feed a Sha256 object through update() and end with
 * finish_hex(); the file one works in blocks, so its buffer does not grow with the file. The
 * Base64 alphabet stands here twice, as a table for encoding and as character ranges for decoding,
 * and the two must agree.
 */
#include "platform/sys/hash.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace zibble {

std::string hex_lower(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // char may be signed, and a negative value would index outside the table. Byte 0xAF gives
        // digits 10 and 15, "af".
        const auto b = static_cast<unsigned char>(c);
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

std::string sha256_hex(std::string_view data) {
    Sha256 h;
    h.update(data);
    return h.finish_hex();
}

std::optional<std::string> sha256_file_hex(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    Sha256 h;
    std::vector<char> buf(65536);
    bool ok = true;
    for (;;) {
        const std::size_t n = std::fread(buf.data(), 1, buf.size(), f);
        if (n > 0) h.update(std::string_view(buf.data(), n));
        // A short read means the end of the file or an error, and ferror() tells which. A file of
        // exactly 65536 bytes takes a second read that returns 0.
        if (n < buf.size()) {
            ok = !std::ferror(f);
            break;
        }
    }
    std::fclose(f);
    if (!ok) return std::nullopt;
    return h.finish_hex();
}

namespace {

constexpr char BASE64_ALPHABET[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::string base64_encode(std::string_view data) {
    std::string out;
    out.reserve(4 * ((data.size() + 2) / 3));
    std::size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        // Three bytes make one 24-bit number, cut into four 6-bit indexes from the top: "Man" is
        // 0x4D616E, giving 19, 22, 5, 46 and so "TWFu".
        const uint32_t v = static_cast<uint32_t>(static_cast<unsigned char>(data[i])) << 16 |
                           static_cast<uint32_t>(static_cast<unsigned char>(data[i + 1])) << 8 |
                           static_cast<unsigned char>(data[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6)
            out.push_back(BASE64_ALPHABET[(v >> shift) & 63]);
    }
    const std::size_t rest = data.size() - i;
    if (rest > 0) {
        // The missing low bytes count as zero and "=" fills the places that carry no data: "M"
        // becomes "TQ==" and "Ma" becomes "TWE=".
        uint32_t v = static_cast<uint32_t>(static_cast<unsigned char>(data[i])) << 16;
        if (rest == 2) v |= static_cast<uint32_t>(static_cast<unsigned char>(data[i + 1])) << 8;
        out.push_back(BASE64_ALPHABET[(v >> 18) & 63]);
        out.push_back(BASE64_ALPHABET[(v >> 12) & 63]);
        out.push_back(rest == 2 ? BASE64_ALPHABET[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    if (text.empty()) return std::string();
    std::size_t pad = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '+' || c == '/';
        if (c == '=') {
            if (i + 2 < text.size()) return std::nullopt;  // only in the last two places
            ++pad;
        } else if (!alpha || pad > 0) {
            return std::nullopt;
        }
    }
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            // The check above has let through only alphabet characters and "=", so base64_value()
            // cannot give -1 here. Padding counts as zero bits.
            const int d = text[i + k] == '=' ? 0 : base64_value(text[i + k]);
            v = v << 6 | static_cast<uint32_t>(d);
        }
        out.push_back(static_cast<char>(v >> 16));
        out.push_back(static_cast<char>(v >> 8 & 255));
        out.push_back(static_cast<char>(v & 255));
    }
    // Each group of four gave three bytes, so the ones made from padding are cut off: "TQ=="
    // yields 0x4D, 0, 0 and keeps only "M".
    out.resize(out.size() - pad);
    return out;
}

}  // namespace zibble
