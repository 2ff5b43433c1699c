/*
 * Finds rooms on the local network by sending probes and turning the replies into a published
 * list. Each process() call advances the clock, sends a pass of probes when one is due, hands
 * waiting datagrams to handle_reply(), and drops rooms that went silent. Both of the last two
 * steps set changed_, which makes publish() run at the end of the same call. The socket exists
 * only between entering and leaving the tree; without it nothing is sent or received.
 */
#include "net/lan/lan_scan.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/game_config.h"
#include "net/lan/lan_host.h"
#include "net/protocol/codecs.h"
#include "net/protocol/constants.h"
#include "platform/sys/bridges.h"
#include "platform/sys/json.h"
#include "platform/udp/udp_socket.h"

namespace zibble {
namespace {

bool starts_with(std::string_view text, std::string_view prefix) {
    // substr() cuts the length to what is there, so a text shorter than the prefix compares
    // unequal.
    return text.substr(0, prefix.size()) == prefix;
}

bool wifi_like(std::string name) {
    // Lower-cases its own copy of the name; the unsigned char matters because std::tolower is
    // undefined for negative values other than EOF.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The guess only sets the order of addresses, but subnets_of() keeps the first three prefixes,
    // so on a device with many interfaces it also decides which networks are probed.
    for (std::string_view p : {"wlan", "en", "ap", "swlan", "wl", "bridge"})
        if (starts_with(name, p)) return true;
    return false;
}

void add_unique(std::vector<std::string>& list, const std::string& value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

// The largest player count or capacity a reply may give (listed clamped).
constexpr int64_t MAX_COUNT_FIELD = 65535;

// A reply's number field cut to a whole number (`fallback` when missing);
// none when it is no number or lies outside lo..hi.
std::optional<int64_t> whole_field(const Json& doc, std::string_view key, int64_t fallback,
                                   int64_t lo, int64_t hi) {
    const Json* v = json_member(doc, key);
    if (v && !v->is_number()) return std::nullopt;
    const std::optional<int64_t> n = v ? json_to_int(*v) : fallback;
    // The fallback passes through the range test too: a missing "port" gives 0, below its minimum
    // of 1, so such a reply is dropped.
    if (!n || *n < lo || *n > hi) return std::nullopt;
    return n;
}

// A reply's text field: `fallback` when missing, none when it is no text.
std::optional<std::string> text_field(const Json& doc, std::string_view key,
                                      std::string_view fallback) {
    const Json* v = json_member(doc, key);
    if (!v) return std::string(fallback);
    if (!v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

}  // namespace

LanScan::LanScan() : Node(std::string(NAME)), discovery_port(LanHost::DISCOVERY_PORT) {
    interfaces = [] { return udp::local_ipv4_addresses(); };
}

// Defined here, where UdpSocket is a complete type, because the unique_ptr needs that to delete
// it.
LanScan::~LanScan() = default;

bool LanScan::supported() {
    return !FeatureTags::of_this_build().has("web");
}

bool LanScan::is_private_v4(std::string_view address) {
    int parts[4];
    std::size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        // The fourth part runs to the end of the text. In "10.0.0.1.2" it is "1.2", from_chars
        // stops at the dot, and the address is refused.
        const std::size_t dot = i < 3 ? address.find('.', at) : address.size();
        if (dot == std::string_view::npos) return false;
        const std::string_view part = address.substr(at, dot - at);
        const auto r = std::from_chars(part.data(), part.data() + part.size(), parts[i]);
        if (part.empty() || r.ec != std::errc() || r.ptr != part.data() + part.size()) return false;
        at = dot + 1;
    }
    return parts[0] == 10 || (parts[0] == 192 && parts[1] == 168) ||
           (parts[0] == 172 && parts[1] >= 16 && parts[1] <= 31);
}

std::vector<std::string> LanScan::private_ipv4_order(
    const std::vector<udp::InterfaceAddress>& list) {
    std::vector<std::string> wifi;
    std::vector<std::string> other;
    for (const udp::InterfaceAddress& a : list) {
        if (!is_private_v4(a.address)) continue;
        add_unique(wifi_like(a.name) ? wifi : other, a.address);
    }
    wifi.insert(wifi.end(), other.begin(), other.end());
    return wifi;
}

std::vector<std::string> LanScan::local_ipv4() {
    return private_ipv4_order(udp::local_ipv4_addresses());
}

std::vector<std::string> LanScan::subnets_of(const std::vector<std::string>& addresses) {
    std::vector<std::string> out;
    for (const std::string& a : addresses) {
        if (out.size() >= MAX_SUBNETS) break;
        const std::size_t dot = a.rfind('.');
        if (dot == std::string::npos) continue;
        add_unique(out, a.substr(0, dot + 1));
    }
    return out;
}

int LanScan::local_port() const {
    return socket_ ? socket_->local_port() : 0;
}

void LanScan::on_enter_tree() {
    socket_ = std::make_unique<udp::UdpSocket>();
    // Port 0 lets the system pick a free port. Ports 49700 to 49719 are tried only when that
    // fails.
    if (!socket_->bind(0)) {
        for (int p = FALLBACK_PORT; p < FALLBACK_PORT + FALLBACK_PORTS; ++p) {
            if (socket_->bind(static_cast<uint16_t>(p))) break;
        }
    }
    // With both times at zero, the first process() call already sends a pass.
    clock_ = 0.0;
    next_pass_ = 0.0;
    first_pass_ = true;
    refresh_subnets();
}

void LanScan::on_exit_tree() {
    if (socket_) socket_->close();
    socket_.reset();
}

void LanScan::refresh_subnets() {
    // With no interfaces function set there are no subnets, and only extra_targets are probed.
    subnets = subnets_of(
        private_ipv4_order(interfaces ? interfaces() : std::vector<udp::InterfaceAddress>{}));
}

void LanScan::send_probes() {
    if (!socket_ || discovery_port <= 0 || discovery_port > 65535) return;
    const auto port = static_cast<uint16_t>(discovery_port);
    for (const std::string& target : extra_targets)
        socket_->send_to(target, port, LanHost::PROBE);
    for (const std::string& prefix : subnets) {
        // Leaves out .0 and .255, the network and broadcast addresses of a /24. Three prefixes
        // make 762 datagrams a pass.
        for (int host = 1; host <= 254; ++host)
            socket_->send_to(prefix + std::to_string(host), port, LanHost::PROBE);
    }
}

void LanScan::process(double delta) {
    // A NaN or infinite delta would spoil the clock for good and a negative one would turn it
    // back, so such frames add no time.
    if (std::isfinite(delta) && delta > 0.0) clock_ += delta;
    if (clock_ >= next_pass_) {
        // Counted from the current clock, not from the missed due time, so a long stall leads to
        // one pass, not a burst: due at 4.0 but reached at 10.0, the next is due at 11.0.
        next_pass_ = clock_ + PROBE_INTERVAL;
        // Tests the whole second, so a pass at 5.3 refreshes. Passes at 4.99 and 6.0 step over
        // second 5, and the refresh then waits for a later multiple.
        if (first_pass_ || static_cast<int64_t>(clock_) % SUBNET_REFRESH_SECONDS == 0)
            refresh_subnets();
        first_pass_ = false;
        send_probes();
    }
    if (socket_) {
        while (auto d = socket_->receive())
            handle_reply(d->data, d->address);
    }
    const std::size_t before = seen_.size();
    // Comes after the replies are read, so one that waited through a long frame renews its room
    // before its age is tested.
    std::erase_if(seen_, [this](const Seen& s) { return clock_ - s.t > ROOM_TTL; });
    if (seen_.size() != before) changed_ = true;
    if (changed_) publish();
}

bool LanScan::handle_reply(std::string_view datagram, const std::string& source) {
    const std::string_view reply = LanHost::REPLY;
    // A bare prefix with no body is refused as well, hence <= and not <.
    if (datagram.size() <= reply.size() || !starts_with(datagram, reply)) return false;
    const std::optional<Json> doc = parse_json(datagram.substr(reply.size()));
    if (!doc || !doc->is_object()) return false;

    // Every field comes from an unauthenticated datagram: a field of another
    // type, or a number out of its range, drops the whole reply.
    const std::optional<std::string> code = text_field(*doc, "code", "");
    const std::optional<int64_t> port = whole_field(*doc, "port", 0, 1, 65535);
    const std::optional<int64_t> mode = whole_field(*doc, "mode", 0, 0, 1);
    const std::optional<int64_t> players = whole_field(*doc, "players", 0, 0, MAX_COUNT_FIELD);
    const std::optional<int64_t> max = whole_field(*doc, "max", 12, 0, MAX_COUNT_FIELD);
    const std::optional<std::string> host = text_field(*doc, "host", "Player");
    const std::optional<int64_t> v = whole_field(*doc, "v", 0, 0, 65535);
    if (!code || !port || !mode || !players || !max || !host || !v) return false;
    LanRoomInfo room;
    room.code = Protocol::normalize_code(*code);
    if (room.code.size() != static_cast<std::size_t>(GameConfig::ROOM_CODE_LEN)) return false;
    room.port = static_cast<int>(*port);
    room.ip = source;
    room.mode = static_cast<Mode>(*mode);
    // Large counts are shown cut down and do not cost the room its place: 250 players are listed
    // as 99, and a capacity of 0 as 1.
    room.players = static_cast<int>(std::clamp<int64_t>(*players, 0, 99));
    room.max = static_cast<int>(std::clamp<int64_t>(*max, 1, 99));
    room.host = Protocol::clean_name(*host);
    room.v = static_cast<int>(*v);
    room.compatible = room.v >= Protocol::MIN_VERSION && room.v <= Protocol::VERSION;

    // The address comes from the datagram and the port from its body, so two rooms on one device
    // with different ports get separate entries.
    const std::string key = source + ":" + std::to_string(room.port);
    for (Seen& s : seen_) {
        if (s.key != key) continue;
        // Only these four fields count as a change. A new capacity or version is stored but
        // reaches listeners with the next publish, and a plain repeat just renews the time.
        const bool changed = s.room.code != room.code || s.room.players != room.players ||
                             s.room.host != room.host || s.room.mode != room.mode;
        s.room = room;
        s.t = clock_;
        changed_ = changed_ || changed;
        return changed;
    }
    seen_.push_back({key, room, clock_});
    changed_ = true;
    return true;
}

void LanScan::publish() {
    // Cleared before the signal goes out, so a change made by a listener through handle_reply() is
    // kept for the next frame.
    changed_ = false;
    std::vector<LanRoomInfo> list;
    for (const Seen& s : seen_) {
        // A host that answers from two addresses has two entries with the same code; the one seen
        // first is listed.
        const bool taken = std::any_of(list.begin(), list.end(),
                                       [&](const LanRoomInfo& r) { return r.code == s.room.code; });
        if (!taken) list.push_back(s.room);
    }
    // Stable, so rooms with equal host names stay in the order first seen and do not swap places
    // between publishes.
    std::stable_sort(list.begin(), list.end(),
                     [](const LanRoomInfo& a, const LanRoomInfo& b) { return a.host < b.host; });
    rooms = list;
    rooms_changed.emit(rooms);
}

}  // namespace zibble
