#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zibble {

// Bytes as lower-case hex digits, two per byte.
std::string hex_lower(std::string_view bytes);

// SHA-256 of bytes as 64 lower-case hex digits.
std::string sha256_hex(std::string_view data);
// SHA-256 of a file, read in pieces; nothing when the file cannot be read.
std::optional<std::string> sha256_file_hex(const std::string& path);

// SHA-256 fed in pieces (a download as it arrives, for instance).
class Sha256 {
  public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void update(std::string_view data);
    // The digest of everything fed so far; the hash then starts again empty.
    std::string finish_hex();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Standard Base64 with "=" padding.
std::string base64_encode(std::string_view data);
// Strict decoding: nothing for a length that is not a multiple of 4, a
// character outside the alphabet, or padding anywhere but at the end.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace zibble
