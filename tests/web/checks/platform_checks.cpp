// A page that puts the web build's platform side through its paces in a real
// browser: the page bridge, HTTP on fetch, the WebSocket client against the
// real room server, files in the browser's storage, sound and the frame loop
// on the animation frames. tests/web/platform.test.mjs serves it with a few
// HTTP routes, starts the room server and reads the verdicts from the
// console: "CHECK <name>: ok" or "CHECK <name>: FAIL <why>", then
// "CHECKS DONE passed=<n> failed=<m>".
//
// Page query: server=<room server port>, closed=<a port where nothing
// listens>, phase=1 (first visit: writes a file with token=<text>) or
// phase=2 (after a reload: reads it back; the test reloads once the browser
// has stored the file); or phase=deploy with
// room=<the room server's wss:// address> (the page served by the deployment
// front: only the WebSocket and online checks, through it).
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/client/net_world_view.h"
#include "net/protocol/client_messages.h"
#include "net/protocol/constants.h"
#include "platform/app_services.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/http/http_client.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sys/bridges.h"
#include "platform/sys/clock.h"
#include "platform/sys/files.h"
#include "platform/ws/ws_client.h"

namespace zibble {
namespace {

// One query parameter of the page, read through the bridge.
std::string query_value(const std::string& name) {
    // The name is written as JSON text, which makes it a quoted script string whatever characters
    // it holds. A parameter missing from the query gives null, which || '' turns into empty text.
    const Json v = platform_services().web->eval(
        "new URLSearchParams(window.location.search).get(" + to_json_text(Json(name)) + ") || ''");
    // The bridge answers null for a script that throws, so a failed read also ends up as empty
    // text.
    return v.is_string() ? v.get<std::string>() : "";
}

// A check runs over frames: step() answers "" while pending, "ok" when it
// passed, anything else is why it failed. Each has a deadline.
struct Check {
    std::string name;
    // elapsed counts seconds since this check's turn began and already includes the current frame,
    // so the first call gets one frame's delta, not 0.
    std::function<std::string(double elapsed)> step;
    // Runs from the check's own turn, not from page load, so slow checks earlier in the queue take
    // nothing from it.
    double timeout = 5.0;
};

// Runs a queue of checks strictly one at a time. on_ready() fills the queue according to the
// page's phase; process() then steps the current check once a frame until it gives a verdict, and
// moves on.
class Checks final : public Node {
  public:
    // Keeps a reference, so the engine passed in must outlive this node.
    explicit Checks(AudioEngine& audio) : Node("Checks"), audio_(audio) {}

    void on_ready() override {
        base_ = eval_text("window.location.origin");
        // The deploy phase replaces this address below. The steps read server_ when they run, not
        // when they are queued, so the replacement reaches them.
        server_ = "ws://127.0.0.1:" + query_value("server") + "/ws";
        closed_ = "127.0.0.1:" + query_value("closed");
        phase_ = query_value("phase");
        // Phase 1, and a page opened without a phase, fall through to the full list.
        if (phase_ == "2") {
            add_persisted_read();
        } else if (phase_ == "deploy") {
            server_ = query_value("room");
            add_ws_room();
            add_online_match();
            add_ws_insecure_refused();
        } else {
            add_all();
        }
    }

    void process(double delta) override {
        // Polled before the step, so an answer delivered in this frame can be judged in the same
        // frame.
        http_.poll();
        if (current_ >= checks_.size()) return;
        // This reference into the vector holds because checks are added in on_ready() alone; a
        // step that called add() could move the elements and leave it dangling.
        Check& c = checks_[current_];
        elapsed_ += delta;
        std::string verdict = c.step(elapsed_);
        // The deadline is looked at after the step, so a verdict that arrives in the last frame
        // still counts. Running out of time is a failure like others, and the queue goes on.
        if (verdict.empty() && elapsed_ > c.timeout) verdict = "no answer in time";
        if (verdict.empty()) return;
        if (verdict == "ok") {
            ++passed_;
            std::printf("CHECK %s: ok\n", c.name.c_str());
        } else {
            ++failed_;
            std::printf("CHECK %s: FAIL %s\n", c.name.c_str(), verdict.c_str());
        }
        ++current_;
        // Gives the next check its full time: without the reset, one following a 4 second check
        // would have 1 of its 5 seconds left.
        elapsed_ = 0;
        // True in one frame only, as the early return above stops later ones, so the closing line
        // is printed once.
        if (current_ == checks_.size()) {
            std::printf("CHECKS DONE passed=%d failed=%d\n", passed_, failed_);
        }
        // The test waits for these lines on the console, so they are pushed out in the frame that
        // made them.
        std::fflush(stdout);
    }

  private:
    // Static, so that steps which capture nothing can call it too. Anything but text, including
    // the null of a failed script, becomes empty text.
    static std::string eval_text(const std::string& script) {
        const Json v = platform_services().web->eval(script);
        return v.is_string() ? v.get<std::string>() : "";
    }

    void add(std::string name, std::function<std::string(double)> step, double timeout = 5.0) {
        // Order of adding is order of running.
        checks_.push_back({std::move(name), std::move(step), timeout});
    }

    // Starts a transfer on the first step and answers its verdict once done.
    void add_http(std::string name, std::function<http::Request()> make,
                  std::function<std::string(const http::Response&)> judge, double timeout = 5.0) {
        // Shared between the step and the completion handler. The handler keeps its own reference,
        // so an answer that comes after the check has timed out still writes into live memory.
        auto done = std::make_shared<std::optional<http::Response>>();
        // Behind a pointer because a lambda that is not mutable cannot change a bool it captured
        // by value.
        auto started = std::make_shared<bool>(false);
        add(
            std::move(name),
            [this, make, judge, done, started](double) -> std::string {
                if (!*started) {
                    *started = true;
                    // make() runs here, on the check's turn, so side effects such as deleting an
                    // old download happen just before the transfer. An id of 0 means the request
                    // was not taken, and no answer would follow.
                    if (http_.start(make(), [done](const http::Response& r) { *done = r; }) == 0)
                        return "the request was refused";
                }
                // The first star follows the shared pointer, the second opens the optional. While
                // that is empty the check stays pending.
                return *done ? judge(**done) : "";
            },
            timeout);
    }

    // The order matters at the end: writing the user data comes last, because the test reloads the
    // page once the file is stored and would cut off checks still to run.
    void add_all() {
        add("page bridge answers values", [](double) -> std::string {
            WebPage& page = *platform_services().web;
            if (!page.available()) return "no page";
            if (page.eval("1 + 2") != Json(3)) return "1 + 2";
            if (page.eval("'zib' + 'ble'") != Json("zibble")) return "text";
            // Compares parsed values, so spacing and key order in the bridge's answer make no
            // difference.
            if (page.eval("({a: [1, true, null], b: 'x'})") !=
                Json::parse(R"({"a":[1,true,null],"b":"x"})"))
                return "object";
            // What JSON cannot express comes back as null, and so does a script that throws. A
            // caller cannot tell these from a script whose result was null.
            if (!page.eval("undefined").is_null()) return "undefined";
            if (!page.eval("(function () {})").is_null()) return "function";
            if (!page.eval("throw new Error('on purpose')").is_null()) return "a throwing script";
            // The property has to be absent at first, or the sum below could come from an earlier
            // value.
            if (page.eval("typeof window.__zibble_check") != Json("undefined")) return "fresh page";
            page.eval("window.__zibble_check = 41.5");
            // 41.5 was stored by a separate eval, so reaching 42 shows that page state lasts from
            // one call to the next.
            if (page.eval("window.__zibble_check + 0.5") != Json(42.0)) return "a property kept";
            return "ok";
        });
        add("feature tags", [](double) -> std::string {
            const FeatureTags& tags = *platform_services().features;
            if (!tags.has("web")) return "no web tag";
            if (tags.has("desktop") || tags.has("pc")) return "a desktop tag";
            return "ok";
        });
        add("no protected credential storage", [](double) -> std::string {
            // The check passes when there is no store: a web build must say so rather than claim
            // one.
            return platform_services().credentials->available() ? "a store claims to exist" : "ok";
        });
        add("clipboard keeps what was copied", [](double) -> std::string {
            Clipboard& c = *platform_services().clipboard;
            if (!c.set_text("room ABCD")) return "refused";
            // Read back in the same step, so a copy has to be readable at once, without waiting
            // for a later frame.
            return c.get_text() == "room ABCD" ? "ok" : "read back " + c.get_text();
        });
        add("links open in a new tab, only http and https", [this](double) -> std::string {
            LinkOpener& links = *platform_services().links;
            // A javascript: address would run as code in a page, so open() must answer false for
            // it, while the plain http address below must be accepted.
            if (links.open("javascript:alert(1)")) return "opened a script";
            return links.open(base_ + "/hello") ? "ok" : "an opened link answered false";
        });
        // Frames keep coming (the browser's animation frames pace them);
        // how fast depends on the machine.
        auto frames = std::make_shared<int>(0);
        // Each step is one frame: the counter goes from 1 on the first call to 10 on the tenth,
        // which passes.
        add(
            "frames run on animation frames",
            [frames](double) -> std::string { return ++*frames >= 10 ? "ok" : ""; }, 10.0);
        add("sound device",
            [this](double) -> std::string { return audio_.has_device() ? "ok" : "no device"; });

        add_http(
            "http get", [this] { return http::Request::get(base_ + "/hello"); },
            [](const http::Response& r) -> std::string {
                if (!r.ok()) return "status " + std::to_string(r.status) + " " + r.error;
                return r.body == "hello from the test server" ? "ok" : "body " + r.body;
            });
        // An error status is still an answer: completed() is true and no failure kind applies. The
        // failure checks further down cover transfers that bring no usable answer.
        add_http(
            "http 404 completes with its status",
            [this] { return http::Request::get(base_ + "/missing"); },
            [](const http::Response& r) -> std::string {
                return r.completed() && r.status == 404 ? "ok"
                                                        : "status " + std::to_string(r.status);
            });
        add_http(
            "http post with headers",
            [this] {
                // The echo route answers method, X-Zibble value, content type and body in one
                // line. Only X-Zibble is added here, so application/json has to come from
                // post_json().
                auto q = http::Request::post_json(base_ + "/echo", R"({"n":1})");
                q.headers.push_back({"X-Zibble", "yes"});
                return q;
            },
            [](const http::Response& r) -> std::string {
                return r.ok() && r.body == R"(POST yes application/json {"n":1})"
                           ? "ok"
                           : "echo " + r.body;
            });
        // The limit holds whether the answer announces its length or streams.
        for (const char* route : {"/big", "/big-chunked"}) {
            // The steps keep route as a bare pointer, which stays valid after the loop because it
            // points to a string literal.
            add_http(
                std::string("http answer past its limit: ") + route,
                [this, route] {
                    auto q = http::Request::get(base_ + route);
                    q.max_bytes = 1000;
                    return q;
                },
                [](const http::Response& r) -> std::string {
                    return r.failure == http::Failure::TooLarge ? "ok" : "not refused: " + r.error;
                });
        }
        add_http(
            "http time-out",
            [this] {
                auto q = http::Request::get(base_ + "/hang");
                // Far below the check's own 5 seconds, so the request's time-out is reported
                // before the check gives up.
                q.timeout_seconds = 0.5;
                return q;
            },
            [](const http::Response& r) -> std::string {
                return r.failure == http::Failure::Timeout ? "ok" : "not a time-out: " + r.error;
            });
        add_http(
            "http no connection", [this] { return http::Request::get("http://" + closed_ + "/"); },
            [](const http::Response& r) -> std::string {
                return r.failure == http::Failure::Connect ? "ok" : "failure " + r.error;
            });
        add_http(
            "http download to a file",
            [this] {
                auto q = http::Request::get(base_ + "/hello");
                q.download_path = user_data_path("download.txt");
                // Removes what an earlier visit may have left, so the text found later must come
                // from this transfer.
                remove_file(q.download_path);
                return q;
            },
            [](const http::Response& r) -> std::string {
                // With a download path set, the bytes go to the file and the body stays empty;
                // text in both places is a failure.
                if (!r.ok() || !r.body.empty()) return "answer " + r.error;
                const auto text = read_file(user_data_path("download.txt"));
                return text && *text == "hello from the test server" ? "ok" : "file content";
            });
        // A request to the same slow route, started with it and not
        // cancelled, tells when the cancelled one would have answered.
        auto cancelled = std::make_shared<bool>(false);
        auto witness = std::make_shared<int>(-1);  // polls since its answer
        add(
            "http cancel calls nothing",
            [this, cancelled, witness](double) -> std::string {
                // Zero means nothing has been started yet, so this block runs on the first step
                // alone.
                if (cancel_id_ == 0) {
                    cancel_id_ =
                        http_.start(http::Request::get(base_ + "/slow"),
                                    [cancelled](const http::Response&) { *cancelled = true; });
                    // Cancelled in the step that started it, before another poll can deliver an
                    // answer.
                    if (!http_.cancel(cancel_id_)) return "cancel refused";
                    if (http_.start(http::Request::get(base_ + "/slow"),
                                    [witness](const http::Response&) { *witness = 0; }) == 0)
                        return "the second request was refused";
                }
                if (*cancelled) return "the completion ran";
                if (*witness < 0) return "";
                // The witness is -1 while waiting and 0 once answered. The step of that same frame
                // makes it 1, and the check passes at 11, which leaves the cancelled request ten
                // more polls to show up in.
                return ++*witness > 10 ? "ok" : "";
            },
            5.0);

        add_ws_room();
        add_online_match();
        add_ws_refused();
        add_persisted_write();
    }

    void add_ws_room() {
        auto ws = std::make_shared<WsClient>();
        add(
            "websocket to the room server: join and welcome",
            [this, ws](double) -> std::string {
                // The client leaves Idle with the first connect, so later steps skip this. A false
                // result means the address was refused outright; a connection that fails later
                // arrives as a Disconnected event.
                if (ws->state() == WsClient::State::Idle && !ws->connect(server_, 5.0))
                    return "connect refused " + server_;
                ws->poll();
                WsEvent e;
                // Drains the queue, since one poll can bring several events.
                while (ws->next_event(e)) {
                    if (e.kind == WsEvent::Kind::Connected) {
                        // The join can go out only once the connection stands. Creating a room
                        // needs no room code, so that text is empty.
                        const auto join =
                            Protocol::make_join(Protocol::ACTION_CREATE, "", 0, "WebCheck", 3);
                        if (ws->send(join) != WsError::Ok) return "join not sent";
                    } else if (e.kind == WsEvent::Kind::Disconnected) {
                        // Any close before the welcome fails the check at once, with the client's
                        // reason, instead of waiting for the deadline.
                        return "closed: " + ws->error();
                    } else if (!e.data.empty() && e.data[0] == Protocol::S_WELCOME) {
                        ws->close();
                        return "ok";
                    }
                }
                return "";
            },
            8.0);
    }

    // The online world view over the page's WebSocket: a room made on the
    // real room server, joined, and played for two seconds with the snake
    // steering in a circle.
    void add_online_match() {
        auto view = std::make_shared<NetWorldView>();
        // Negative until the room is joined, then the seconds played.
        auto since_join = std::make_shared<double>(-1);
        auto last = std::make_shared<double>(0);
        add(
            "online match on the room server",
            [this, view, since_join, last](double elapsed) -> std::string {
                // A step is given total time, while update() wants the frame's share: 0.50
                // followed by 0.52 gives 0.02.
                const double delta = elapsed - *last;
                *last = elapsed;
                if (view->state() == NetWorldView::State::IDLE) {
                    view->connect_to(server_, "create", "", Mode::ENDLESS, "WebMatch", 5);
                }
                // Until the join is through, the view is only polled. Input and updates begin with
                // the step after it.
                if (*since_join < 0) {
                    view->poll();
                    // A reason appears when the connection or the join has failed, so the check
                    // can say why instead of running out of time.
                    if (!view->last_reason().empty()) return "not joined: " + view->last_reason();
                    if (view->is_joined()) *since_join = 0;
                    return "";
                }
                // The growing elapsed time serves as the heading, which turns the snake a little
                // further each frame.
                view->send_input(elapsed, false);
                view->update(delta);
                *since_join += delta;
                if (!view->last_reason().empty()) return "match ended: " + view->last_reason();
                // Two seconds of play give the server's state time to arrive before it is judged.
                if (*since_join < 2.0) return "";
                const auto me = view->get_snake(view->local_id);
                if (view->room_code.size() != 4) return "room code " + view->room_code;
                if (!me || !me->alive) return "no live snake of ours";
                // The room was just created for this player, so a second snake has to be a bot.
                if (view->get_snakes().size() < 2) return "no bots in the room";
                if (view->pellet_count <= 0) return "no pellets";
                // Leaves the room before the next check starts, as the view itself lives on in the
                // queue.
                view->close();
                return "ok";
            },
            10.0);
    }

    void add_ws_refused() {
        add("websocket refuses addresses the page cannot use", [this](double) -> std::string {
            // Each address breaks a rule of its own: a wrong scheme, a missing host, a fragment, a
            // port above 65535 or empty, an open bracket, a space, a user name, a port that is not
            // a number.
            for (const std::string url :
                 {"http://127.0.0.1/", "ws://", "ws://:80/", "ws://h/#part", "ws://h:99999/",
                  "ws://h:/", "ws://[::1/", "ws://h h/", "ws://a@h/", "wss://h:8x/"}) {
                if (WsClient().connect(url)) return "took " + url;
            }
            // The good address shows that connect() does not simply refuse everything.
            WsClient ok;
            if (!ok.connect(server_)) return "refused " + server_;
            ok.close();
            return "ok";
        });
        auto ws = std::make_shared<WsClient>();
        add(
            "websocket without a server reports the failure",
            [this, ws](double) -> std::string {
                // This address is well formed, so connect() has to accept it. The failure must
                // come later, as a Disconnected event with a reason in error().
                if (ws->state() == WsClient::State::Idle &&
                    !ws->connect("ws://" + closed_ + "/ws", 3.0))
                    return "connect refused";
                WsEvent e;
                ws->poll();
                while (ws->next_event(e)) {
                    if (e.kind == WsEvent::Kind::Disconnected)
                        return ws->error().empty() ? "no reason" : "ok";
                    if (e.kind == WsEvent::Kind::Connected) return "connected to nothing";
                }
                return "";
            },
            5.0);
    }

    // A page served over https may not open a plain ws:// connection: the
    // address is refused, and the page goes on.
    void add_ws_insecure_refused() {
        add("websocket refuses ws:// from an https page", [](double) -> std::string {
            // Uses the page's own host, so nothing but the scheme gives a reason to refuse.
            const std::string url = "ws://" + eval_text("window.location.host") + "/ws";
            return WsClient().connect(url) ? "took " + url : "ok";
        });
    }

    void add_persisted_write() {
        add("user data written", [](double) -> std::string {
            const std::string path = user_data_path("persisted.txt");
            // rfind with position 0 looks at the start alone, which makes this a prefix test.
            if (path.rfind("/userdata/", 0) != 0) return "user data in " + path;
            // The text comes from the query, so the second visit can be given the same token and
            // compare.
            return write_file_atomic(path, query_value("token")) ? "ok" : "write failed";
        });
    }

    void add_persisted_read() {
        add("user data survives a reload", [](double) -> std::string {
            const auto text = read_file(user_data_path("persisted.txt"));
            // A missing file is reported apart from one with the wrong content.
            if (!text) return "no file";
            return *text == query_value("token") ? "ok" : "read " + *text;
        });
    }

    AudioEngine& audio_;
    http::HttpClient http_;
    std::vector<Check> checks_;
    // Index of the running check; equal to the size of the queue once all are done.
    std::size_t current_ = 0;
    double elapsed_ = 0;
    int passed_ = 0;
    int failed_ = 0;
    // An origin has no slash at its end, so the routes added to it begin with one.
    std::string base_;
    std::string server_;
    std::string closed_;  // host:port where nothing listens
    std::string phase_;
    // Zero until the cancel check has started its request; start() gives 0 only for a refusal.
    http::RequestId cancel_id_ = 0;
};

}  // namespace
}  // namespace zibble

int main() {
    // Kept for the whole page: the frame loop never returns.
    static zibble::Engine engine(zibble::make_sdl_backend);
    std::string error;
    // Without a window no check can run, so the closing line is printed here with one failure, and
    // a test waiting for it gets its end.
    if (!engine.start(zibble::EngineOptions{}, &error)) {
        std::printf("CHECKS DONE passed=0 failed=1 (no window: %s)\n", error.c_str());
        return 1;
    }
    // Built after start(), because it takes the engine's window, and before the scene, whose
    // on_ready() already asks platform_services() for the page.
    static zibble::AppServices services(engine.window());
    // Static because the Checks node holds a reference to it for as long as the page runs.
    static zibble::AudioEngine audio;
    engine.tree().change_scene_to(std::make_unique<zibble::Checks>(audio));
    return engine.run();
}
