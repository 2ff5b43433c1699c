#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zibble::net {

// One verified player's figures in one room since the room's previous report.
struct PlayerStats {
    std::string name;
    int skin = 0;
    double best = 0.0;  // largest live mass seen
    int kills = 0;
    double seconds = 0.0;  // presence
};

// Player id to figures, kept in the order the ids were first added.
class PlayerStatsTable {
  public:
    using Entry = std::pair<std::string, PlayerStats>;

    PlayerStats* find(const std::string& player_id);
    const PlayerStats* find(const std::string& player_id) const;
    // The record, created (empty) when missing.
    PlayerStats& get_or_add(const std::string& player_id);
    void erase(const std::string& player_id);
    void clear() { entries_.clear(); }

    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    std::vector<std::string> ids() const;

    std::vector<Entry>::iterator begin() { return entries_.begin(); }
    std::vector<Entry>::iterator end() { return entries_.end(); }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }

  private:
    std::vector<Entry> entries_;
};

// Two player ids, the smaller (as text) first. Ids come from clients and may
// hold any character, so the pair is kept as two strings, never joined.
struct PairKey {
    std::string first;
    std::string second;

    static PairKey of(const std::string& a, const std::string& b) {
        return a < b ? PairKey{a, b} : PairKey{b, a};
    }
    bool has(const std::string& id) const { return first == id || second == id; }
    auto operator<=>(const PairKey&) const = default;
};

// Seconds that two verified players spent in one room together, kept in the
// order the pairs first met (the order reports list them in). A room holds
// at most a few dozen pairs, so a list is searched.
class PairTable {
  public:
    using Entry = std::pair<PairKey, double>;
    using iterator = std::vector<Entry>::iterator;
    using const_iterator = std::vector<Entry>::const_iterator;

    // The pair's seconds, created at 0 when missing.
    double& operator[](const PairKey& key);
    // The pair's seconds; throws std::out_of_range when missing.
    double& at(const PairKey& key);
    const double* find(const PairKey& key) const;
    iterator erase(iterator it) { return entries_.erase(it); }
    void clear() { entries_.clear(); }

    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

  private:
    std::vector<Entry> entries_;
};

// Nearest multiple of 0.1, halves upward.
double round_tenth(double value);

}  // namespace zibble::net
