// The real executable: the client path opens a window and runs frames; the
// room-server path loads no display, graphics or sound library.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sys/config_file.h"
#include "platform/sys/files.h"
#include "platform/sys/json.h"
#include "platform/sys/temp_dir.h"
#include "support/fake_http_server.h"

namespace {

struct Child {
    pid_t pid = -1;
    int out = -1;  // the child's standard output
};

// With `dir`, the child runs there with its standard error joined to its output.
Child spawn(const std::vector<std::string>& args, const std::vector<std::string>& env_set,
            const char* dir = nullptr) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        if (dir) {
            dup2(fds[1], 2);
            if (chdir(dir) != 0) _exit(126);
        }
        close(fds[0]);
        close(fds[1]);
        // "NAME=value" sets, "-NAME" removes.
        for (const auto& kv : env_set) {
            if (!kv.empty() && kv[0] == '-') {
                unsetenv(kv.c_str() + 1);
            } else {
                putenv(const_cast<char*>(kv.c_str()));
            }
        }
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    return {pid, fds[0]};
}

// Reads the child's output until it contains the text or the time is up.
bool read_until(int fd, const std::string& text, std::string& got, int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (got.find(text) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char buf[512];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        got.append(buf, static_cast<std::size_t>(n));
    }
    return true;
}

int wait_exit(pid_t pid, int timeout_ms) {
    for (int waited = 0; waited < timeout_ms; waited += 10) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

// Waits for the child to end while reading the rest of its output into `got`
// (so a child that writes much on its way out never blocks on a full pipe, and
// a failure can show what it said); answers its exit status as wait_exit does.
int wait_exit_reading(Child& c, std::string& got, int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) return wait_exit(c.pid, 0);
        pollfd p{c.out, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char buf[4096];
        const ssize_t n = read(c.out, buf, sizeof buf);
        // No writer left: the child is ending.
        if (n <= 0) return wait_exit(c.pid, static_cast<int>(left));
        got.append(buf, static_cast<std::size_t>(n));
    }
}

// A loopback port that was free a moment ago.
int free_port() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
        port = ntohs(a.sin_port);
    }
    close(fd);
    return port;
}

// The player API on a loopback port where nothing listens: the client's boot
// check asks there and gets no answer, and nothing leaves this machine.
std::string no_api() {
    return "--api-base=http://127.0.0.1:" + std::to_string(free_port());
}

TEST(ClientProcess, OpensAWindowRunsFramesAndClosesOnRequest) {
    Child c = spawn({ZIBBLE_BINARY, "--client", no_api()}, {"SDL_VIDEODRIVER=offscreen"});
    ASSERT_GT(c.pid, 0);
    std::string out;
    ASSERT_TRUE(read_until(c.out, "zibble: client running", out, 20000)) << out;
    EXPECT_NE(out.find("OpenGL ES 3"), std::string::npos) << out;
    usleep(200000);  // some frames
    // The system asks the app to close (as a window manager or a shutdown does).
    kill(c.pid, SIGTERM);
    EXPECT_EQ(wait_exit(c.pid, 10000), 0);
    close(c.out);
}

// A player with an identity in the menu, then the window is asked to close:
// the offline presence still reaches the player API before the process ends.
TEST(ClientProcess, ClosingReportsThePlayerOffline) {
    using zibble::test::FakeHttpServer;
    zibble::testing_support::TempDir home;
    zibble::ConfigFile profile;
    profile.set_value("account", "player_id", "p9");
    profile.set_value("account", "token", "t9");
    ASSERT_TRUE(zibble::make_dirs(home.path() + "/zibble-room"));
    ASSERT_TRUE(profile.save(home.path() + "/zibble-room/profile.cfg", 0600));
    FakeHttpServer api;
    ASSERT_TRUE(api.listening());
    auto presence = [&](const std::string& state) {
        for (const auto& r : api.requests_to("/api/v1/presence")) {
            const auto body = zibble::parse_json(r.body).value_or(zibble::Json());
            if (body.value("state", "") == state && r.header("Authorization") == "Bearer t9")
                return true;
        }
        return false;
    };

    Child c = spawn(
        {ZIBBLE_BINARY, "--client", "--api-base=" + api.url()},
        {"SDL_VIDEODRIVER=offscreen", "XDG_DATA_HOME=" + home.path(), "-DBUS_SESSION_BUS_ADDRESS"});
    ASSERT_GT(c.pid, 0);
    ASSERT_TRUE(zibble::test::poll_until([&] { return presence("menu"); }, [&] { api.poll(); },
                                         std::chrono::seconds(20)));
    // Some frames, for the answer to reach the client.
    zibble::test::poll_until([] { return false; }, [&] { api.poll(); },
                             std::chrono::milliseconds(500));
    kill(c.pid, SIGTERM);
    int status = -1;
    EXPECT_TRUE(zibble::test::poll_until([&] { return waitpid(c.pid, &status, WNOHANG) == c.pid; },
                                         [&] { api.poll(); }));
    api.poll();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(presence("offline"));
    close(c.out);
}

TEST(ClientProcess, TheExecutableItselfNeedsNoClientLibrary) {
    // The dynamic loader lists what the executable needs and exits.
    Child c = spawn({ZIBBLE_BINARY, "--server"}, {"LD_TRACE_LOADED_OBJECTS=1"});
    ASSERT_GT(c.pid, 0);
    std::string out;
    read_until(c.out, "\x01never", out, 5000);
    EXPECT_EQ(wait_exit(c.pid, 5000), 0);
    close(c.out);
    EXPECT_NE(out.find("libc.so"), std::string::npos) << out;
    for (const char* lib :
         {"libSDL2", "libGLES", "libEGL", "libopenal", "libphysfs", "zibble_client"}) {
        EXPECT_EQ(out.find(lib), std::string::npos) << lib << " in\n" << out;
    }
}

TEST(ClientProcess, WithoutADisplayTheRoomServerRunsWithNoClientLibraryLoaded) {
    const int port = free_port();
    ASSERT_GT(port, 0);
    Child c = spawn({ZIBBLE_BINARY, "--port=" + std::to_string(port), "--bind=127.0.0.1"},
                    {"-DISPLAY", "-WAYLAND_DISPLAY"});
    ASSERT_GT(c.pid, 0);
    std::string out;
    EXPECT_TRUE(read_until(c.out, "listening on 127.0.0.1:" + std::to_string(port), out, 20000))
        << out;
    const std::string mapped =
        zibble::read_file("/proc/" + std::to_string(c.pid) + "/maps").value_or("");
    kill(c.pid, SIGKILL);
    wait_exit(c.pid, 5000);
    close(c.out);
    ASSERT_NE(mapped.find("libc.so"), std::string::npos) << mapped;
    for (const char* lib :
         {"libSDL2", "libGLES", "libEGL", "libopenal", "libphysfs", "zibble_client"}) {
        EXPECT_EQ(mapped.find(lib), std::string::npos) << lib;
    }
}

// Starts a virtual X display and answers its number, or -1 without Xvfb.
struct VirtualDisplay {
    pid_t pid = -1;
    int number = -1;

    VirtualDisplay() {
        if (access("/usr/bin/Xvfb", X_OK) != 0) return;
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24",
                  "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string got;
        if (read_until(fds[0], "\n", got, 10000)) number = std::atoi(got.c_str());
        close(fds[0]);
    }
    ~VirtualDisplay() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            wait_exit(pid, 5000);
        }
    }
};

// Lists the top-level windows of the display by name.
std::string window_names(int display) {
    const std::string cmd =
        "DISPLAY=:" + std::to_string(display) + " xwininfo -root -children 2>/dev/null";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        std::size_t n = 0;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

TEST(ClientProcess, OnARealDisplayTheClientShowsItsWindow) {
    VirtualDisplay x;
    if (x.number < 0) GTEST_SKIP() << "no Xvfb on this machine";
    Child c =
        spawn({ZIBBLE_BINARY, "--client", no_api()},
              {"DISPLAY=:" + std::to_string(x.number), "-WAYLAND_DISPLAY", "-SDL_VIDEODRIVER"});
    ASSERT_GT(c.pid, 0);
    std::string out;
    ASSERT_TRUE(read_until(c.out, "zibble: client running", out, 20000)) << out;
    EXPECT_NE(out.find("video x11"), std::string::npos) << out;
    EXPECT_NE(window_names(x.number).find("\"Zibble Room\""), std::string::npos);
    kill(c.pid, SIGTERM);
    EXPECT_EQ(wait_exit(c.pid, 10000), 0);
    close(c.out);
}

// The benchmark match on a real display: the game screen's, the match's and
// the drawing's lines once a second. It runs where the game's resources are.
TEST(ClientProcess, TheBenchmarkOnADisplayPrintsItsLinesOnceASecond) {
    VirtualDisplay x;
    if (x.number < 0) GTEST_SKIP() << "no Xvfb on this machine";
    Child c =
        spawn({ZIBBLE_BINARY, "--client", "--bench", no_api()},
              {"DISPLAY=:" + std::to_string(x.number), "-WAYLAND_DISPLAY", "-SDL_VIDEODRIVER"},
              ZIBBLE_SOURCE_DIR);
    ASSERT_GT(c.pid, 0);
    std::string out;
    ASSERT_TRUE(read_until(c.out, "\nBENCH ", out, 20000)) << out;
    ASSERT_TRUE(read_until(c.out, "\nBENCHV ", out, 10000)) << out;
    ASSERT_TRUE(read_until(c.out, "\nBENCH_R ", out, 10000)) << out;
    // A second window closes: the first BENCH line is whole.
    const std::size_t at = out.find("\nBENCH ") + 1;
    ASSERT_TRUE(read_until(c.out, "\n", out, 5000));
    const std::string line = out.substr(at, out.find('\n', at) - at);
    for (const char* key : {"BENCH fps=", " work_avg=", " work_p95=", " work_max=", " frame_max=",
                            " input=", " view=", " render=", " hud=", " view_s=", " render_s=",
                            " hud_s=", " snakes=14 ", " segs=", " pellets="}) {
        EXPECT_NE(line.find(key), std::string::npos) << key << " in " << line;
    }
    // The world renderer's timing line, whole.
    ASSERT_TRUE(read_until(c.out, "\nBENCH_R ", out, 5000)) << out;
    const std::size_t r = out.find("\nBENCH_R ") + 1;
    ASSERT_TRUE(read_until(c.out, "\n", out, 5000));
    ASSERT_TRUE(read_until(c.out, " q=high\n", out, 3000)) << out;
    const std::string rline = out.substr(r, out.find('\n', r) - r);
    for (const char* key : {"BENCH_R total=", " max=", " cam=", " snk=", " upl=", " ev=", " food=",
                            " ovl=", " edge=", " flr=", " drawn=", " slots="}) {
        EXPECT_NE(rline.find(key), std::string::npos) << key << " in " << rline;
    }
    // Every image and shader the renderer asks for is there.
    EXPECT_EQ(out.find("missing"), std::string::npos) << out;
    kill(c.pid, SIGTERM);
    const std::size_t before_exit = out.size();
    EXPECT_EQ(wait_exit_reading(c, out, 10000), 0) << "what it wrote after the request to close:\n"
                                                   << out.substr(before_exit);
    close(c.out);
}

}  // namespace
