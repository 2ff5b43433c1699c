#include "platform/ws/ws_flush_round.h"

#include <boost/asio/post.hpp>

namespace zibble {

void FlushRound::add(Member& member) {
    if (member.slot_ != NOT_DUE) return;
    member.slot_ = due_.size();
    due_.push_back(&member);
    if (posted_) return;
    posted_ = true;
    // The round is owned beside the context and outlives it: a handler
    // that never ran is only destroyed.
    boost::asio::post(io_, [this] { run(); });
}

void FlushRound::forget(Member& member) {
    if (member.slot_ == NOT_DUE) return;
    due_[member.slot_] = nullptr;
    member.slot_ = NOT_DUE;
}

void FlushRound::run() {
    posted_ = false;
    // Those that join from here on are past the end of this round.
    const std::size_t count = due_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Member* m = due_[i];
        if (!m) continue;
        due_[i] = nullptr;
        m->slot_ = NOT_DUE;
        m->flush_due();
    }
    due_.erase(due_.begin(), due_.begin() + static_cast<std::ptrdiff_t>(count));
    for (std::size_t i = 0; i < due_.size(); ++i)
        if (due_[i]) due_[i]->slot_ = i;
    if (!due_.empty() && !posted_) {
        posted_ = true;
        boost::asio::post(io_, [this] { run(); });
    }
}

}  // namespace zibble
