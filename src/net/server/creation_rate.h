#pragma once

#include <string>
#include <unordered_map>

namespace zibble::net {

// How fast each source address may create rooms: a bucket per address that
// holds `per_minute` creations and refills at that rate, so an honest player
// who makes a few rooms a minute never meets it, while a loop of creates from
// one address cannot fill the room table. An unknown address ("") and a rate
// of 0 or less are not limited.
class CreationRate {
  public:
    explicit CreationRate(double per_minute) : per_minute_(per_minute) {}

    // Takes one creation for `address` at `now` (seconds); false when its
    // bucket is empty.
    bool take(const std::string& address, double now);
    // Forgets the addresses whose buckets have filled up again.
    void forget_idle(double now);
    std::size_t tracked() const { return buckets_.size(); }

  private:
    struct Bucket {
        double tokens = 0.0;
        double at = 0.0;  // when `tokens` was counted
    };
    double refilled(const Bucket& b, double now) const;

    double per_minute_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace zibble::net
