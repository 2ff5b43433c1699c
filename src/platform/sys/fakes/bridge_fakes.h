/*
 * Implements the platform bridge interfaces with plain members in place of real devices. A test
 * first sets the answers, through calls such as answer() and define() or by writing the public
 * fields, then runs the code under test and reads back the recorded scripts, calls, links or
 * pulses. The fakes never empty these records, so a test that reuses one must clear them itself.
 */
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/bridges.h"

namespace zibble {

// Stand-ins for what lies outside the program, for tests.

// A page that answers scripts from a table: the first rule whose text occurs
// in the script answers; everything evaluated is recorded.
class FakeWebPage final : public WebPage {
  public:
    bool available() const override { return true; }
    Json eval(std::string_view script) override;
    void answer(std::string contains, Json value) {
        rules_.push_back({std::move(contains), std::move(value)});
    }
    std::vector<std::string> scripts;

  private:
    struct Rule {
        std::string contains;
        Json value;
    };
    std::vector<Rule> rules_;
};

// A plugin whose methods are functions given by the test; calls are recorded.
class FakeNativePlugin final : public NativePlugin {
  public:
    using Method = std::function<Json(const std::vector<std::string>&)>;
    bool has_method(std::string_view method) const override;
    Json call(std::string_view method, const std::vector<std::string>& args) override;
    void define(std::string name, Method fn) { methods_[std::move(name)] = std::move(fn); }
    void define_answer(std::string name, Json answer) {
        // The function holds its own copy of the answer, so the test's variable may change or go
        // away after this call.
        methods_[std::move(name)] = [answer](const std::vector<std::string>&) { return answer; };
    }
    struct Call {
        std::string method;
        std::vector<std::string> args;
    };
    std::vector<Call> calls;

  private:
    std::map<std::string, Method, std::less<>> methods_;
};

// Holds plain pointers and does not delete them, so a plugin must outlive the lookups that can
// reach it. Adding a name again replaces the earlier pointer.
class FakeNativePlugins final : public NativePlugins {
  public:
    NativePlugin* find(std::string_view name) override;
    void add(std::string name, NativePlugin* plugin) { plugins_[std::move(name)] = plugin; }

  private:
    std::map<std::string, NativePlugin*, std::less<>> plugins_;
};

class FakeLinkOpener final : public LinkOpener {
  public:
    bool open(std::string_view url) override {
        // Recorded whatever succeed says, so a test can also see a link that was refused.
        opened.emplace_back(url);
        return succeed;
    }
    bool succeed = true;
    std::vector<std::string> opened;
};

class FakeVibrator final : public Vibrator {
  public:
    bool supported() const override { return support; }
    // Pulses are recorded even when support is false, which lets a test notice a caller that did
    // not ask supported() first.
    void vibrate(int ms, double amplitude) override { pulses.push_back({ms, amplitude}); }
    bool support = true;
    struct Pulse {
        int ms;
        double amplitude;
    };
    std::vector<Pulse> pulses;
};

class FakeDisplayInfo final : public DisplayInfo {
  public:
    PixelRect screen_size() const override { return screen; }
    PixelRect safe_area() const override { return safe; }
    PixelRect window_size() const override { return window; }
    PixelRect screen, safe, window;
};

class MemoryCredentialStore final : public CredentialStore {
  public:
    bool available() const override { return present; }
    std::optional<std::string> load(std::string_view key) override;
    bool store(std::string_view key, std::string_view secret) override;
    bool erase(std::string_view key) override;
    // Setting this to false makes load, store and erase fail but leaves secrets in place, so they
    // can be read again once it is true.
    bool present = true;
    std::map<std::string, std::string, std::less<>> secrets;
};

}  // namespace zibble
