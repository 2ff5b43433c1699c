/*
 * Packs the client's join and input into bytes and unpacks them again. A builder and its reader
 * must go through the fields in the same order, because nothing on the wire names a field. The
 * join is a fixed head followed by parts that may be missing, while the input is accepted at one
 * exact size.
 */
#include "net/protocol/client_messages.h"

#include "net/protocol/codecs.h"
#include "net/protocol/quant.h"

namespace zibble::Protocol {

Bytes make_join(int action, std::string_view code, int mode, std::string_view name, int skin,
                int emote, int quip, uint32_t token, std::string_view player_id,
                std::string_view player_token, int version) {
    ByteWriter w;
    // The largest join: 10 bytes up to the end of the code, 49 for the name with its length byte,
    // 2 for emote and quip, 4 for the token, then 65 and 161 for the identity strings.
    w.reserve(MAX_JOIN_BYTES);
    w.put_u8(C_JOIN);
    w.put_u16(static_cast<uint16_t>(version));
    w.put_u8(static_cast<uint8_t>(action));
    w.put_u8(static_cast<uint8_t>(mode));
    // A C++ remainder keeps the sign, hence the added 256: skin -1 gives -1, then 255, and 255 is
    // sent.
    w.put_u8(static_cast<uint8_t>(((skin % 256) + 256) % 256));
    put_code(w, std::string_view(normalize_code(code)).substr(0, 4));
    put_str(w, clean_name(name), MAX_NAME_BYTES);
    put_opt_u8(w, emote);
    put_opt_u8(w, quip);
    w.put_u32(token);
    if (version >= 3) {
        put_str(w, player_id, MAX_PLAYER_ID_BYTES);
        put_str(w, player_token, MAX_PLAYER_TOKEN_BYTES);
    }
    return w.take();
}

JoinParse decode_join(ByteSpan packet, JoinRequest& out) {
    out = JoinRequest{};
    ByteReader r(packet);
    // Version takes 2 bytes, action, mode and skin 1 each and the code 4. With those 9 present the
    // head reads below cannot fail, so their results are not tested.
    if (!r.skip(1) || r.remaining() < 9) return JoinParse::ShortHead;
    uint16_t version = 0;
    uint8_t action = 0, mode = 0, skin = 0;
    r.get_u16(version);
    r.get_u8(action);
    r.get_u8(mode);
    r.get_u8(skin);
    read_code(r, out.code);
    out.version = version;
    out.action = action;
    out.mode = mode;
    out.skin = skin;
    if (!get_str(r, out.name)) return JoinParse::BadName;
    if (r.remaining() >= 2) {
        uint8_t e = 0, q = 0;
        r.get_u8(e);
        r.get_u8(q);
        out.emote = opt_u8(e);
        out.quip = opt_u8(q);
    }
    if (r.remaining() >= 4) r.get_u32(out.token);
    // Both strings land in locals first, so an id without a complete token leaves the identity
    // fields empty.
    std::string id, tok;
    if (get_str(r, id) && get_str(r, tok)) {
        out.has_identity = true;
        out.player_id = std::move(id);
        out.player_token = std::move(tok);
    }
    return JoinParse::Ok;
}

Bytes make_input(int64_t seq, double angle, bool boost, double render_delay_ms,
                 int64_t snapshot_tick) {
    ByteWriter w;
    w.reserve(INPUT_BYTES);
    w.put_u8(C_INPUT);
    w.put_u16(static_cast<uint16_t>(seq & 0xFFFF));
    w.put_i16(q_angle(angle));
    w.put_u8(boost ? 1 : 0);
    w.put_u16(static_cast<uint16_t>(detail::round_clamp(render_delay_ms, 0, 65535)));
    w.put_u16(static_cast<uint16_t>(snapshot_tick & 0xFFFF));
    return w.take();
}

std::optional<InputMessage> decode_input(ByteSpan packet) {
    // The size is tested first so that packet[0] exists; it also guarantees the five unchecked
    // reads below.
    if (packet.size() != INPUT_BYTES || packet[0] != C_INPUT) return std::nullopt;
    ByteReader r(packet.subspan(1));
    InputMessage m;
    uint8_t boost = 0;
    r.get_u16(m.seq);
    r.get_i16(m.angle_q);
    r.get_u8(boost);
    r.get_u16(m.render_delay_ms);
    r.get_u16(m.snapshot_ack);
    m.angle = dq_angle(m.angle_q);
    m.boost = boost != 0;
    return m;
}

}  // namespace zibble::Protocol
