// The room server's wire encoding: wire ids and their reuse, the event pass
// of a tick (simulation events, alive flips, vanished snakes, pickups and
// pellets), chunking, snake records and bodies, snapshots, the welcome with
// its pellet chunks, leaderboards, and kicks on failed sends.
#include <cmath>

#include "net/protocol/codecs.h"
#include "room_server_harness.h"

namespace zibble::test {
namespace {

using Protocol::Event;

// Decodes the chunks in order and joins their entries, checking on the way that each chunk has the
// expected tick and is not empty. It uses EXPECT because ASSERT returns without a value, which a
// function with a result does not allow.
std::vector<Event> entries_of(const std::vector<Protocol::Bytes>& chunks, uint32_t tick) {
    std::vector<Event> all;
    for (const auto& body : chunks) {
        Protocol::EventsMessage m;
        EXPECT_TRUE(Protocol::decode_events(body, m));
        EXPECT_EQ(m.tick, tick);
        EXPECT_FALSE(m.events.empty());
        all.insert(all.end(), m.events.begin(), m.events.end());
    }
    return all;
}

// Reduces entries to their kind numbers, for tests that care about order rather than content: 1
// pellet add, 2 pellet eat, 3 pellet remove, 4 spawn, 5 die, 6 snake remove.
std::vector<int> kinds_of(const std::vector<Event>& events) {
    std::vector<int> k;
    for (const Event& e : events)
        k.push_back(Protocol::event_kind(e));
    return k;
}

// A server end that forwards to another and can be told to refuse packets of one type.
class RefusingTransport final : public Protocol::PacketTransport {
  public:
    // The server connects to this object's signals and not to the inner ones, so each inner signal
    // is emitted again here. The lambdas hold a bare `this`, so the inner transport must not emit
    // once this object is gone.
    explicit RefusingTransport(std::shared_ptr<Protocol::PacketTransport> inner)
        : inner_(std::move(inner)) {
        inner_->peer_connected.connect([this](int id) { peer_connected.emit(id); });
        inner_->peer_disconnected.connect([this](int id) { peer_disconnected.emit(id); });
        inner_->packet_received.connect(
            [this](int id, Protocol::ByteSpan b) { packet_received.emit(id, b); });
    }
    Protocol::PeerRole role() const override { return inner_->role(); }
    Status status() const override { return inner_->status(); }
    void poll() override { inner_->poll(); }
    Protocol::SendError send_packet(int peer, Protocol::ByteSpan packet, int channel,
                                    bool reliable) override {
        // The first byte of a packet is its message type. A refused packet is not forwarded, so
        // the client never gets it and the server sees the same error as with a full buffer.
        if (!packet.empty() && packet[0] == refuse_type) return Protocol::SendError::BufferFull;
        return inner_->send_packet(peer, packet, channel, reliable);
    }
    std::size_t pending_bytes(int peer) const override { return inner_->pending_bytes(peer); }
    void disconnect_peer(int peer) override { inner_->disconnect_peer(peer); }
    void close() override { inner_->close(); }

    // A byte is never -1, so nothing is refused until a test sets a type.
    int refuse_type = -1;

  private:
    std::shared_ptr<Protocol::PacketTransport> inner_;
};

class RoomEncoding : public RoomServerHarness {
  protected:
    void SetUp() override {
        RoomServerHarness::SetUp();
        // The hook has to be in place before start(), which room_with() calls. The wrapper is kept
        // in `transport` so that a test can begin refusing packets in the middle of a run.
        hooks.make_transport = [this](const std::string&, int, std::string&) {
            transport = std::make_shared<RefusingTransport>(net.listen());
            return transport;
        };
    }

    // A room created by Alice with `bots` bots before her (simulation ids
    // 1..bots, Alice bots + 1).
    MemClient& room_with(int n_bots) {
        bots = n_bots;
        start();
        MemClient& a = creator("Alice");
        // r(), sim() and wid() find the room through this code, so they work only after
        // room_with().
        code = a.code();
        return a;
    }
    net::Room& r() { return room(code); }
    ScriptedSim& sim() { return sim_of(code); }
    int wid(int64_t sim_id) { return server().wire_id_for(code, sim_id); }
    // The chunks of one pass of the room's encoder, what it saw kept in `seen`.
    std::vector<Protocol::Bytes> encode_chunks(const std::vector<SimEvent>& events) {
        // Uses the room's own encoder without running a server frame: the tick stays put, and what
        // the encoder believes the clients know carries over from call to call. That is why a
        // following encode({}) shows whether any difference was left. Entries already pending are
        // dropped first, so the result holds this pass alone.
        net::RoomEncoder& enc = *r().encoder;
        enc.clear_pending_events();
        seen = enc.encode_events(sim(), r().tick, events);
        return enc.take_pending_events();
    }
    std::vector<Event> encode(const std::vector<SimEvent>& events) {
        return entries_of(encode_chunks(events), static_cast<uint32_t>(r().tick));
    }
    // Every S_EVENTS entry a client gets from now on.
    std::vector<Event>& collect_events(MemClient& c) {
        // The handler and `collected` share the log, so the returned reference stays valid for the
        // whole test, even if the link drops its handlers.
        auto log = std::make_shared<std::vector<Event>>();
        c.link->packet_received.connect([log](int, Protocol::ByteSpan b) {
            auto head = Protocol::read_server_header(b);
            if (!head || head->type != Protocol::S_EVENTS) return;
            Protocol::EventsMessage m;
            if (Protocol::decode_events(head->body, m))
                log->insert(log->end(), m.events.begin(), m.events.end());
        });
        collected.push_back(log);
        return *log;
    }
    // Lets a test change the server's own record of a peer. The peer must exist, as the pointer is
    // not checked.
    net::PeerInfo& mutable_peer(const std::string& name) {
        return *const_cast<net::PeerInfo*>(peer_named(name));
    }

    void check_leaderboards(bool rank_of);
    void check_failed_send_kicks(uint8_t type);

    std::shared_ptr<RefusingTransport> transport;
    std::string code;
    // Outcome of the latest encode pass; each new pass replaces it.
    net::TickOutcome seen;
    std::vector<std::shared_ptr<std::vector<Event>>> collected;
};

TEST(RoomWireIds, FreedIdsWaitEighteenHundredTicksThenComeFirst) {
    // An id freed at tick 100 may be used again from tick 1900. With a wait of 1800 the new snake
    // gets 7; at 1899 it gets the next unused number, 501.
    for (int wait : {1800, 1799}) {
        net::WireIds ids;
        for (int64_t id = 1; id <= 500; ++id)
            ASSERT_EQ(ids.assign(1000 + id, 0), id);
        ids.release(1007, 100);
        // A release cuts both directions at once, though the number itself is still waiting.
        EXPECT_EQ(ids.lookup(1007), -1);
        EXPECT_EQ(ids.sim_id(7), -1);
        // More snakes than the look-up cache has slots, and after a move.
        net::WireIds moved = std::move(ids);
        for (int64_t id = 1; id <= 500; ++id)
            ASSERT_EQ(moved.lookup(1000 + id), id == 7 ? -1 : id) << id;
        ids = std::move(moved);
        EXPECT_EQ(ids.assign(5000, 100 + wait), wait == 1800 ? 7 : 501) << "wait " << wait;
        // Assigning to a snake that already has an id returns that id and uses up no other.
        EXPECT_EQ(ids.assign(5000, 100 + wait), ids.lookup(5000));  // kept
        EXPECT_EQ(ids.sim_id(ids.lookup(5000)), 5000);
    }

    // Once every id was used, the oldest freed one is taken at once; with none
    // free there is no id at all, noticed once.
    net::WireIds ids;
    // Numbering continues at 32001, past the last id, and only id 12 is free, due at tick 1800. It
    // is handed out at tick 0 all the same, because no unused number is left.
    ids.skip_to(32001, {{12, 1800}});
    EXPECT_FALSE(ids.take_exhausted_notice());
    EXPECT_EQ(ids.assign(1, 0), 12);
    EXPECT_EQ(ids.assign(2, 0), -1);
    // Reading the notice clears it, and the next failed assign does not raise it again, so a
    // caller that logs it does so once.
    EXPECT_TRUE(ids.take_exhausted_notice());
    EXPECT_EQ(ids.assign(3, 0), -1);
    EXPECT_FALSE(ids.take_exhausted_notice());
    EXPECT_EQ(ids.assign(-5, 0), -1);
}

TEST_F(RoomEncoding, SimulationEventsBecomeEntriesWithWireIds) {
    room_with(2);
    const int w1 = wid(1), w2 = wid(2);
    // An unknown snake gives -1, so this makes sure the room has handed out its ids before the
    // expected entries are built from them.
    ASSERT_GT(w1, 0);
    ASSERT_GT(w2, 0);
    const Color col{1.0f, 0.0f, 0.5f, 1.0f};
    // Of these 18 events 12 become entries. An event whose main snake is unknown is dropped, while
    // an eater or a nemesis given as -1 is a valid "nobody" and is kept.
    const std::vector<SimEvent> events = {
        SimEvent::make_pellet_add(100, Vec2(10.5f, -3.0f), 2.0, col),
        SimEvent::make_pellet_eat(100, 1),
        SimEvent::make_pellet_eat(101, -1),
        SimEvent::make_revenge(1, 2),
        SimEvent::make_revenge(1, 999),  // unknown target: left out
        SimEvent::make_nemesis(2, 1),
        SimEvent::make_nemesis(2, -1),
        SimEvent::make_nemesis(999, 1),  // unknown victim: left out
        SimEvent::make_pickup_add(7, Vec2(4.0f, 5.0f), PowerUp::MAGNET),
        SimEvent::make_pickup_take(7, 2),
        SimEvent::make_power_start(1, PowerUp::SPEED, 12.0),
        SimEvent::make_power_start(999, PowerUp::SPEED, 12.0),  // left out
        SimEvent::make_power_end(1, PowerUp::SPEED),
        SimEvent::make_punch(1, 2, 3.5, Vec2(1.0f, 2.0f), 300),
        SimEvent::make_punch(999, 2, 3.5, Vec2(1.0f, 2.0f), 3),  // left out
        SimEvent::make_nuke(1, {2, 999}),
        SimEvent::make_nuke(999, {1}),   // left out
        SimEvent::make_snake_remove(2),  // reported by the vanished-snakes step only
    };
    // Colour parts go out as bytes: 0.5 * 255 = 127.5 is rounded to 128.
    Protocol::WirePellet pellet{100, Vec2(10.5f, -3.0f), 2.0, 255, 0, 128};
    // The punch's 300 is capped at 255, and the nuke keeps its known victim and loses only the
    // unknown one.
    const std::vector<Event> expected = {
        Protocol::EvPelletAdd{pellet},
        Protocol::EvPelletEat{100, w1},
        Protocol::EvPelletEat{101, -1},
        Protocol::EvRevenge{w1, w2},
        Protocol::EvNemesis{w2, w1},
        Protocol::EvNemesis{w2, -1},
        Protocol::EvPickupAdd{{7, Vec2(4.0f, 5.0f), PowerUp::MAGNET}},
        Protocol::EvPickupTake{7, w2},
        Protocol::EvPowerStart{w1, PowerUp::SPEED, 12.0},
        Protocol::EvPowerEnd{w1, PowerUp::SPEED},
        Protocol::EvPunch{w1, w2, 3.5, Vec2(1.0f, 2.0f), 255},
        Protocol::EvNuke{w1, {w2}},
    };
    EXPECT_EQ(encode(events), expected);
    // Once eaten or taken they are no longer counted as known to the clients; otherwise the
    // comparison with the simulation would send a remove entry for each as well.
    EXPECT_FALSE(r().encoder->told_pellet(100));
    EXPECT_FALSE(r().encoder->told_pickup(7));
}

TEST_F(RoomEncoding, DieEntriesCarryTheKillersCurrentKillsAndItsEmote) {
    room_with(3);
    const int64_t alice = peer_named("Alice")->snake_id;
    ScriptedSnake& killer = *sim().get(1);
    // More than 16 bits can hold, so the entries must show 65535 instead of a wrapped number.
    killer.kills = 70000;
    killer.emote = 4;
    killer.quip = 5;
    // The simulation has to agree with the die events. A snake reported dead but still alive there
    // would be announced as spawned in the same pass.
    for (int64_t id : {2, 3})
        sim().get(id)->alive = false;
    sim().get(alice)->alive = false;

    // This event states its own emote and quip, 9 and 8, which win over the killer's current 4 and
    // 5.
    SimEvent stated =
        SimEvent::make_snake_die(2, 1, DeathCause::HEAD_ON, Vec2(10.0f, -5.0f), 42.0, 9, 8);
    SimEvent unstated = SimEvent::make_snake_die(3, 1, DeathCause::BODY, Vec2(0, 0), 1.0, -1, -1);
    // Without a stated emote the encoder takes the killer's current one, so the entry carries 4
    // and 5.
    unstated.has_killer_emote = false;
    // The killer has no wire id and no snake to ask: the entry gets killer -1, 0 kills and no
    // emote.
    SimEvent gone_killer =
        SimEvent::make_snake_die(alice, 999, DeathCause::NUKE, Vec2(0, 0), 1.0, -1, -1);
    gone_killer.has_killer_emote = false;

    const auto chunks = encode_chunks({stated, unstated, gone_killer});
    const auto got = entries_of(chunks, static_cast<uint32_t>(r().tick));
    const std::vector<Event> expected = {
        Protocol::EvSnakeDie{wid(2), wid(1), DeathCause::HEAD_ON, Vec2(10.0f, -5.0f), 42.0, 65535,
                             9, 8},
        Protocol::EvSnakeDie{wid(3), wid(1), DeathCause::BODY, Vec2(0, 0), 1.0, 65535, 4, 5},
        Protocol::EvSnakeDie{wid(alice), -1, DeathCause::NUKE, Vec2(0, 0), 1.0, 0, -1, -1},
    };
    EXPECT_EQ(got, expected);

    // The first entry byte for byte, right after the chunk's tick and count.
    ASSERT_EQ(chunks.size(), 1u);
    // The chunk's head takes 6 bytes and one die entry 18, so this is exactly the first entry.
    const Protocol::Bytes first(chunks[0].begin() + 6, chunks[0].begin() + 6 + 18);
    // The ids in this small room fit in one byte; the expected entry has a zero after each for the
    // high byte.
    const auto w = static_cast<uint8_t>(wid(2));
    const auto k = static_cast<uint8_t>(wid(1));
    EXPECT_EQ(first, (Protocol::Bytes{5, w, 0, k, 0, 1, 20, 0, 0xF6, 0xFF, 0, 0, 0x28, 0x42, 0xFF,
                                      0xFF, 9, 8}));
    // The clients now know them dead: no alive flip follows.
    EXPECT_TRUE(encode({}).empty());
}

TEST_F(RoomEncoding, ADuplicateDieEntryIsLeftOutAndItsKillCountsOnce) {
    room_with(2);
    net::PeerInfo& alice = mutable_peer("Alice");
    alice.verified = true;
    alice.player_id = "p-alice";
    // Both bots are dead in the simulation too, so no spawn entry follows the die entries.
    sim().get(1)->alive = false;
    sim().get(2)->alive = false;
    const auto die = [&](int64_t id, DeathCause cause) {
        return SimEvent::make_snake_die(id, alice.snake_id, cause, Vec2(0, 0), 5.0, -1, -1);
    };
    const auto got = encode({die(1, DeathCause::BODY), die(1, DeathCause::BODY),
                             die(2, DeathCause::NUKE), die(2, DeathCause::BODY)});
    // Four events give two entries, the first one for each snake.
    EXPECT_EQ(kinds_of(got), (std::vector<int>{5, 5}));
    // The nuke kill and both duplicates count nothing.
    EXPECT_EQ(seen.kills, (std::vector<net::SeenKill>{{alice.snake_id, 1}}));
}

TEST_F(RoomEncoding, DieThenSpawnInOneTickAndRoundResetsWithSpawnsOnly) {
    room_with(2);
    // Died and spawned again within one step, in that order.
    const auto got =
        encode({SimEvent::make_snake_die(1, -1, DeathCause::BODY, Vec2(0, 0), 3, -1, -1),
                SimEvent::make_snake_spawn(1, "Bot0", 0, true, Vec2(0, 0), 0, 10, -1, -1)});
    // The entries keep the order of the events. Swapped, they would leave the clients with a dead
    // snake that the simulation has alive.
    EXPECT_EQ(kinds_of(got), (std::vector<int>{5, 4}));
    // A round reset that turns every snake dead and alive again, stated by
    // spawn events only: spawn entries and no die entries.
    std::vector<SimEvent> spawns;
    // Covers both bots and Alice, hence three entries below. All of them are already known to be
    // alive, and a stated spawn is sent nevertheless.
    for (std::size_t i = 0; i < sim().snake_count(); ++i) {
        const SnakeRecord& s = sim().snake_at(i);
        spawns.push_back(
            SimEvent::make_snake_spawn(s.id, s.name, s.skin, s.is_bot, s.head(), 0, 10, -1, -1));
    }
    spawns.push_back(spawns.front());  // a second spawn event is a duplicate
    EXPECT_EQ(kinds_of(encode(spawns)), (std::vector<int>{4, 4, 4}));
}

TEST_F(RoomEncoding, StateChangesWithoutEventsStillReachTheClients) {
    room_with(2);
    ScriptedSnake& bot = *sim().get(1);
    bot.path.head = Vec2(30.0f, 40.0f);
    bot.mass = 77.0;

    // Killed without a "snake_die" record: a die entry with no killer, cause BODY.
    bot.alive = false;
    // With no event to read from, place and mass come from the snake as it is now.
    EXPECT_EQ(encode({}), (std::vector<Event>{Protocol::EvSnakeDie{
                              wid(1), -1, DeathCause::BODY, Vec2(30.0f, 40.0f), 77.0, 0, -1, -1}}));
    // The first pass recorded the death, so the same difference is not sent twice.
    EXPECT_TRUE(encode({}).empty());
    // Alive again without a "snake_spawn" record: a spawn entry with its record.
    bot.alive = true;
    // The flip back is found by the same comparison of alive flags.
    auto got = encode({});
    ASSERT_EQ(kinds_of(got), (std::vector<int>{4}));
    EXPECT_EQ(std::get<Protocol::EvSnakeSpawn>(got[0]).snake.wire_id, wid(1));
    EXPECT_TRUE(std::get<Protocol::EvSnakeSpawn>(got[0]).snake.alive);

    // A snake the clients never heard of.
    const int64_t late = sim().add_snake("Late", 2, true);
    got = encode({});
    ASSERT_EQ(kinds_of(got), (std::vector<int>{4}));
    EXPECT_EQ(std::get<Protocol::EvSnakeSpawn>(got[0]).snake.name, "Late");
    EXPECT_EQ(std::get<Protocol::EvSnakeSpawn>(got[0]).snake.wire_id, wid(late));

    // Removed: one remove entry, and its wire id waits 1800 ticks.
    const int w2 = wid(2);
    sim().remove_snake(2);
    EXPECT_EQ(encode({}), (std::vector<Event>{Protocol::EvSnakeRemove{w2}}));
    EXPECT_TRUE(encode({}).empty());
    EXPECT_EQ(wid(2), -1);
    const auto& freed = r().encoder->wire_ids().freed();
    ASSERT_FALSE(freed.empty());
    // A freed id is queued together with the first tick at which it may be used again.
    EXPECT_EQ(freed.back(), std::make_pair(w2, r().tick + 1800));
}

TEST_F(RoomEncoding, PickupsDiffEveryTickAndPelletsOnceASecond) {
    pellets = 3;
    room_with(0);
    ScriptedSim& s = sim();
    // A pellet added and eaten within one tick: add, then eat.
    EXPECT_EQ(kinds_of(encode({SimEvent::make_pellet_add(50, Vec2(0, 0), 1, Color{}),
                               SimEvent::make_pellet_eat(50, -1)})),
              (std::vector<int>{1, 2}));

    // Put straight into the simulation's list without an event, so only the comparison of pickups
    // can find it.
    s.pickups.push_back(Pickup{9, Vec2(6.0f, 8.0f), PowerUp::PUNCH});
    EXPECT_EQ(encode({}),
              (std::vector<Event>{Protocol::EvPickupAdd{{9, Vec2(6.0f, 8.0f), PowerUp::PUNCH}}}));
    s.pickups.clear();
    EXPECT_EQ(encode({}), (std::vector<Event>{Protocol::EvPickupRemove{9}}));

    // A pellet that vanished and one that appeared without events: only at a
    // tick that is a multiple of 60.
    const int64_t lost = s.pellet_list().front().id;
    s.pellet_list().erase(s.pellet_list().begin());
    PelletRecord fresh;
    fresh.id = 77;
    fresh.pos = Vec2(2.0f, 2.5f);
    fresh.value = 5.0;
    fresh.color = Color{0, 1, 0, 1};
    // Two copies of the new pellet; the second is renamed to 78 below, so two adds are due.
    s.pellet_list().push_back(fresh);
    s.pellet_list().push_back(fresh);
    s.pellet_list().back().id = 78;
    // 119 is no multiple of 60, so the pellet lists are not compared and the changes wait for the
    // next tick.
    r().tick = 119;
    EXPECT_TRUE(encode({}).empty());
    r().tick = 120;
    const auto got = encode({});
    // The remove comes before the adds. Pellet 50 from above gets no remove entry although the
    // simulation never held it, since its eat entry already made the encoder forget it.
    ASSERT_EQ(kinds_of(got), (std::vector<int>{3, 1, 1}));
    EXPECT_EQ(std::get<Protocol::EvPelletRemove>(got[0]).id, lost);
    EXPECT_EQ(std::get<Protocol::EvPelletAdd>(got[1]).pellet,
              (Protocol::WirePellet{77, Vec2(2.0f, 2.5f), 5.0, 0, 255, 0}));
    // The next comparison finds nothing, as the last one brought the known pellets up to date.
    r().tick = 180;
    EXPECT_TRUE(encode({}).empty());
}

TEST_F(RoomEncoding, EndedRoundsCarryTheFinalRankingAndScheduleAReport) {
    room_with(2);
    // Snake 999 has no wire id, so its row must disappear from the ranking that is sent while the
    // others keep their order.
    sim().final_ranking = {{2, "Bot1", 40.0, 1}, {999, "Gone", 30.0, 2}, {1, "Bot0", 0.0, 0}};
    auto got = encode({SimEvent::make_round(RoundState::PLAYING, 90.0, 0.0)});
    // The simulation already holds a ranking, but only an ended round carries it.
    EXPECT_EQ(got, (std::vector<Event>{Protocol::EvRound{RoundState::PLAYING, 90.0, 0.0, {}}}));
    EXPECT_EQ(seen.round_ends, 0);

    // The events state just the state and the times; the ranking is taken from the simulation, so
    // both entries have the same one.
    got = encode({SimEvent::make_round(RoundState::ENDED, 0.0, 8.0),
                  SimEvent::make_round(RoundState::ENDED, 0.0, 7.0)});
    const std::vector<LeaderboardEntry> ranking = {{wid(2), "Bot1", 40.0, 1},
                                                   {wid(1), "Bot0", 0.0, 0}};
    EXPECT_EQ(got, (std::vector<Event>{Protocol::EvRound{RoundState::ENDED, 0.0, 8.0, ranking},
                                       Protocol::EvRound{RoundState::ENDED, 0.0, 7.0, ranking}}));
    EXPECT_EQ(seen.round_ends, 2);  // a report for each
}

TEST_F(RoomEncoding, ChunksCloseAtTheirSizeWithTheSameTick) {
    room_with(0);
    std::vector<SimEvent> many;
    for (int i = 0; i < 2000; ++i)
        many.push_back(SimEvent::make_pellet_add(1000 + i, Vec2(0, 0), 1.0, Color{}));
    const auto chunks = encode_chunks(many);
    // 16 bytes an entry after the 6-byte tick and count: the 1024th entry reaches 16,384.
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].size(), 6u + 16 * 1024);
    // The second chunk holds the remaining 2000 - 1024 = 976 entries.
    EXPECT_EQ(chunks[1].size(), 6u + 16 * 976);
    const auto got = entries_of(chunks, static_cast<uint32_t>(r().tick));
    ASSERT_EQ(got.size(), 2000u);
    // Index 1024 is the first entry of the second chunk. Its id 1000 + 1024 = 2024 shows that
    // nothing was lost or repeated where the chunks meet.
    EXPECT_EQ(std::get<Protocol::EvPelletAdd>(got[1024]).pellet.id, 2024u);
    EXPECT_TRUE(encode_chunks({}).empty());  // no empty chunk
}

TEST_F(RoomEncoding, BodiesFollowTheTrailAndAreThinned) {
    room_with(0);
    // Without bots Alice is simulation id 1.
    ScriptedSnake& s = *sim().get(1);
    // Writes the snake's record and reads it back, so the tests see the body as a client would.
    const auto body_of = [&] {
        Protocol::ByteWriter w;
        EXPECT_TRUE(r().encoder->put_snake_record(w, s, r().tick));
        Protocol::ByteReader rd(w.span());
        Protocol::WireSnake rec;
        EXPECT_TRUE(Protocol::get_snake_record(rd, rec));
        return rec.body;
    };
    // Lays a straight trail with point k exactly k units from the head. A body point's x is then
    // its distance along the trail, and body[k] is (k, 0) as long as nothing is thinned.
    const auto lay_trail = [&](int n) {
        s.path.points.clear();
        for (int k = n; k >= 1; --k)  // oldest first, the newest 1 unit from the head
            s.path.points.push_back(Vec2(static_cast<float>(k), 0.0f));
        s.path.head = Vec2(0.0f, 0.0f);
    };
    // Cut a little beyond the body length; a point within half a unit of the head is skipped.
    s.mass = 10.0;
    lay_trail(1000);
    s.path.points.push_back(Vec2(0.3f, 0.0f));
    // The trail length that is sent: the body itself plus a margin of 112 units and two segment
    // spacings.
    const double max = GameConfig::length_for_mass(10.0) + 112.0 +
                       2.0 * GameConfig::segment_spacing(GameConfig::radius_for_mass(10.0));
    auto body = body_of();
    // The head, then the points at 1 to floor(max), then the first one beyond the cut. With a max
    // of 150.4, for example, that would be 1 + 150 + 1 = 152 points.
    ASSERT_EQ(body.size(), 1u + static_cast<std::size_t>(std::floor(max)) + 1);
    EXPECT_EQ(body[0], Vec2(0.0f, 0.0f));
    EXPECT_EQ(body[1], Vec2(1.0f, 0.0f));

    // Long lists: 1500 points are sent as 751, 1200 whole.
    s.mass = 1000.0;
    // Head and trail make 1500 points. Every second one is kept, indices 0 to 1498, which is 750.
    // The tail at index 1499 would be missed by that, so it is added as the 751st; without it the
    // snake would look shorter.
    lay_trail(1499);
    body = body_of();
    ASSERT_EQ(body.size(), 751u);
    EXPECT_EQ(body[1], Vec2(2.0f, 0.0f));
    EXPECT_EQ(body.back(), Vec2(1499.0f, 0.0f));
    // 1199 trail points and the head make 1200, which is still sent without thinning.
    lay_trail(1199);
    EXPECT_EQ(body_of().size(), 1200u);

    // Dead: no body.
    s.alive = false;
    EXPECT_TRUE(body_of().empty());
}

TEST_F(RoomEncoding, SnapshotHeadListsSixteenHuntersAndTheOwnSnakesState) {
    MemClient& a = room_with(20);
    const int64_t alice = peer_named("Alice")->snake_id;
    // All twenty bots hunt Alice, more than the sixteen the head has room for.
    for (int64_t id = 1; id <= 20; ++id)
        sim().get(id)->nemesis_id = alice;
    sim().get(3)->alive = false;  // dead snakes hunt nobody
    ScriptedSnake& own = *sim().get(alice);
    own.mass = 6000.0;  // nuke ready
    own.nemesis_id = 5;
    run_active(0.1, {&a});
    // A reference into the client's latest snapshot, so the checks further down see new values
    // after each run.
    const auto& head = a.got.snapshot.head;
    std::vector<int> first16;
    // Bot 3 is skipped, which gives bots 1, 2 and 4 to 17; 18 to 20 fall beyond the limit.
    for (int64_t id = 1; static_cast<int>(first16.size()) < 16; ++id)
        if (id != 3) first16.push_back(wid(id));
    EXPECT_EQ(head.hunters, first16);
    EXPECT_EQ(head.your_id, wid(alice));
    EXPECT_EQ(head.nemesis, wid(5));
    EXPECT_EQ(head.local_flags, Protocol::LF_NUKE_READY);
    // Twenty bots and Alice: the dead bot is still listed.
    EXPECT_EQ(a.got.snapshot.snakes.size(), 21u);
    EXPECT_EQ(a.got.snapshot.snakes[2].flags, 0);  // dead: wire id and flags only

    own.alive = false;
    own.respawn_wait = 2.25;
    run_active(0.1, {&a});
    EXPECT_EQ(head.local_flags, 0);
    // The wait is sent in tenths of a second, with 2.25 rounded up to 2.3.
    EXPECT_NEAR(head.respawn_wait, 2.3, 1e-9);

    // Without a snake: your id -1, nemesis -1, no wait, flags or hunters.
    sim().remove_snake(alice);
    run_active(0.1, {&a});
    EXPECT_EQ(head.your_id, -1);
    EXPECT_EQ(head.nemesis, -1);
    EXPECT_EQ(head.respawn_wait, 0.0);
    EXPECT_EQ(head.local_flags, 0);
    EXPECT_TRUE(head.hunters.empty());
}

TEST_F(RoomEncoding, WelcomeHoldsTheRoomAndIsFollowedByItsPelletChunks) {
    // More than two chunks of 1500 can hold, so a third, partly filled one is needed.
    pellets = 4000;
    room_with(2);
    sim().pickups.push_back(Pickup{31, Vec2(-4.0f, 2.0f), PowerUp::SHIELD});
    // The room gets a dead snake, a pause and a ranking before Bob connects, so he can learn them
    // only from his welcome.
    sim().get(2)->alive = false;
    sim().round_state = RoundState::ENDED;
    sim().pause_left = 6.5;
    sim().final_ranking = {{1, "Bot0", 50.0, 0}, {404, "Gone", 1.0, 1}};
    run(0.1);

    auto& b = connect();
    std::vector<Protocol::Bytes> raw;
    // Snapshots are skipped because they may arrive between the other messages; without them the
    // welcome and its chunks stand next to each other in `raw`. The bytes are copied, as the span
    // only points at them.
    b->link->packet_received.connect([&](int, Protocol::ByteSpan p) {
        if (!p.empty() && p[0] != Protocol::S_SNAPSHOT) raw.emplace_back(p.begin(), p.end());
    });
    b->join(Protocol::ACTION_JOIN, code, "Bob");
    run_active(0.1, {&*clients.front(), &*b});
    ASSERT_EQ(b->got.welcomes, 1);
    const Protocol::Welcome& w = b->got.welcome;
    const int64_t bob = peer_named("Bob")->snake_id;
    EXPECT_EQ(w.version, Protocol::VERSION);
    EXPECT_EQ(w.your_id, wid(bob));
    EXPECT_EQ(w.token, peer_named("Bob")->token);
    EXPECT_EQ(w.code, code);
    EXPECT_EQ(w.round_state, RoundState::ENDED);
    EXPECT_DOUBLE_EQ(w.pause_left, 6.5);
    EXPECT_EQ(w.pellet_chunks, 3);
    // Two bots, Alice and Bob, who joined last and so comes last.
    ASSERT_EQ(w.snakes.size(), 4u);  // the simulation's order, dead ones included
    EXPECT_EQ(w.snakes[0].wire_id, wid(1));
    EXPECT_FALSE(w.snakes[1].alive);
    EXPECT_TRUE(w.snakes[1].body.empty());
    EXPECT_EQ(w.snakes[3].name, "Bob");
    EXPECT_EQ(w.pickups,
              (std::vector<Protocol::WirePickup>{{31, Vec2(-4.0f, 2.0f), PowerUp::SHIELD}}));
    // The row of snake 404, which has no wire id, is left out here just as in a round entry.
    EXPECT_EQ(w.final_ranking, (std::vector<LeaderboardEntry>{{wid(1), "Bot0", 50.0, 0}}));

    // Chunks of 1500, 1500 and 1000 with the sequence numbers after the welcome's.
    ASSERT_GE(raw.size(), 4u);
    auto welcome = Protocol::read_server_header(raw[0]);
    ASSERT_EQ(welcome->type, Protocol::S_WELCOME);
    const int sizes[] = {1500, 1500, 1000};
    for (int i = 0; i < 3; ++i) {
        auto head = Protocol::read_server_header(raw[1 + i]);
        ASSERT_EQ(head->type, Protocol::S_PELLETS);
        // The mask follows the 16-bit wrap: after a welcome numbered 65535 the first chunk has
        // number 0.
        EXPECT_EQ(head->seq, (welcome->seq + 1 + i) & 0xFFFF);
        std::vector<Protocol::WirePellet> got;
        ASSERT_TRUE(Protocol::decode_pellet_chunk(head->body, got));
        EXPECT_EQ(static_cast<int>(got.size()), sizes[i]);
    }
}

TEST_F(RoomEncoding, SnakesWithoutAWireIdAreLeftOutUntilOneFreesUp) {
    MemClient& a = room_with(2);
    // Stays connected for the whole test and is cleared before the removal, so that only that step
    // is looked at.
    std::vector<Event>& events = collect_events(a);
    run_active(0.1, {&a});
    r().encoder->wire_ids().skip_to(32001);  // every id used once, none free
    const int64_t late = sim().add_snake("Late", 1, true);
    run_active(0.5, {&a});
    EXPECT_EQ(wid(late), -1);
    EXPECT_EQ(a.got.snapshot.snakes.size(), 3u);
    // The count must match the records really written, otherwise the client could not read the
    // rest of the message.
    EXPECT_EQ(a.got.snapshot.snake_count, 3);
    EXPECT_EQ(a.got.malformed, 0);
    // Half a second of ticks without a free id still gives a single log line.
    EXPECT_EQ(count_logged("wire ids are in use"), 1);

    // A welcome leaves it out as well.
    a.simple(Protocol::C_RESYNC);
    // A resync request is answered with a second welcome, after the one from creating the room.
    run_active(0.1, {&a});
    EXPECT_EQ(a.got.welcomes, 2);
    EXPECT_EQ(a.got.welcome.snakes.size(), 3u);

    // Bot 1 leaves: its id goes at once to the waiting snake.
    const int w1 = wid(1);
    events.clear();
    sim().remove_snake(1);
    run_active(0.1, {&a});
    // The 1800 ticks of waiting are skipped because no unused id is left.
    EXPECT_EQ(wid(late), w1);
    // The remove has to come before the spawn: both use the same wire id, and in the other order
    // the client would remove the new snake.
    ASSERT_EQ(kinds_of(events), (std::vector<int>{6, 4}));
    EXPECT_EQ(std::get<Protocol::EvSnakeSpawn>(events[1]).snake.name, "Late");
    EXPECT_EQ(a.got.snapshot.snakes.size(), 3u);
    EXPECT_EQ(count_logged("wire ids are in use"), 1);
}

// Runs one scenario with and without the simulation's own rank function; the ranks sent must be
// the same either way.
void RoomEncoding::check_leaderboards(bool rank_of) {
    MemClient& a = room_with(3);
    sim().offers_rank_of = rank_of;
    const int64_t alice = peer_named("Alice")->snake_id;
    // Alice's 40 lies between 50 and 30, so she is second. Bot 3 is dead and does not count
    // towards the total of 3.
    sim().get(1)->mass = 50;
    sim().get(2)->mass = 30;
    sim().get(alice)->mass = 40;
    sim().get(3)->alive = false;
    // Each run here is long enough for a new leaderboard to arrive; `lb` refers to the client's
    // latest one.
    run_active(1.1, {&a});
    const Protocol::Leaderboard& lb = a.got.leaderboard;
    EXPECT_EQ(lb.your_rank, 2);
    EXPECT_EQ(lb.total, 3);
    ASSERT_EQ(lb.top.size(), 3u);
    EXPECT_EQ(lb.top[0].id, wid(1));
    EXPECT_EQ(lb.top[1].id, wid(alice));

    sim().get(alice)->alive = false;
    run_active(1.0, {&a});
    // Rank 0 stands for a player whose snake is dead.
    EXPECT_EQ(lb.your_rank, 0);
    for (int64_t id : {1, 2})
        sim().get(id)->alive = false;
    run_active(1.0, {&a});
    // With nobody alive an empty leaderboard is still sent, so the client does not keep showing
    // the old one.
    EXPECT_EQ(lb.total, 0);
    EXPECT_TRUE(lb.top.empty());
}

TEST_F(RoomEncoding, LeaderboardRanksFromThePositionInTheLeaderboard) {
    check_leaderboards(false);
}

TEST_F(RoomEncoding, LeaderboardRanksFromRankOf) {
    check_leaderboards(true);
}

TEST_F(RoomEncoding, IdleOrWaitingPlayersGetNoLeaderboardAndSequenceNumbersWrap) {
    MemClient& a = room_with(1);
    MemClient& b = joiner(code, "Bob");
    run_active(0.5, {&a, &b});
    net::PeerInfo& bob = mutable_peer("Bob");
    const int before = b.got.leaderboards;
    // First only `idle` is set, then only `needs_welcome`, so each has to hold the leaderboard
    // back by itself.
    for (int i = 0; i < 2; ++i) {
        bob.idle = i == 0;
        bob.needs_welcome = i == 1;
        server().sender().send_leaderboards(r());
        // Delivers what was sent without letting time pass, so no regular leaderboard changes the
        // count.
        frame(0);
        EXPECT_EQ(b.got.leaderboards, before);
    }
    bob.needs_welcome = false;
    // The first message gets 65535 and the second 0, which leaves 1 as the next number.
    bob.rseq = 65535;
    server().sender().send_leaderboards(r());
    server().sender().send_leaderboards(r());
    EXPECT_EQ(bob.rseq, 1);
    frame(0);
    EXPECT_EQ(b.got.leaderboards, before + 2);
    EXPECT_EQ(b.got.expected_seq, 1);  // the numbers 65535 and 0 arrived in turn
    EXPECT_EQ(b.got.seq_gaps, 1);      // ... after the jump made here
}

void RoomEncoding::check_failed_send_kicks(uint8_t type) {
    MemClient& a = room_with(0);
    // Kept now because the peer can no longer be found by name after the kick.
    const int id = peer_named("Alice")->id;
    run_active(0.1, {&a});
    const int64_t bytes = server().sender().bytes_out();
    // Set only after the player is in, so that joining and the first messages work normally.
    transport->refuse_type = type;
    // Snake 1 is Alice's and has a wire id, so the entry is not left out and an events message is
    // due.
    sim().queue_event(SimEvent::make_power_end(1, PowerUp::SPEED));  // something to send
    run_active(0.05, {&a});
    EXPECT_GT(server().sender().bytes_out(), bytes);  // refused bytes count too
    EXPECT_EQ(
        count_logged(strprintf("peer %d cannot keep up (outbound buffer full), disconnecting", id)),
        1);
    // Gives the server time to carry out the disconnect, after which both sides must know of it.
    run_active(0.3, {&a});
    EXPECT_EQ(server().peer(id), nullptr);
    EXPECT_TRUE(a.closed);
}

TEST_F(RoomEncoding, AFailedSnapshotSendKicks) {
    check_failed_send_kicks(Protocol::S_SNAPSHOT);
}

TEST_F(RoomEncoding, AFailedReliableSendKicks) {
    check_failed_send_kicks(Protocol::S_EVENTS);
}

}  // namespace
}  // namespace zibble::test
