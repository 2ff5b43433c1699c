#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/game_config.h"
#include "platform/http/http_client.h"
#include "platform/sys/files.h"
#include "platform/sys/hash.h"
#include "platform/sys/zip_builder.h"
#include "services/temp_dir.h"
#include "services/updater.h"
#include "support/fake_http_server.h"

namespace zibble::test {

// An updater against a fake update server on loopback, with a clock that
// moves only when the test says so and a pack layer that records mounts.
class UpdaterTest : public ::testing::Test {
  protected:
    using Reply = FakeHttpServer::Reply;
    using Req = FakeHttpServer::Request;

    testing_support::TempDir dir;
    FakeHttpServer server;
    http::HttpClient client;
    double now = 10.0;  // seconds since program start
    std::vector<std::string> printed;
    std::vector<std::string> mounted;
    std::vector<std::string> loaded_resources;
    bool refuse_mount = false;
    std::unique_ptr<Updater> up;
    bool past_entry = false;

    void SetUp() override {
        ASSERT_TRUE(server.listening());
        GameConfig::reset_overrides();
        GameConfig::CONFIG_VERSION = 0;
    }
    void TearDown() override {
        up.reset();
        GameConfig::reset_overrides();
        GameConfig::CONFIG_VERSION = 0;
    }

    UpdaterSetup setup(std::vector<std::string> args = {"--ota"},
                       FeatureTags tags = FeatureTags({"desktop", "pc", "linux"})) {
        UpdaterSetup s;
        s.args = std::move(args);
        s.features = std::move(tags);
        s.app_version = "1.4.0";
        s.platform = "linux";
        s.user_data_dir = dir.path();
        s.http = &client;
        s.clock = [this] { return now; };
        s.print = [this](const std::string& l) { printed.push_back(l); };
        s.packs.mount = [this](const std::string& path, std::string*) {
            if (refuse_mount) return false;
            mounted.push_back(path);
            return true;
        };
        s.packs.was_loaded = [this](std::string_view path) {
            return std::find(loaded_resources.begin(), loaded_resources.end(), path) !=
                   loaded_resources.end();
        };
        return s;
    }

    // A new run of the program.
    Updater& launch(std::vector<std::string> args = {"--ota"}) {
        up.reset();
        mounted.clear();
        up = std::make_unique<Updater>(setup(std::move(args)));
        return *up;
    }

    void frame(double delta = 0.05) {
        server.poll();
        client.poll();
        now += delta;
        up->tick(delta, false, past_entry);
    }

    // Frames of 0.05 s until the boot wait is over; answers the fake seconds it took.
    double boot(const std::string& base = "") {
        const double t0 = now;
        up->run(base.empty() ? server.url() : base);
        EXPECT_TRUE(poll_until([&] { return up->done(); }, [&] { frame(); }));
        return now - t0;
    }

    // Frames without time passing until nothing is in flight.
    void settle() {
        ASSERT_TRUE(poll_until([&] { return client.in_flight() == 0; }, [&] { frame(0.0); }));
    }

    std::string base() const { return dir.path() + "/"; }
    std::string patches() const { return dir.path() + "/patches"; }
    std::string state_text() const { return read_file(patches() + "/state.json").value_or(""); }
    Json state() const { return parse_json(state_text()).value_or(Json()); }

    bool logged(const std::string& text) const {
        for (const auto& l : up->log_lines())
            if (l == text) return true;
        return false;
    }

    // A pack holding these files, and a manifest entry that names it.
    std::string pack(std::vector<std::pair<std::string, std::string>> files) const {
        testing_support::ZipBuilder zip;
        for (auto& [name, data] : files)
            zip.add(name, data);
        return zip.build();
    }
    Json entry(int patch, const std::string& bytes, const std::string& url) const {
        return Json{
            {"patch", patch}, {"size", bytes.size()}, {"url", url}, {"sha256", sha256_hex(bytes)}};
    }
};

}  // namespace zibble::test
