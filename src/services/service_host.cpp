#include "services/service_host.h"

#include <cstdio>

namespace zibble {
namespace {

http::HttpClient* installed_http = nullptr;

ServiceHost::LogSink& sink() {
    static ServiceHost::LogSink s;
    return s;
}

ServiceHost::FrameEndQueue& frame_end_queue() {
    static ServiceHost::FrameEndQueue q;
    return q;
}

}  // namespace

http::HttpClient* ServiceHost::http() {
    return installed_http;
}
void ServiceHost::set_http(http::HttpClient* client) {
    installed_http = client;
}

void ServiceHost::set_frame_end_queue(FrameEndQueue queue) {
    frame_end_queue() = std::move(queue);
}

void ServiceHost::at_frame_end(std::function<void()> fn) {
    if (frame_end_queue() && fn) frame_end_queue()(std::move(fn));
}

void ServiceHost::log(std::string_view line) {
    if (sink()) {
        sink()(std::string(line));
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void ServiceHost::set_log_sink(LogSink s) {
    sink() = std::move(s);
}

}  // namespace zibble
