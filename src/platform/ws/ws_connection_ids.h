#pragma once
// Internal to the ws library: the ids a server gives its connections.

#include <climits>

namespace zibble {

// Ids count up from 1 and wrap at INT_MAX back to 1. An id still in use
// after a wrap is skipped, so that a long-lived connection never shares
// its id with a newcomer (its sends and its closed event would reach the
// wrong one).
class ConnectionIds {
  public:
    explicit ConnectionIds(int first = 1) : next_(first) {}

    // The next id for which `in_use(id)` is false. A server holds far
    // fewer connections than there are ids, so the walk is short.
    template <class InUse>
    int take(const InUse& in_use) {
        for (;;) {
            const int id = next_;
            next_ = next_ == INT_MAX ? 1 : next_ + 1;
            if (!in_use(id)) return id;
        }
    }

  private:
    int next_;
};

}  // namespace zibble
