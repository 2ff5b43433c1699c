// The web build's own SHA-256 (no OpenSSL there), run natively against
// reference digests: padding edges around the 64-byte block, a long input,
// and the same digest whatever pieces the input arrives in.
#include <gtest/gtest.h>

#include <string>

#include "platform/sys/hash.h"

namespace zibble {
namespace {

std::string first_bytes(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s.push_back(static_cast<char>(i));
    return s;
}

struct Vector {
    std::string input;
    const char* digest;
};

const Vector VECTORS[] = {
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {first_bytes(55), "463eb28e72f82e0a96c0a4cc53690c571281131f672aa229e0d45ae59b598b59"},
    {first_bytes(56), "da2ae4d6b36748f2a318f23e7ab1dfdf45acdc9d049bd80e59de82a60895f562"},
    {first_bytes(63), "29af2686fd53374a36b0846694cc342177e428d1647515f078784d69cdb9e488"},
    {first_bytes(64), "fdeab9acf3710362bd2658cdc9a29e8f9c757fcf9811603a8c447cd1d9151108"},
    {first_bytes(65), "4bfd2c8b6f1eec7a2afeb48b934ee4b2694182027e6d0fc075074f2fabb31781"},
    {first_bytes(127), "92ca0fa6651ee2f97b884b7246a562fa71250fedefe5ebf270d31c546bfea976"},
    {first_bytes(128), "471fb943aa23c511f6f72f8d1652d9c880cfa392ad80503120547703e56a2be5"},
    {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

TEST(Sha256Portable, MatchesReferenceDigests) {
    for (const auto& v : VECTORS) {
        EXPECT_EQ(sha256_hex(v.input), v.digest) << "length " << v.input.size();
    }
}

TEST(Sha256Portable, PiecesAndReuseGiveTheSameDigest) {
    Sha256 h;
    for (const auto& v : VECTORS) {
        // Uneven pieces that straddle block borders, then the hash is reused.
        for (std::size_t at = 0, step = 1; at < v.input.size(); at += step, step = step * 3 + 1)
            h.update(std::string_view(v.input).substr(at, step));
        EXPECT_EQ(h.finish_hex(), v.digest) << "length " << v.input.size();
    }
}

}  // namespace
}  // namespace zibble
