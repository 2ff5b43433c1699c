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
