/*
 * Checks how Signal calls its listeners, above all when a listener changes the signal while it is
 * being emitted. Listeners may disconnect themselves or others, add new ones, emit again or
 * destroy the object that owns the signal.
 */
#include "core/signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zibble {
namespace {

TEST(Signal, CallsListenersInConnectionOrder) {
    Signal<int, const std::string&> sig;
    std::vector<std::string> log;
    sig.connect([&](int v, const std::string& s) { log.push_back("a" + std::to_string(v) + s); });
    auto b = sig.connect(
        [&](int v, const std::string& s) { log.push_back("b" + std::to_string(v) + s); });
    sig.connect([&](int v, const std::string& s) { log.push_back("c" + std::to_string(v) + s); });
    sig.emit(1, "x");
    EXPECT_TRUE(sig.disconnect(b));
    // An id works once; disconnecting it again reports false and does nothing.
    EXPECT_FALSE(sig.disconnect(b));
    sig.emit(2, "y");
    EXPECT_EQ(log, (std::vector<std::string>{"a1x", "b1x", "c1x", "a2y", "c2y"}));
    EXPECT_EQ(sig.connection_count(), 2u);
}

TEST(Signal, ListenersMayDisconnectDuringEmission) {
    Signal<> sig;
    std::vector<int> log;
    // Declared before the listeners because the first one captures both by reference. The real ids
    // are filled in by the time emit runs.
    Signal<>::Id self = 0, later = 0;
    self = sig.connect([&] {
        log.push_back(1);
        sig.disconnect(self);   // itself
        sig.disconnect(later);  // one not yet called
    });
    later = sig.connect([&] { log.push_back(2); });
    sig.connect([&] {
        log.push_back(3);
        // Every emission adds another such listener, but the one added during the second emission
        // stays silent until a third, so the log holds a single 4.
        sig.connect([&] { log.push_back(4); });  // first called next time
    });
    sig.emit();
    EXPECT_EQ(log, (std::vector<int>{1, 3}));
    log.clear();
    sig.emit();
    EXPECT_EQ(log, (std::vector<int>{3, 4}));
}

TEST(Signal, DisconnectAllOrOwnerDestructionStopsTheEmission) {
    Signal<> sig;
    int calls = 0;
    sig.connect([&] {
        ++calls;
        sig.disconnect_all();
    });
    sig.connect([&] { ++calls; });
    sig.emit();
    // The second listener was already connected when the emission began, yet it is not called.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sig.connection_count(), 0u);

    struct Owner {
        Signal<> changed;
    };
    auto owner = std::make_unique<Owner>();
    int after = 0;
    // This destroys the signal from inside its own emit, which must therefore not touch the
    // signal's members once the listener returns.
    owner->changed.connect([&] { owner.reset(); });
    owner->changed.connect([&] { ++after; });
    owner->changed.emit();
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(after, 0);
}

TEST(Signal, NestedEmissionSeesTheSameListeners) {
    Signal<int> sig;
    std::vector<int> log;
    sig.connect([&](int depth) {
        log.push_back(depth);
        // The listener calls itself through the signal until depth 2, so the emission from 0 logs
        // three entries.
        if (depth < 2) sig.emit(depth + 1);
    });
    sig.emit(0);
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2}));
}

}  // namespace
}  // namespace zibble
