// Connections, client messages, joins, reconnect tokens and reserved slots,
// rejections and kicks, leaving, the housekeeping pass and room creation.
#include <algorithm>
#include <cmath>

#include "core/palette.h"
#include "net/protocol/client_messages.h"
#include "net/protocol/codecs.h"
#include "net/protocol/quant.h"
#include "net/protocol/server_messages.h"
#include "net/protocol/text.h"
#include "net/server/room_server.h"
#include "net/server/sim_factory.h"
#include "platform/sys/files.h"
#include "platform/sys/secure_random.h"

namespace zibble::net {

namespace {

constexpr const char* BAD_JOIN = "Bad join request.";

// Without surrounding white space and control characters.
std::string trim_identity(const std::string& s) {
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

const char* RoomServer::_mode_name(int mode) {
    return mode == static_cast<int>(Mode::RUSH) ? "rush" : "endless";
}

PeerInfo* RoomServer::_find_peer(int id) {
    auto it = _peers.find(id);
    return it == _peers.end() ? nullptr : it->second.get();
}

void RoomServer::_close_peer(int id) {
    if (_ws) _ws->disconnect_peer(id);
}

void RoomServer::_on_peer_connected(int id) {
    auto p = std::make_unique<PeerInfo>();
    p->id = id;
    p->connected_at = _now();
    PeerInfo& ref = *p;
    _peers[id] = std::move(p);
    // The rejected connection counts among the known ones until it is closed.
    if (static_cast<int>(_peers.size()) > MAX_PEERS) _reject(ref, Protocol::E_SERVER_FULL, "");
}

void RoomServer::_on_peer_disconnected(int id) {
    _drop_peer(id, "dropped", true);
}

void RoomServer::_on_peer_packet(int id, Protocol::ByteSpan bytes) {
    PeerInfo* p = _find_peer(id);
    if (!p || p->kick_at >= 0) return;
    const double now = _now();
    p->last_recv = now;
    if (p->idle) {
        p->idle = false;
        if (p->room && p->room->is_admitted(p)) {
            p->needs_welcome = true;
            _log(strprintf("[room %s] '%s' is back", p->room->code.c_str(), p->name.c_str()));
        }
    }
    if (bytes.empty() || bytes.size() > MAX_PACKET) {
        _bad(*p);
        return;
    }
    Room* room = p->room;
    const bool admitted = room && room->is_admitted(p);
    switch (bytes[0]) {
        case Protocol::C_INPUT:
            _on_input(*p, bytes, now);
            break;
        case Protocol::C_JOIN:
            _on_join(*p, bytes);
            break;
        case Protocol::C_RESPAWN:
            if (room && p->snake_id >= 0 && now - p->last_respawn > RESPAWN_SPACING) {
                p->last_respawn = now;
                room->sim->request_respawn(p->snake_id);
            }
            break;
        case Protocol::C_LEAVE:
            _drop_peer(id, "left");
            _close_peer(id);
            break;
        case Protocol::C_RESYNC:
            if (admitted && now - p->last_resync > RESYNC_SPACING) {
                p->last_resync = now;
                p->needs_welcome = true;
                _log(strprintf("[room %s] resync for peer %d", room->code.c_str(), id));
            }
            break;
        case Protocol::C_NUKE:
            if (admitted && p->snake_id >= 0 && now - p->last_nuke >= NUKE_COOLDOWN) {
                p->last_nuke = now;
                if (room->sim->request_nuke(p->snake_id))
                    _log(strprintf("[room %s] '%s' fired a NUKE", room->code.c_str(),
                                   p->name.c_str()));
            }
            break;
        default:
            _bad(*p);
            break;
    }
}

void RoomServer::_on_input(PeerInfo& p, Protocol::ByteSpan bytes, double now) {
    auto in = Protocol::decode_input(bytes);
    if (!in) {
        _bad(p);
        return;
    }
    if (!p.room || !p.room->is_admitted(&p)) return;
    p.last_input_at = now;
    p.render_delay = in->render_delay_ms / 1000.0;
    _note_ack(p, in->snapshot_ack, now);
    if (++p.inputs_this_tick > MAX_INPUTS_PER_TICK) return;
    if (p.has_any_input && Protocol::seq_diff(in->seq, p.in_seq) <= 0) return;
    p.in_seq = in->seq;
    p.has_any_input = true;
    p.has_input = true;
    p.angle = in->angle;
    p.boost = in->boost;
}

void RoomServer::_on_join(PeerInfo& p, Protocol::ByteSpan bytes) {
    if (p.room) return;  // one join per connection
    Protocol::JoinRequest req;
    const Protocol::JoinParse parsed = Protocol::decode_join(bytes, req);
    if (parsed == Protocol::JoinParse::ShortHead) {
        _reject(p, Protocol::E_BAD_REQUEST, BAD_JOIN);
        return;
    }
    if (req.version < Protocol::MIN_VERSION || req.version > Protocol::VERSION) {
        _reject(p, Protocol::E_BAD_VERSION, "");
        return;
    }
    p.version = req.version;
    const std::string code = Protocol::normalize_code(req.code);
    if (parsed == Protocol::JoinParse::BadName) {
        _reject(p, Protocol::E_BAD_REQUEST, BAD_JOIN);
        return;
    }
    p.name = Protocol::clean_name(req.name);
    p.skin = req.skin % Palette::skin_count();
    p.emote = req.emote;
    p.quip = req.quip;
    const uint32_t token = req.token;
    if (req.has_identity) {
        p.player_id = trim_identity(req.player_id);
        // Without an internal key no verification happens, so the token is not kept.
        if (!internal_key.empty()) p.player_token = trim_identity(req.player_token);
    }
    if (shutting_down) {
        _reject(p, Protocol::E_SERVER_RESTARTING, "");
        return;
    }
    int mode = req.mode;
    if (mode != static_cast<int>(Mode::ENDLESS) && mode != static_cast<int>(Mode::RUSH))
        mode = static_cast<int>(Mode::ENDLESS);

    Room* room = nullptr;
    switch (req.action) {
        case Protocol::ACTION_REJOIN:
            if (static_cast<int>(code.size()) != GameConfig::ROOM_CODE_LEN) {
                _reject(p, Protocol::E_BAD_REQUEST, BAD_JOIN);
                return;
            }
            room = get_room(code);
            if (!room) {
                if (_room_limit_reached()) {
                    _reject(p, Protocol::E_SERVER_FULL, "");
                    return;
                }
                room = _create_room(mode, code);
                if (!room) {
                    _reject(p, Protocol::E_BAD_REQUEST, "");
                    return;
                }
                _log(strprintf("[room %s] recreated (%s) by rejoin of '%s' (peer %d)",
                               room->code.c_str(), _mode_name(mode), p.name.c_str(), p.id));
            } else {
                _claim_slot(*room, p, token);
                if (p.reattach_snake < 0 && room->human_slots() >= max_humans) {
                    _log(strprintf("[room %s] rejoin refused: full (peer %d)", room->code.c_str(),
                                   p.id));
                    _reject(p, Protocol::E_ROOM_FULL, "");
                    return;
                }
            }
            break;
        case Protocol::ACTION_CREATE:
            if (_room_limit_reached()) {
                _reject(p, Protocol::E_SERVER_FULL, "");
                return;
            }
            room = _create_room(mode);
            if (!room) {
                _reject(p, Protocol::E_BAD_REQUEST, "");
                return;
            }
            _log(strprintf("[room %s] created (%s) by '%s' (peer %d)", room->code.c_str(),
                           _mode_name(mode), p.name.c_str(), p.id));
            break;
        case Protocol::ACTION_JOIN:
            room = get_room(code);
            if (!room) {
                _log(strprintf("join failed: room '%s' not found (peer %d)", code.c_str(), p.id));
                _reject(p, Protocol::E_ROOM_NOT_FOUND, "");
                return;
            }
            if (room->human_slots() >= max_humans) {
                _log(strprintf("[room %s] join refused: full (peer %d)", room->code.c_str(), p.id));
                _reject(p, Protocol::E_ROOM_FULL, "");
                return;
            }
            break;
        default:
            _reject(p, Protocol::E_BAD_REQUEST, BAD_JOIN);
            return;
    }

    p.token = p.reattach_snake >= 0 ? token : _new_token();
    p.room = room;
    room->joining.push_back(&p);
    room->empty_since = -1.0;
    _verify(p);
}

void RoomServer::_claim_slot(Room& room, PeerInfo& p, uint32_t token) {
    if (token == 0) return;
    if (ReservedSlot* slot = room.find_reserved(token)) {
        const int64_t snake = slot->snake_id;
        room.erase_reserved(token);
        if (room.sim->find_snake(snake)) p.reattach_snake = snake;
        return;
    }
    for (PeerInfo* other : room.peers) {
        if (other == &p || other->token != token) continue;
        if (room.sim->find_snake(other->snake_id)) p.reattach_snake = other->snake_id;
        other->snake_id = -1;  // its departure leaves the snake alone
        const int other_id = other->id;
        _drop_peer(other_id, "replaced by a reconnect");
        _close_peer(other_id);
        return;
    }
}

// Reconnect tokens are the only credential of a rejoin, so they come from the
// operating system's secure source, not from the generator of codes and seeds.
uint32_t RoomServer::_new_token() {
    return secure_random_u32();
}

void RoomServer::_reject(PeerInfo& p, int code, const std::string& message) {
    const std::string text = message.empty() ? Protocol::error_text(code) : message;
    _send_reliable(p, Protocol::S_ERROR, Protocol::encode_error_body(code, text));
    p.kick_at = _now() + KICK_DELAY;
}

void RoomServer::_bad(PeerInfo& p) {
    p.bad += 1;
    if (p.bad == MAX_BAD_PACKETS) {
        _log(strprintf("peer %d sent too many bad packets, kicking", p.id));
        _reject(p, Protocol::E_KICKED, "Disconnected: bad data.");
    }
}

void RoomServer::_drop_peer(int id, const std::string& why, bool reserve) {
    auto it = _peers.find(id);
    if (it == _peers.end()) return;
    std::unique_ptr<PeerInfo> p = std::move(it->second);
    _peers.erase(it);
    _leave_room(*p, why, reserve);
}

void RoomServer::_leave_room(PeerInfo& p, const std::string& why, bool reserve) {
    Room* room = p.room;
    if (!room) return;
    const double now = _now();
    p.room = nullptr;
    std::erase(room->joining, &p);
    auto it = std::find(room->peers.begin(), room->peers.end(), &p);
    if (it != room->peers.end()) {
        room->peers.erase(it);
        const bool has_snake = p.snake_id >= 0 && room->sim->find_snake(p.snake_id) != nullptr;
        const int left = static_cast<int>(room->peers.size());
        if (reserve && has_snake && !shutting_down && reserve_seconds > 0 && p.token != 0) {
            ReservedSlot slot{p.snake_id, p.name, now + reserve_seconds,
                              p.verified ? p.player_id : std::string()};
            if (ReservedSlot* old = room->find_reserved(p.token)) {
                *old = std::move(slot);
            } else {
                room->reserved.emplace_back(p.token, std::move(slot));
            }
            _log(strprintf("[room %s] '%s' %s, slot kept %ds (%d/%d players)", room->code.c_str(),
                           p.name.c_str(), why.c_str(), whole(reserve_seconds), left, max_humans));
        } else {
            if (has_snake) room->sim->remove_snake(p.snake_id);
            _log(strprintf("[room %s] '%s' %s (%d/%d players)", room->code.c_str(), p.name.c_str(),
                           why.c_str(), left, max_humans));
            if (p.verified && !_player_in_room(*room, p.player_id))
                _report(*room, "leave", {p.player_id});
        }
    }
    if (room->peers.empty() && room->joining.empty()) room->empty_since = now;
}

void RoomServer::_housekeeping(double now) {
    std::vector<int> ids;
    ids.reserve(_peers.size());
    for (const auto& [id, p] : _peers)
        ids.push_back(id);
    for (int id : ids) {
        PeerInfo* p = _find_peer(id);
        if (!p) continue;
        if (p->kick_at >= 0) {
            if (now >= p->kick_at) {
                _drop_peer(id, "kicked");
                _close_peer(id);
            }
            continue;
        }
        if (!p->room) {
            if (now - p->connected_at > JOIN_TIMEOUT) {
                _drop_peer(id, "timeout");
                _close_peer(id);
            }
            continue;
        }
        const double quiet = now - p->last_recv;
        if (quiet > idle_kick_seconds) {
            _log(strprintf("[room %s] '%s' idle for %ds, dropping", p->room->code.c_str(),
                           p->name.c_str(), whole(quiet)));
            _leave_room(*p, "idle", false);
            _reject(*p, Protocol::E_KICKED_IDLE, "");
            p->kick_at = now + IDLE_KICK_LINGER;
        } else if (quiet > idle_seconds && !p->idle && p->room->is_admitted(p)) {
            p->idle = true;
            _log(strprintf("[room %s] '%s' went quiet (backgrounded?), pausing its stream",
                           p->room->code.c_str(), p->name.c_str()));
        }
    }

    for (const std::string& code : room_codes()) {
        Room* room = get_room(code);
        if (!room) continue;
        auto slots = room->reserved;
        for (const auto& [token, slot] : slots) {
            if (now < slot.expires) continue;
            room->erase_reserved(token);
            if (room->sim->find_snake(slot.snake_id)) room->sim->remove_snake(slot.snake_id);
            _log(strprintf("[room %s] reserved slot of '%s' expired", room->code.c_str(),
                           slot.name.c_str()));
            if (!slot.player_id.empty() && !_player_in_room(*room, slot.player_id))
                _report(*room, "leave", {slot.player_id});
        }
        if (room->empty_since >= 0 && now - room->empty_since > EMPTY_ROOM_TTL &&
            room->reserved.empty()) {
            _report(*room, "leave", room->stats.ids());
            const int empty_for = whole(now - room->empty_since);
            const int lived = whole(now - room->created_at);
            _remove_room(code);
            _log(strprintf("[room %s] removed (empty for %ds, lived %ds)", code.c_str(), empty_for,
                           lived));
        }
    }

    if (!shutting_down && !shutdown_file.empty()) {
        if (file_exists(shutdown_file)) {
            remove_file(shutdown_file);
            begin_shutdown();
        }
    }
    if (shutting_down && now >= _shutdown_at &&
        (_http_pending() == 0 || now >= _shutdown_at + SHUTDOWN_HTTP_WAIT)) {
        _finish_shutdown();
        return;
    }
    for (const std::string& code : room_codes()) {
        Room* room = get_room(code);
        if (!room || now < room->next_report) continue;
        room->next_report = now + report_interval;
        if (!room->stats.empty()) _report(*room, "periodic", {});
    }
    if (now >= _next_stats) _stats_lines(now);
}

Room* RoomServer::_create_room(int mode, const std::string& code) {
    const double now = _now();
    auto room = std::make_unique<Room>();
    room->code = (!code.empty() && !get_room(code)) ? code : _new_code();
    room->session = room->code + "-" + std::to_string(clock->unix_seconds());
    room->next_report = now + report_interval;
    room->mode = mode;
    room->encoder =
        std::make_unique<RoomEncoder>(room->code, mode, [this](const std::string& l) { _log(l); });
    room->created_at = now;
    const uint32_t seed = _rng.next_u32() | 1u;  // never 0: 0 would let the simulation seed itself
    const Mode m = static_cast<Mode>(mode);
    room->sim =
        make_sim ? make_sim(m, seed, force_stub_sim) : SimFactory::create(m, seed, force_stub_sim);
    if (!room->sim) return nullptr;
    room->init_stats();
    if (room->sim->has_warm_start()) room->sim->warm_start();
    room->sim->drain_events(_events_tmp);  // the welcome tells a client the initial world
    _events_tmp.clear();
    room->encoder->start(*room->sim, room->tick);
    Room* out = room.get();
    _room_index[out->code] = out;
    _rooms.push_back(std::move(room));
    return out;
}

bool RoomServer::_room_limit_reached() {
    const bool full = static_cast<int>(_rooms.size()) >= MAX_ROOMS;
    if (full && !_room_limit_logged)
        _log(strprintf("room limit of %d reached: new rooms refused", MAX_ROOMS));
    _room_limit_logged = full;
    return full;
}

std::string RoomServer::_new_code() {
    std::string code;
    do {
        code.clear();
        for (int i = 0; i < GameConfig::ROOM_CODE_LEN; ++i)
            code += CODE_LETTERS[_rng.next_u32() % CODE_LETTERS.size()];
    } while (get_room(code));
    return code;
}

void RoomServer::_remove_room(const std::string& code) {
    Room* room = get_room(code);
    if (!room) return;
    for (PeerInfo* p : room->peers)
        p->room = nullptr;
    for (PeerInfo* p : room->joining)
        p->room = nullptr;
    _room_index.erase(code);
    std::erase_if(_rooms, [room](const std::unique_ptr<Room>& r) { return r.get() == room; });
}

}  // namespace zibble::net
