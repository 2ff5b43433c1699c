#pragma once

// What a test client read from the room server, message by message.

#include <optional>
#include <string>
#include <vector>

#include "net/protocol/events.h"
#include "net/protocol/server_messages.h"

namespace zibble::test {

struct ServerMessages {
    std::vector<uint8_t> types;  // every message, in order
    int welcomes = 0;
    Protocol::Welcome welcome;  // the last one
    int pellet_chunks = 0;
    int pellets = 0;
    int snapshots = 0;
    Protocol::Snapshot snapshot;           // the last one
    std::vector<uint32_t> snapshot_ticks;  // of every snapshot, in order
    int events = 0;
    int leaderboards = 0;
    Protocol::Leaderboard leaderboard;
    std::vector<int> errors;
    std::vector<std::string> error_texts;
    int restarts = 0;
    int seq_gaps = 0;   // sequenced messages whose number was not the expected one
    int malformed = 0;  // messages that did not decode
    int expected_seq = -1;

    void take(Protocol::ByteSpan packet) {
        auto head = Protocol::read_server_header(packet);
        if (!head) {
            ++malformed;
            return;
        }
        types.push_back(head->type);
        if (head->sequenced) {
            if (head->type == Protocol::S_WELCOME) {
                expected_seq = (head->seq + 1) & 0xFFFF;
            } else if (expected_seq >= 0) {
                if (head->seq != expected_seq) ++seq_gaps;
                expected_seq = (head->seq + 1) & 0xFFFF;
            }
        }
        switch (head->type) {
            case Protocol::S_WELCOME:
                ++welcomes;
                if (!Protocol::decode_welcome(head->body, welcome)) ++malformed;
                break;
            case Protocol::S_PELLETS: {
                ++pellet_chunks;
                std::vector<Protocol::WirePellet> got;
                if (!Protocol::decode_pellet_chunk(head->body, got)) ++malformed;
                pellets += static_cast<int>(got.size());
                break;
            }
            case Protocol::S_SNAPSHOT:
                ++snapshots;
                if (Protocol::decode_snapshot(head->body, snapshot) !=
                    Protocol::SnapshotRead::Complete)
                    ++malformed;
                snapshot_ticks.push_back(snapshot.head.tick);
                break;
            case Protocol::S_EVENTS: {
                ++events;
                Protocol::EventsMessage m;
                if (!Protocol::decode_events(head->body, m)) ++malformed;
                break;
            }
            case Protocol::S_LEADERBOARD:
                ++leaderboards;
                if (!Protocol::decode_leaderboard(head->body, leaderboard)) ++malformed;
                break;
            case Protocol::S_ERROR: {
                Protocol::ErrorMessage e;
                if (!Protocol::decode_error(head->body, e)) ++malformed;
                errors.push_back(e.code);
                error_texts.push_back(e.message);
                break;
            }
            case Protocol::S_SERVER_RESTART:
                ++restarts;
                break;
            default:
                ++malformed;
                break;
        }
    }

    int last_error() const { return errors.empty() ? 0 : errors.back(); }
};

}  // namespace zibble::test
