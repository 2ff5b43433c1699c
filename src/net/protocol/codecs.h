#pragma once

// Field codecs: strings, player names, room codes, optional small ids, body
// point lists and rankings. Writers never fail (values are clamped or cut to
// their field); readers report failure instead of reading past the end and
// leave the reader's cursor unspecified after a failure.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/protocol/buffer.h"
#include "net/protocol/constants.h"
#include "net/protocol/types.h"

namespace zibble::Protocol {

// str: uint8 byte length, then the UTF-8 bytes. A text that fits within
// `limit` bytes is written whole; a longer one is cut at the last character
// boundary at or below the limit, so no partial character is ever written.
// The limit is clamped to 0..255.
void put_str(ByteWriter& w, std::string_view text, int limit = 255);
// Fails when the length byte or the stated bytes are missing. Ill-formed
// UTF-8 decodes with U+FFFD in place of each bad sequence.
bool get_str(ByteReader& r, std::string& out);

// Control characters (C0, DEL and C1), zero-width characters and direction
// marks, the line and paragraph separators, direction embeddings, overrides
// and isolates, and the byte-order mark: none of them belongs in a name.
bool is_dropped_from_name(char32_t cp);

// Drops control characters (below 32, and 127), zero-width characters and
// direction marks (U+200B..U+200F) and direction embeddings and overrides
// (U+202A..U+202E); trims spaces; keeps at most MAX_NAME_CHARS code points.
// Never empty: "Player" stands in for nothing left.
std::string clean_name(std::string_view text);

// Upper-cased, keeping only characters of ROOM_CODE_ALPHABET, in order. The
// length is not cut.
std::string normalize_code(std::string_view text);

// code4: four bytes, one character each, zero-padded. Writes the first four
// bytes of `code` (callers pass normalised codes).
void put_code(ByteWriter& w, std::string_view code);
// Reads four bytes and keeps each non-zero one as the character with that
// code (bytes of 128 and up become U+0080..U+00FF). Fails when short.
bool read_code(ByteReader& r, std::string& out);

// pos: two int16, x then y, each q_pos of a world coordinate.
void put_pos(ByteWriter& w, const Vec2& p);
bool get_pos(ByteReader& r, Vec2& out);

// opt8: 255 means none. put_opt_u8 writes v for 0 <= v < 255, else 255.
void put_opt_u8(ByteWriter& w, int64_t v);
inline int opt_u8(uint8_t stored) {
    return stored == 255 ? -1 : stored;
}

// body: uint16 count, the first point absolute (two int16 of q_pos), each
// further point as two int8 deltas from the previous quantised point, or the
// escape byte -128 and the absolute pair when a delta leaves -127..127.
// Writes the first min(count, points.size(), 65535) points.
void put_body(ByteWriter& w, std::span<const Vec2> points, std::size_t count);
inline void put_body(ByteWriter& w, std::span<const Vec2> points) {
    put_body(w, points, points.size());
}
// Answers the point count, or -1 when the bytes are short or the count is
// above 2 x MAX_BODY_POINTS. `out` holds exactly the decoded points on success.
int get_body(ByteReader& r, std::vector<Vec2>& out);

// ranking: uint8 count, then per entry uint16 id, uint8 skin, float32 mass
// and the name as str of at most MAX_NAME_BYTES. Writes the first
// min(entries, limit, 255) entries; ids and skins travel as their low 16 and
// 8 bits.
void put_ranking(ByteWriter& w, std::span<const LeaderboardEntry> entries, int limit = MAX_RANKING);
// Fails when the count byte or an entry is short, or a mass is not finite.
bool get_ranking(ByteReader& r, std::vector<LeaderboardEntry>& out);

}  // namespace zibble::Protocol
