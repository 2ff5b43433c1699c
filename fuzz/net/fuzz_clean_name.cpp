// clean_name, and put_str's cut, on any bytes.
#include "fuzz_support.h"

using namespace zibble;
using namespace zibble::Protocol;
using zibble::Protocol::fuzz::valid_utf8;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string name = clean_name(text);
    FUZZ_CHECK(!name.empty());
    FUZZ_CHECK(valid_utf8(name));
    // front() and back() need the non-empty check above to have passed.
    FUZZ_CHECK(name.front() != ' ' && name.back() != ' ');
    // Cleaning must be idempotent: a name that is already clean comes back unchanged.
    FUZZ_CHECK(clean_name(name) == name);
    std::size_t chars = 0;
    // next_code_point moves i forward, so the loop header only counts characters.
    for (std::size_t i = 0; i < name.size(); ++chars) {
        const char32_t cp = next_code_point(name, i);
        FUZZ_CHECK(cp >= 32 && cp != 127 && !(cp >= 0x200B && cp <= 0x200F) &&
                   !(cp >= 0x202A && cp <= 0x202E));
    }
    FUZZ_CHECK(chars <= static_cast<std::size_t>(MAX_NAME_CHARS));

    // The cut: whole characters only, never more than the limit, whole when it fits.
    const int limit = size > 0 ? data[0] : 0;
    // The limit is the input's first byte, 0 to 255, or 0 for empty input.
    ByteWriter w;
    put_str(w, text, limit);
    ByteReader r(w.span());
    std::string back;
    FUZZ_CHECK(get_str(r, back) && r.empty());
    FUZZ_CHECK(back.size() <= static_cast<std::size_t>(limit));
    const std::string clean = sanitize_utf8(text);
    if (clean.size() <= static_cast<std::size_t>(limit)) FUZZ_CHECK(back == clean);
    FUZZ_CHECK(clean.compare(0, back.size(), back) == 0);
    // A UTF-8 character has at most four bytes, so the cut may give up three at most. With limit
    // 10 and a long enough text, 7 bytes pass (11 > 10) and 6 fail.
    FUZZ_CHECK(back.size() + 4 > std::min<std::size_t>(clean.size(), limit));
    return 0;
}
