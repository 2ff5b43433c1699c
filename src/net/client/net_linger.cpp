/*
 * Polls closing network links for some further frames, then shuts them once their time is up or
 * the socket is gone. The list connects to the frame signal when a link is added and disconnects
 * when a tick or a clear leaves it empty.
 */
#include "net/client/net_linger.h"

#include "platform/sys/clock.h"

namespace zibble {

LingerList& LingerList::instance() {
    static LingerList list;
    return list;
}

bool LingerList::Linger::tick(int64_t now_ms) {
    if (mp) mp->poll();
    // Polling comes first, so even an expired link gets one last poll.
    const bool gone = !ws || ws->status() == Protocol::PacketTransport::Status::Disconnected;
    if (now_ms < until_ms && !gone) return false;
    finish();
    return true;
}

void LingerList::Linger::finish() {
    if (mp) mp->detach();
    if (ws) ws->close();
    mp.reset();
    ws.reset();
}

void LingerList::set_frame_signal(Signal<double>* frame) {
    // Must precede the assignment, since conn_ belongs to the old signal.
    detach();
    frame_ = frame;
    if (!links_.empty()) attach();
}

void LingerList::add(std::shared_ptr<Protocol::PacketLayer> mp,
                     std::shared_ptr<Protocol::PacketTransport> ws, int64_t until_ms) {
    auto l = std::make_shared<Linger>(Linger{std::move(mp), std::move(ws), until_ms});
    if (!frame_) {
        l->finish();
        return;
    }
    links_.push_back(std::move(l));
    attach();
}

void LingerList::tick() {
    const int64_t now_ms = monotonic_msec();
    // Erasing from links_ would invalidate a loop over it; the copy also keeps each link alive
    // during its tick.
    const auto copy = links_;
    for (const auto& l : copy) {
        if (l->tick(now_ms)) std::erase(links_, l);
    }
    if (links_.empty()) detach();
}

void LingerList::clear() {
    const auto copy = links_;
    links_.clear();
    for (const auto& l : copy)
        l->finish();
    detach();
}

void LingerList::attach() {
    if (attached_ || !frame_) return;
    conn_ = frame_->connect([this](double) { tick(); });
    attached_ = true;
}

void LingerList::detach() {
    if (!attached_) return;
    if (frame_) frame_->disconnect(conn_);
    attached_ = false;
}

}  // namespace zibble
