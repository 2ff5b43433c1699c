#pragma once
// Internal to the ws library: the asio context behind WsIo.

#include <boost/asio/io_context.hpp>
#include <memory>

#include "platform/ws/ws_flush_round.h"
#include "platform/ws/ws_io.h"
#include "platform/ws/ws_read_readiness.h"

namespace zibble {

struct WsIo::Impl {
    // Made when a server first holds reads; links reach it weakly, and it
    // outlives the context (declared first), whose handlers hold links.
    std::shared_ptr<ReadReadiness> readiness;
    // Made when a server first framed messages itself; as `readiness`.
    std::shared_ptr<FlushRound> round;
    boost::asio::io_context io{1};

    const std::shared_ptr<ReadReadiness>& read_readiness() {
        if (!readiness) readiness = std::make_shared<ReadReadiness>();
        return readiness;
    }
    const std::shared_ptr<FlushRound>& flush_round() {
        if (!round) round = std::make_shared<FlushRound>(io);
        return round;
    }
    // Held reads whose sockets received something go on; first thing of
    // every poll.
    void resume_ready_reads() {
        if (readiness && readiness->held() > 0) readiness->resume_ready();
    }
};

}  // namespace zibble
