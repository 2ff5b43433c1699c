#pragma once
// Internal to the ws library: the asio context behind WsIo.

#include <boost/asio/io_context.hpp>

#include "platform/ws/ws_io.h"

namespace zibble {

struct WsIo::Impl {
    boost::asio::io_context io{1};
};

}  // namespace zibble
