#include "platform/ws/ws_read_readiness.h"

#include <sys/epoll.h>
#include <unistd.h>

namespace zibble {

ReadReadiness::ReadReadiness() : epoll_fd_(::epoll_create1(EPOLL_CLOEXEC)) {}

ReadReadiness::~ReadReadiness() {
    if (epoll_fd_ >= 0) ::close(epoll_fd_);
}

bool ReadReadiness::watch(int fd, Waiter& waiter) {
    if (epoll_fd_ < 0 || fd < 0 || waiter.key_ != 0) return false;
    std::uint32_t index = 0;
    if (free_slots_.empty()) {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    } else {
        index = free_slots_.back();
        free_slots_.pop_back();
    }
    Slot& slot = slots_[index];
    const std::uint64_t key = (static_cast<std::uint64_t>(slot.generation) << 32) | index;
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
    ev.data.u64 = key;
    if (::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &ev) != 0) {
        free_slots_.push_back(index);
        return false;
    }
    slot.waiter = &waiter;
    waiter.key_ = key;
    waiter.held_ = false;
    return true;
}

// The socket leaves the epoll set by itself when it is closed; a key that
// still comes up afterwards names an old generation.
void ReadReadiness::forget(Waiter& waiter) {
    if (waiter.key_ == 0) return;
    const auto index = static_cast<std::uint32_t>(waiter.key_);
    if (waiter.held_) --held_;
    Slot& slot = slots_[index];
    slot.waiter = nullptr;
    ++slot.generation;
    free_slots_.push_back(index);
    waiter.key_ = 0;
    waiter.held_ = false;
}

void ReadReadiness::hold(Waiter& waiter) {
    if (waiter.key_ == 0 || waiter.held_) return;
    waiter.held_ = true;
    ++held_;
}

void ReadReadiness::resume(Waiter& waiter) {
    waiter.held_ = false;
    --held_;
    waiter.resume();
}

std::size_t ReadReadiness::resume_ready() {
    if (epoll_fd_ < 0) return 0;
    std::size_t resumed = 0;
    // Every socket that got something reports once per arrival; a socket
    // whose read is running anyway (not held) has nothing to do here.
    constexpr int BATCH = 256;
    epoll_event events[BATCH];
    int n = 0;
    do {
        n = ::epoll_wait(epoll_fd_, events, BATCH, 0);
        for (int i = 0; i < n; ++i) {
            const std::uint64_t key = events[i].data.u64;
            const auto index = static_cast<std::uint32_t>(key);
            if (index >= slots_.size()) continue;
            const Slot& slot = slots_[index];
            if (slot.generation != static_cast<std::uint32_t>(key >> 32) || !slot.waiter) continue;
            if (!slot.waiter->held_) continue;
            ++resumed;
            resume(*slot.waiter);
        }
    } while (n == BATCH);
    // A socket closed under a held read reports nothing: its read runs to
    // learn so. Only timeouts do that, so a look now and then is enough.
    const auto now = std::chrono::steady_clock::now();
    if (held_ > 0 && now >= next_closed_check_) {
        next_closed_check_ = now + CLOSED_CHECK_PERIOD;
        for (const Slot& slot : slots_) {
            if (slot.waiter && slot.waiter->held_ && slot.waiter->socket_closed()) {
                ++resumed;
                resume(*slot.waiter);
            }
        }
    }
    return resumed;
}

}  // namespace zibble
