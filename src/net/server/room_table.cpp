/*
 * Keeps a server's rooms in a vector that owns them in creation order, and an index of plain
 * pointers that finds them by code. The two must change together, since an index entry for a
 * destroyed room would dangle. Creation adds a room to both only after its simulation exists and
 * its encoder has started. Removal first clears the room pointers of its players, who outlive it.
 * The room limit is a separate question that create does not ask, so callers have to check it
 * beforehand.
 */
#include "net/server/room_table.h"

#include <algorithm>

#include "net/server/sim_factory.h"

namespace zibble::net {

RoomTable::RoomTable(const RoomServerSettings& settings, RoomServerHooks::SimMaker make_sim,
                     const ServerTime& time, LogSink log)
    : settings_(settings), make_sim_(std::move(make_sim)), time_(time), log_(std::move(log)) {}

Room* RoomTable::find(const std::string& code) const {
    auto it = index_.find(code);
    return it == index_.end() ? nullptr : it->second;
}

std::vector<std::string> RoomTable::codes() const {
    std::vector<std::string> out;
    codes(out);
    return out;
}

// Existing strings in the caller's vector are assigned over, which lets a repeated call reuse
// their storage.
void RoomTable::codes(std::vector<std::string>& out) const {
    out.resize(rooms_.size());
    for (std::size_t i = 0; i < rooms_.size(); ++i)
        out[i] = rooms_[i]->code;
}

bool RoomTable::limit_reached() {
    const bool full = static_cast<int>(rooms_.size()) >= MAX_ROOMS;
    // Logged only on the change from not full to full. The flag falls back when a later call finds
    // a free place, so the next time at the limit is logged again.
    if (full && !limit_logged_)
        log_(strprintf("room limit of %d reached: new rooms refused", MAX_ROOMS));
    limit_logged_ = full;
    return full;
}

Room* RoomTable::create(int mode, const std::string& code) {
    const double now = time_.now();
    auto room = std::make_unique<Room>();
    // A given code that is already taken is quietly replaced, so callers should read the code from
    // the returned room.
    room->code = (!code.empty() && !find(code)) ? code : new_code();
    // The creation time tells apart rooms that reuse a code: "ABCD" created at second 1000 gets
    // "ABCD-1000".
    room->session = room->code + "-" + std::to_string(time_.unix_seconds());
    room->next_report = now + settings_.report_interval;
    room->mode = mode;
    room->encoder = std::make_unique<RoomEncoder>(room->code, mode, log_);
    room->created_at = now;
    const uint32_t seed = rng_.next_u32() | 1u;  // never 0: 0 would let the simulation seed itself
    const Mode m = static_cast<Mode>(mode);
    room->sim = make_sim_ ? make_sim_(m, seed, settings_.force_stub_sim)
                          : SimFactory::create(m, seed, settings_.force_stub_sim);
    // Nothing has been listed yet, so a failed creation leaves the table unchanged.
    if (!room->sim) return nullptr;
    if (room->sim->has_warm_start()) room->sim->warm_start();
    // The welcome tells a client the initial world. The warm start's events
    // (a record per pellet) go with a buffer of their own, so that the room
    // keeps an empty one rather than that size for good.
    {
        std::vector<SimEvent> warm;
        room->sim->drain_events(warm);
    }
    // Comes after the warm start and the drain, so the encoder starts from the world that players
    // will first see.
    room->encoder->start(*room->sim, room->tick);
    Room* out = room.get();
    index_[out->code] = out;
    rooms_.push_back(std::move(room));
    return out;
}

// Draws again until the code is free. Each letter is a remainder by the 24 letters: a draw of 27
// gives index 3, which is D.
std::string RoomTable::new_code() {
    std::string code;
    do {
        code.clear();
        for (int i = 0; i < GameConfig::ROOM_CODE_LEN; ++i)
            code += CODE_LETTERS[rng_.next_u32() % CODE_LETTERS.size()];
    } while (find(code));
    return code;
}

void RoomTable::remove(const std::string& code) {
    Room* room = find(code);
    if (!room) return;
    for (PeerInfo* p : room->peers)
        p->room = nullptr;
    for (PeerInfo* p : room->joining)
        p->room = nullptr;
    // The code may be a reference to the room's own string, so it is used for the last time here,
    // before the room is destroyed below.
    index_.erase(code);
    std::erase_if(rooms_, [room](const std::unique_ptr<Room>& r) { return r.get() == room; });
}

void RoomTable::clear() {
    for (auto& room : rooms_) {
        for (PeerInfo* p : room->peers)
            p->room = nullptr;
        for (PeerInfo* p : room->joining)
            p->room = nullptr;
        room->peers.clear();
        room->joining.clear();
    }
    index_.clear();
    rooms_.clear();
}

}  // namespace zibble::net
