#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace zibble {

namespace http {
class HttpClient;
}

// What the client's services need from the running app, installed by the
// app shell at start-up: the HTTP client that the frame loop polls (the
// services never poll it themselves) and where their log lines go. Until an
// HTTP client is installed, PlayerService::get_service() answers null, as
// before the scene tree exists.
class ServiceHost {
  public:
    static http::HttpClient* http();
    static void set_http(http::HttpClient* client);

    // Work for the end of the current frame: the app installs its tree's
    // end-of-frame queue. Without one (tests that end their frames
    // themselves) the work is dropped.
    using FrameEndQueue = std::function<void(std::function<void()>)>;
    static void set_frame_end_queue(FrameEndQueue queue);
    static void at_frame_end(std::function<void()> fn);

    // One log line; standard output unless a sink is installed (tests).
    static void log(std::string_view line);
    using LogSink = std::function<void(const std::string&)>;
    static void set_log_sink(LogSink sink);
};

}  // namespace zibble
