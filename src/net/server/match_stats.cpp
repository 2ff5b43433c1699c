/*
 * Looks up players and pairs by linear search through vectors, which keeps the order of first
 * insertion. Adding or erasing an entry can move the others, so pointers and references handed out
 * here hold only until the table next changes.
 */
#include "net/server/match_stats.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zibble::net {

PlayerStats* PlayerStatsTable::find(const std::string& player_id) {
    for (auto& e : entries_)
        if (e.first == player_id) return &e.second;
    return nullptr;
}

const PlayerStats* PlayerStatsTable::find(const std::string& player_id) const {
    for (const auto& e : entries_)
        if (e.first == player_id) return &e.second;
    return nullptr;
}

PlayerStats& PlayerStatsTable::get_or_add(const std::string& player_id) {
    if (PlayerStats* s = find(player_id)) return *s;
    entries_.emplace_back(player_id, PlayerStats{});
    return entries_.back().second;
}

void PlayerStatsTable::erase(const std::string& player_id) {
    std::erase_if(entries_, [&](const Entry& e) { return e.first == player_id; });
}

std::vector<std::string> PlayerStatsTable::ids() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_)
        out.push_back(e.first);
    return out;
}

double& PairTable::operator[](const PairKey& key) {
    for (auto& e : entries_)
        if (e.first == key) return e.second;
    // A missing pair is appended at 0, so even reading through this operator adds an entry; find
    // does not.
    entries_.emplace_back(key, 0.0);
    return entries_.back().second;
}

double& PairTable::at(const PairKey& key) {
    for (auto& e : entries_)
        if (e.first == key) return e.second;
    throw std::out_of_range("no such pair");
}

const double* PairTable::find(const PairKey& key) const {
    for (const auto& e : entries_)
        if (e.first == key) return &e.second;
    return nullptr;
}

double round_tenth(double value) {
    // Floor after adding a half sends ties upward for negative values too: 2.25 gives 2.3 and
    // -0.25 gives -0.2.
    return std::floor(value * 10.0 + 0.5) / 10.0;
}

}  // namespace zibble::net
