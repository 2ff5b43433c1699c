#include <boost/asio/executor_work_guard.hpp>
#include <chrono>
#include <thread>

#include "platform/ws/ws_io_impl.h"
#include "platform/ws/ws_types.h"

namespace zibble {

WsIo::WsIo() : impl_(std::make_unique<Impl>()) {}
WsIo::~WsIo() = default;

std::size_t WsIo::poll() {
    auto& io = impl_->io;
    if (io.stopped()) io.restart();
    return io.poll();
}

std::size_t WsIo::poll(std::size_t max_handlers, double max_seconds) {
    using clock = std::chrono::steady_clock;
    auto& io = impl_->io;
    if (io.stopped()) io.restart();
    const auto until = clock::now() + std::chrono::duration_cast<clock::duration>(
                                          std::chrono::duration<double>(max_seconds));
    std::size_t ran = 0;
    while (ran < max_handlers && io.poll_one() == 1) {
        // The clock is read every few handlers only: they are short.
        if (++ran % 16 == 0 && clock::now() >= until) break;
    }
    return ran;
}

void WsIo::pause(double seconds) {
    if (seconds <= 0) return;
    using clock = std::chrono::steady_clock;
    auto& io = impl_->io;
    if (io.stopped()) io.restart();
    const auto until = clock::now() + std::chrono::duration_cast<clock::duration>(
                                          std::chrono::duration<double>(seconds));
    // What the frame queued (its writes above all) goes out before the
    // sleep; a long queue is worked on up to the end of the pause.
    std::size_t ran = 0;
    while (io.poll_one() == 1) {
        if (++ran % 16 == 0 && clock::now() >= until) return;
    }
    std::this_thread::sleep_until(until);
}

void WsIo::wait(double seconds) {
    if (seconds <= 0) return;
    using clock = std::chrono::steady_clock;
    auto& io = impl_->io;
    const auto until = clock::now() + std::chrono::duration_cast<clock::duration>(
                                          std::chrono::duration<double>(seconds));
    while (clock::now() < until) {
        if (io.stopped()) io.restart();
        io.run_until(until);
        // run_until returns early only when the context ran out of work.
        if (clock::now() < until && io.stopped()) {
            std::this_thread::sleep_until(until);
            break;
        }
    }
}

}  // namespace zibble
