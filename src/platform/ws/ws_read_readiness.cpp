#include "platform/ws/ws_read_readiness.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <vector>

namespace zibble {

ReadReadiness::ReadReadiness() : epoll_fd_(::epoll_create1(EPOLL_CLOEXEC)) {}

ReadReadiness::~ReadReadiness() {
    if (epoll_fd_ >= 0) ::close(epoll_fd_);
}

bool ReadReadiness::watch(int fd, Waiter& waiter) {
    if (epoll_fd_ < 0 || fd < 0 || keys_.count(&waiter)) return false;
    const std::uint64_t key = next_key_++;
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
    ev.data.u64 = key;
    if (::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &ev) != 0) return false;
    by_key_[key] = Entry{&waiter, key, false};
    keys_[&waiter] = key;
    return true;
}

ReadReadiness::Entry* ReadReadiness::find(Waiter& waiter) {
    auto k = keys_.find(&waiter);
    if (k == keys_.end()) return nullptr;
    auto it = by_key_.find(k->second);
    return it == by_key_.end() ? nullptr : &it->second;
}

// The socket leaves the epoll set by itself when it is closed; a key that
// still comes up afterwards finds no entry.
void ReadReadiness::forget(Waiter& waiter) {
    auto k = keys_.find(&waiter);
    if (k == keys_.end()) return;
    auto it = by_key_.find(k->second);
    if (it != by_key_.end()) {
        if (it->second.held) --held_;
        by_key_.erase(it);
    }
    keys_.erase(k);
}

void ReadReadiness::hold(Waiter& waiter) {
    Entry* e = find(waiter);
    if (!e || e->held) return;
    e->held = true;
    ++held_;
}

std::size_t ReadReadiness::resume_ready() {
    if (epoll_fd_ < 0 || by_key_.empty()) return 0;
    std::size_t resumed = 0;
    auto resume = [&](Entry& e) {
        e.held = false;
        --held_;
        ++resumed;
        e.waiter->resume();
    };
    // Every socket that got something reports once per arrival; a socket
    // whose read is running anyway (not held) has nothing to do here.
    constexpr int BATCH = 256;
    epoll_event events[BATCH];
    int n = 0;
    do {
        n = ::epoll_wait(epoll_fd_, events, BATCH, 0);
        for (int i = 0; i < n; ++i) {
            auto it = by_key_.find(events[i].data.u64);
            if (it != by_key_.end() && it->second.held) resume(it->second);
        }
    } while (n == BATCH);
    // A socket closed under a held read reports nothing: its read runs to
    // learn so.
    if (held_ > 0) {
        for (auto& [key, e] : by_key_)
            if (e.held && e.waiter->socket_closed()) resume(e);
    }
    return resumed;
}

}  // namespace zibble
