#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace zibble {

// A synchronous signal: listeners are called in the order they connected.
//
// Emission is re-entrant and safe against listeners that disconnect
// themselves or others, connect new listeners, disconnect everything, or
// destroy the signal's owner while it runs: the connection list lives in a
// shared state that an emission keeps alive until it returns. A listener
// disconnected during an emission is not called afterwards; one connected
// during an emission is first called by the next emission.
template <typename... Args>
class Signal {
  public:
    using Slot = std::function<void(Args...)>;
    using Id = uint64_t;

    Signal() : state_(std::make_shared<State>()) {}
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    ~Signal() { state_->entries.clear(); }

    Id connect(Slot slot) {
        Id id = ++state_->next_id;
        state_->entries.push_back(Entry{id, std::make_shared<Slot>(std::move(slot)), true});
        return id;
    }

    // Returns false when the id is not connected.
    bool disconnect(Id id) {
        for (auto& e : state_->entries) {
            if (e.id == id && e.alive) {
                e.alive = false;
                state_->dirty = true;
                compact();
                return true;
            }
        }
        return false;
    }

    void disconnect_all() {
        for (auto& e : state_->entries)
            e.alive = false;
        state_->dirty = true;
        compact();
    }

    bool is_connected(Id id) const {
        for (const auto& e : state_->entries)
            if (e.id == id && e.alive) return true;
        return false;
    }

    std::size_t connection_count() const {
        std::size_t n = 0;
        for (const auto& e : state_->entries)
            n += e.alive ? 1 : 0;
        return n;
    }

    template <typename... A>
    void emit(A&&... args) const {
        std::shared_ptr<State> st = state_;  // survives the owner's destruction
        const std::size_t count = st->entries.size();
        ++st->depth;
        for (std::size_t i = 0; i < count && i < st->entries.size(); ++i) {
            if (!st->entries[i].alive) continue;
            std::shared_ptr<Slot> slot = st->entries[i].slot;  // survives its own disconnect
            (*slot)(args...);
        }
        --st->depth;
        if (st->depth == 0 && st->dirty) compact_state(*st);
    }

  private:
    struct Entry {
        Id id;
        std::shared_ptr<Slot> slot;
        bool alive;
    };
    struct State {
        std::vector<Entry> entries;
        Id next_id = 0;
        int depth = 0;
        bool dirty = false;
    };

    static void compact_state(State& st) {
        std::erase_if(st.entries, [](const Entry& e) { return !e.alive; });
        st.dirty = false;
    }
    void compact() {
        if (state_->depth == 0) compact_state(*state_);
    }

    std::shared_ptr<State> state_;
};

}  // namespace zibble
