/*
 * Decides whether a peer gets into a room and what becomes of its snake when it goes. A join
 * request is checked and, if accepted, puts the peer on the room's joining list; admit_waiting
 * later makes it a member with a new or reclaimed snake. On leaving, the snake is removed or kept
 * in a slot under the peer's token, until a rejoin claims it or expire_slots ends it. Rooms hold
 * peers by pointer, so leave must run before a peer object is destroyed.
 */
#include "net/server/admission.h"

#include <algorithm>
#include <cmath>

#include "core/palette.h"
#include "net/protocol/client_messages.h"
#include "net/protocol/codecs.h"
#include "net/server/room_reports.h"
#include "platform/sys/secure_random.h"

namespace zibble::net {

namespace {

constexpr const char* BAD_JOIN = "Bad join request.";

// Without surrounding white space and control characters.
std::string trim_identity(const std::string& s) {
    // The unsigned type matters: bytes of 128 and above, as in UTF-8 text, are kept, whereas as
    // negative char values they would fail the test. Only the ends are trimmed, so " ab c "
    // becomes "ab c".
    auto keep = [](unsigned char c) { return c > 32 && c != 127; };
    std::size_t b = 0, e = s.size();
    while (b < e && !keep(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && !keep(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

int whole(double seconds) {
    return static_cast<int>(std::floor(seconds));
}

}  // namespace

const char* mode_name(int mode) {
    return mode == static_cast<int>(Mode::RUSH) ? "rush" : "endless";
}

Admission::Admission(const RoomServerSettings& settings, RoomTable& rooms, const ServerTime& time,
                     Hooks hooks)
    : settings_(settings),
      rooms_(rooms),
      time_(time),
      hooks_(std::move(hooks)),
      creations_(settings.room_creates_per_minute) {}

// Sends the refusal itself, so callers just return. The room limit is tested first, so that a
// request refused for it does not reach the per-address rate counter.
bool Admission::may_create(PeerInfo& p) {
    if (rooms_.limit_reached()) {
        reject(p, Protocol::E_SERVER_FULL);
        return false;
    }
    if (!creations_.take(p.address, time_.now())) {
        log(strprintf("room not created: %s creates rooms too fast (peer %d)", p.address.c_str(),
                      p.id));
        reject(p, Protocol::E_SERVER_FULL);
        return false;
    }
    return true;
}

// Returns true only once the peer is queued in a room. Each false follows a reject, except for a
// peer that already has a room, whose request is ignored.
bool Admission::on_join(PeerInfo& p, Protocol::ByteSpan bytes, bool shutting_down) {
    if (p.room) return false;  // one join per connection
    Protocol::JoinRequest req;
    const Protocol::JoinParse parsed = Protocol::decode_join(bytes, req);
    if (parsed == Protocol::JoinParse::ShortHead) {
        reject(p, Protocol::E_BAD_REQUEST, BAD_JOIN);
        return false;
    }
    // Tested before the bad-name result so that a client of an unsupported version is told about
    // the version, not about its request. A short head was ruled out first because the version is
    // read from the decoded request.
    if (req.version < Protocol::MIN_VERSION || req.version > Protocol::VERSION) {
        reject(p, Protocol::E_BAD_VERSION);
        return false;
    }
    p.version = req.version;
    const std::string code = Protocol::normalize_code(req.code);
    if (parsed == Protocol::JoinParse::BadName) {
        reject(p, Protocol::E_BAD_REQUEST, BAD_JOIN);
        return false;
    }
    p.name = Protocol::clean_name(req.name);
    // Numbers past the palette wrap round: with 12 skins, 14 becomes 2.
    p.skin = req.skin % Palette::skin_count();
    p.emote = req.emote;
    p.quip = req.quip;
    const uint32_t token = req.token;
    if (req.has_identity) {
        p.player_id = trim_identity(req.player_id);
        // Without an internal key no verification happens, so the token is not kept.
        if (!settings_.internal_key.empty()) p.player_token = trim_identity(req.player_token);
    }
    if (shutting_down) {
        reject(p, Protocol::E_SERVER_RESTARTING);
        return false;
    }
    // An unknown mode is played as endless instead of being refused, which matches how mode_name
    // labels other values.
    int mode = req.mode;
    if (mode != static_cast<int>(Mode::ENDLESS) && mode != static_cast<int>(Mode::RUSH))
        mode = static_cast<int>(Mode::ENDLESS);

    Room* room = nullptr;
    switch (req.action) {
        case Protocol::ACTION_REJOIN:
            if (static_cast<int>(code.size()) != GameConfig::ROOM_CODE_LEN) {
                reject(p, Protocol::E_BAD_REQUEST, BAD_JOIN);
                return false;
            }
            room = rooms_.find(code);
            if (!room) {
                if (!may_create(p)) return false;
                // The room is gone, so it is made again under the same code; others who rejoin or
                // join with that code then meet in it.
                room = rooms_.create(mode, code);
                if (!room) {
                    reject(p, Protocol::E_BAD_REQUEST);
                    return false;
                }
                room->origin = p.address;
                log(strprintf("[room %s] recreated (%s) by rejoin of '%s' (peer %d)",
                              room->code.c_str(), mode_name(mode), p.name.c_str(), p.id));
            } else {
                claim_slot(*room, p, token);
                // The claim has to come before this test: a peer that got its snake back is let in
                // even when the room is full, and only one that needs a new snake is held to the
                // limit.
                if (p.reattach_snake < 0 && room->human_slots() >= settings_.max_humans) {
                    log(strprintf("[room %s] rejoin refused: full (peer %d)", room->code.c_str(),
                                  p.id));
                    reject(p, Protocol::E_ROOM_FULL);
                    return false;
                }
            }
            break;
        case Protocol::ACTION_CREATE:
            if (!may_create(p)) return false;
            room = rooms_.create(mode);
            if (!room) {
                reject(p, Protocol::E_BAD_REQUEST);
                return false;
            }
            room->origin = p.address;
            log(strprintf("[room %s] created (%s) by '%s' (peer %d)", room->code.c_str(),
                          mode_name(mode), p.name.c_str(), p.id));
            break;
        case Protocol::ACTION_JOIN:
            room = rooms_.find(code);
            if (!room) {
                log(strprintf("join failed: room '%s' not found (peer %d)", code.c_str(), p.id));
                reject(p, Protocol::E_ROOM_NOT_FOUND);
                return false;
            }
            if (room->human_slots() >= settings_.max_humans) {
                log(strprintf("[room %s] join refused: full (peer %d)", room->code.c_str(), p.id));
                reject(p, Protocol::E_ROOM_FULL);
                return false;
            }
            break;
        default:
            reject(p, Protocol::E_BAD_REQUEST, BAD_JOIN);
            return false;
    }

    // A reclaimed snake keeps its token, so the client can use the same one for its next rejoin.
    // Anyone else gets a new token, even if the request carried one.
    p.token = p.reattach_snake >= 0 ? token : new_token();
    p.room = room;
    room->joining.push_back(&p);
    // Cancels the empty mark set by leave, since the room now has someone waiting.
    room->empty_since = -1.0;
    return true;
}

// Looks for the token first among the reserved slots, then among connected peers, where the
// player's earlier connection may still be present. Token 0 means none. When nothing matches, or
// the snake is gone, reattach_snake is left as it was.
void Admission::claim_slot(Room& room, PeerInfo& p, uint32_t token) {
    if (token == 0) return;
    if (ReservedSlot* slot = room.reserved.find(token)) {
        // Copied out before the erase, which ends the life of the slot that the pointer refers to.
        const int64_t snake = slot->snake_id;
        room.reserved.erase(token);
        if (room.sim->find_snake(snake)) p.reattach_snake = snake;
        return;
    }
    for (PeerInfo* other : room.peers) {
        if (other == &p || other->token != token) continue;
        if (room.sim->find_snake(other->snake_id)) p.reattach_snake = other->snake_id;
        other->snake_id = -1;  // its departure leaves the snake alone
        // Called after the snake id is cleared, because leave removes or reserves the snake a
        // departing peer still owns.
        hooks_.replace(other->id);
        return;
    }
}

// Reconnect tokens are the only credential of a rejoin, so they come from the
// operating system's secure source, not from the generator of codes and seeds.
uint32_t Admission::new_token() {
    return secure_random_u32();
}

void Admission::admit_waiting(Room& room, const std::function<bool(int)>& connected) {
    Simulation& sim = *room.sim;
    const double now = time_.now();
    // The list is taken out whole, so peers queued from here on wait for the next call.
    std::vector<PeerInfo*> waiting = std::move(room.joining);
    room.joining.clear();
    for (PeerInfo* p : waiting) {
        if (p->room != &room || !connected(p->id)) continue;
        // Counts this peer too, which is added to the list only further down.
        const int count = static_cast<int>(room.peers.size()) + 1;
        // Looked up again because the snake may have gone since the claim; the peer then gets a
        // new one like any other joiner.
        if (p->reattach_snake >= 0 && sim.find_snake(p->reattach_snake)) {
            p->snake_id = p->reattach_snake;
            hooks_.log_for(
                *p, strprintf("[room %s] '%s' rejoined their snake (%d/%d players)",
                              room.code.c_str(), p->name.c_str(), count, settings_.max_humans));
        } else {
            p->snake_id = sim.add_snake(p->name, p->skin, false, p->emote, p->quip);
            hooks_.log_for(*p, strprintf("[room %s] '%s' joined (%d/%d players)", room.code.c_str(),
                                         p->name.c_str(), count, settings_.max_humans));
        }
        p->reattach_snake = -1;
        p->last_recv = now;
        room.peers.push_back(p);
        // Until this is cleared the peer gets no leaderboards, which depend on the wire ids the
        // welcome introduces.
        p->needs_welcome = true;
    }
}

void Admission::leave(PeerInfo& p, const std::string& why, bool reserve, bool shutting_down) {
    Room* room = p.room;
    if (!room) return;
    const double now = time_.now();
    // Cleared at once, so a second call for the same peer returns early.
    p.room = nullptr;
    std::erase(room->joining, &p);
    auto it = std::find(room->peers.begin(), room->peers.end(), &p);
    if (it != room->peers.end()) {
        room->peers.erase(it);
        const bool has_snake = p.snake_id >= 0 && room->sim->find_snake(p.snake_id) != nullptr;
        const int left = static_cast<int>(room->peers.size());
        // A slot needs a snake to keep and a non-zero token to find it by, since claim_slot
        // ignores 0. Failing any condition, the snake is removed right away.
        if (reserve && has_snake && !shutting_down && settings_.reserve_seconds > 0 &&
            p.token != 0) {
            room->reserved.keep(p.token,
                                ReservedSlot{p.snake_id, p.name, now + settings_.reserve_seconds,
                                             p.verified ? p.player_id : std::string()});
            log(strprintf("[room %s] '%s' %s, slot kept %ds (%d/%d players)", room->code.c_str(),
                          p.name.c_str(), why.c_str(), whole(settings_.reserve_seconds), left,
                          settings_.max_humans));
        } else {
            if (has_snake) room->sim->remove_snake(p.snake_id);
            log(strprintf("[room %s] '%s' %s (%d/%d players)", room->code.c_str(), p.name.c_str(),
                          why.c_str(), left, settings_.max_humans));
            // The peer has already left the list, so a match here means another connection of the
            // same player is in the room, and no departure is reported.
            if (p.verified && !RoomReports::player_in_room(room->peers, p.player_id))
                hooks_.report(*room, "leave", {p.player_id});
        }
    }
    // Peers still waiting to be admitted count too, so a room someone is joining is not marked
    // empty.
    if (room->peers.empty() && room->joining.empty()) room->empty_since = now;
}

// Ends the slots whose time ran out by now: their snakes stayed in the simulation until this point
// and are removed here. The departure that leave held back is reported now, unless the player is
// in the room again.
void Admission::expire_slots(Room& room, double now) {
    for (const auto& [token, slot] : room.reserved.take_expired(now)) {
        if (room.sim->find_snake(slot.snake_id)) room.sim->remove_snake(slot.snake_id);
        log(strprintf("[room %s] reserved slot of '%s' expired", room.code.c_str(),
                      slot.name.c_str()));
        if (!slot.player_id.empty() && !RoomReports::player_in_room(room.peers, slot.player_id))
            hooks_.report(room, "leave", {slot.player_id});
    }
}

}  // namespace zibble::net
