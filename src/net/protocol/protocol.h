#pragma once

// The room protocol, spoken by the room server and the online client over
// one WebSocket connection per player: version 4, little-endian, one message
// per binary frame, no padding between fields.
//
//   protocol_constants.h       ids, kinds, flags, limits, error codes, reasons
//   protocol_buffer.h          ByteWriter / bounds-checked ByteReader
//   protocol_quant.h           q_pos, q_angle, q_tenths, q_deci16, seq_diff
//   protocol_codecs.h          str, names, room codes, opt8, pos, body, ranking
//   protocol_client_messages.h C_JOIN, C_INPUT and the one-byte requests
//   protocol_records.h         pellet, pickup, powers, snake record, snapshot entry
//   protocol_server_messages.h framing, welcome, pellet chunks, snapshot, leaderboard, error
//   protocol_events.h          S_EVENTS entries, chunk writer and reader
//   protocol_text.h            reason and error texts
//   protocol_rates.h           snapshot and input rates
//   protocol_packets.h         packet layer and transport interface, send()
//   protocol_memory_transport.h  an in-memory transport for tests
//
// Readers never read past the end of their bytes, never allocate more than
// the bytes can justify and report failure instead of throwing. A float
// field that is not finite makes its message malformed. Writers never fail:
// values are clamped or cut to their fields, and every float written is finite.
//
// Sending, on the server: a sequenced message is frame_reliable(type, rseq,
// body) with the body from an encode_*_body() function or written into a
// ByteWriter after put_reliable_head(); events of one tick go through an
// EventChunkWriter, one S_EVENTS body per chunk; the snapshot's shared part is
// encoded once per tick (encode_snapshot_common) and prefixed per player by
// encode_snapshot(). Every packet leaves through send().
//
// Receiving, on the client: read_server_header() splits type, sequence number
// and body; the body goes to the matching decode_*() function, S_EVENTS
// bodies to an EventReader so that entries before a bad one still count.

#include "net/protocol/buffer.h"
#include "net/protocol/client_messages.h"
#include "net/protocol/codecs.h"
#include "net/protocol/constants.h"
#include "net/protocol/events.h"
#include "net/protocol/packets.h"
#include "net/protocol/quant.h"
#include "net/protocol/rates.h"
#include "net/protocol/records.h"
#include "net/protocol/server_messages.h"
#include "net/protocol/text.h"
#include "net/protocol/types.h"
