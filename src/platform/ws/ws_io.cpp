#include <boost/asio/executor_work_guard.hpp>
#include <chrono>
#include <limits>
#include <thread>

#include "platform/ws/ws_io_impl.h"
#include "platform/ws/ws_types.h"

namespace zibble {
namespace {

using SteadyClock = std::chrono::steady_clock;

SteadyClock::time_point deadline_after(double seconds) {
    return SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                    std::chrono::duration<double>(seconds));
}

// Runs ready handlers until none is left, `max_handlers` ran or `until`
// passed (the clock is read every few handlers only: they are short).
std::size_t run_ready(boost::asio::io_context& io, std::size_t max_handlers,
                      SteadyClock::time_point until) {
    std::size_t ran = 0;
    while (ran < max_handlers && io.poll_one() == 1) {
        if (++ran % 16 == 0 && SteadyClock::now() >= until) break;
    }
    return ran;
}

}  // namespace

WsIo::WsIo() : impl_(std::make_unique<Impl>()) {}
WsIo::~WsIo() = default;

std::size_t WsIo::poll() {
    auto& io = impl_->io;
    if (io.stopped()) io.restart();
    impl_->resume_ready_reads();
    return io.poll();
}

std::size_t WsIo::poll(std::size_t max_handlers, double max_seconds) {
    auto& io = impl_->io;
    if (io.stopped()) io.restart();
    impl_->resume_ready_reads();
    return run_ready(io, max_handlers, deadline_after(max_seconds));
}

void WsIo::pause(double seconds) {
    if (seconds <= 0) return;
    auto& io = impl_->io;
    if (io.stopped()) io.restart();
    impl_->resume_ready_reads();
    const auto until = deadline_after(seconds);
    // What the frame queued (its writes above all) goes out before the
    // sleep; a long queue is worked on up to the end of the pause.
    run_ready(io, std::numeric_limits<std::size_t>::max(), until);
    std::this_thread::sleep_until(until);
}

void WsIo::wait(double seconds) {
    if (seconds <= 0) return;
    auto& io = impl_->io;
    const auto until = deadline_after(seconds);
    while (SteadyClock::now() < until) {
        if (io.stopped()) io.restart();
        impl_->resume_ready_reads();
        io.run_until(until);
        // run_until returns early only when the context ran out of work.
        if (SteadyClock::now() < until && io.stopped()) {
            std::this_thread::sleep_until(until);
            break;
        }
    }
}

}  // namespace zibble
