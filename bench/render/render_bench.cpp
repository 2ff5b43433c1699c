// The world renderer's cost per frame: the benchmark match (14 snakes) and a
// full room (48 snakes over the size range, about 4000 pellets), at both
// quality tiers, drawn at 1280 by 720 into an off-screen target.
//
// Figures per scenario, after a warm-up:
//   render   main-thread CPU time of WorldRenderer::render (what the
//            "BENCH_R" line's total measures), mean / median / p95 / max;
//   steps    the means of the BENCH_R steps;
//   draws    draw calls of the whole frame (the renderer's scene), min / max;
//   allocs   heap allocations inside render, per frame (those of the frames
//            that print the timing line, for the line itself, counted apart);
//   frame    the whole frame including the software rasteriser (wall clock).
//
// Usage: bench_render [--frames=N] (default 600 measured frames per scenario)
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "../sim/alloc_counter.h"
#include "core/game_config.h"
#include "platform/engine/scene_tree.h"
#include "platform/gfx/frame_renderer.h"
#include "platform/gfx/render_target.h"
#include "platform/gfx/resources.h"
#include "render/world_renderer.h"
#include "sim/game_sim.h"
#include "view/local_world_view.h"

namespace {

using namespace zibble;

constexpr int kW = 1280, kH = 720;
constexpr double kDelta = 1.0 / 60.0;

double thread_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double wall_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// 48 snakes: the local one and 47 bots, laid on rings by mass from 40 to 1600.
std::shared_ptr<LocalWorldView> full_room(uint64_t seed) {
    auto view = std::make_shared<LocalWorldView>(Mode::ENDLESS, "Bench", 3, -1, -1, seed);
    GameSim* sim = view->sim();
    sim->bot_target_override = 48;
    sim->update_bot_fill();
    sim->snap_arena();
    sim->fill_pellets();
    const auto& list = sim->snake_list();
    const int n = static_cast<int>(list.size());
    for (int k = 0; k < n; ++k) {
        const double t = static_cast<double>(k) / std::max(1, n - 1);
        const double mass = 40.0 * std::pow(1600.0 / 40.0, t);
        const double ring = 380.0 + (sim->arena_radius - 260.0 - 380.0) * t;
        sim->place_snake_arc(list[static_cast<size_t>(k)]->id, ring, sim->rng.randf() * 6.2831853,
                             k % 2 == 0, mass);
    }
    view->update(kDelta);
    return view;
}

struct Scenario {
    const char* name;
    bool room;
    bool high;
};

struct Figures {
    std::vector<double> render_ms, frame_ms;
    std::vector<int> draws;
    long allocs = 0;
    int alloc_frames = 0;  // frames in which render allocated at all
    long line_allocs = 0;  // in the frames that printed a timing line
    std::vector<std::string> lines;
    int snakes = 0, pellets = 0;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// The mean of "key=" values over the BENCH_R lines.
double mean_field(const std::vector<std::string>& lines, const std::string& key) {
    double sum = 0.0;
    int n = 0;
    for (const auto& l : lines) {
        auto at = l.find(" " + key + "=");
        if (at == std::string::npos) continue;
        sum += std::atof(l.c_str() + at + key.size() + 2);
        ++n;
    }
    return n ? sum / n : 0.0;
}

Figures run(const Scenario& sc, int measured) {
    Figures fig;
    SceneTree tree;
    tree.viewport().set_window_size(kW, kH);
    auto* renderer = tree.root()->add_child(std::make_unique<WorldRenderer>());
    renderer->apply_quality(sc.high);
    renderer->profile = true;
    // Frames that print the timing line allocate for the line itself (the
    // string handed here and its copy): they are counted apart.
    bool printed = false;
    renderer->bench_output = [&](const std::string& l) {
        fig.lines.push_back(l);
        printed = true;
    };
    std::shared_ptr<LocalWorldView> view =
        sc.room ? full_room(777) : LocalWorldView::new_bench(12345);
    view->bench_output = [](const std::string&) {};
    renderer->bind(view);
    gfx::FrameRenderer painter;
    auto target = gfx::RenderTarget::create(kW, kH);
    const int warm = 180;
    for (int i = 0; i < warm + measured; ++i) {
        const double f0 = wall_ms();
        if (view->has_cull_rect()) {
            WorldRect r = renderer->get_visible_world_rect();
            const float m = r.size.x * 0.25f;
            view->set_cull_rect(
                WorldRect(r.position.x - m, r.position.y - m, r.size.x + 2 * m, r.size.y + 2 * m));
        }
        view->update(kDelta);
        printed = false;
        const long a0 = bench::allocations();
        const double c0 = thread_ms();
        renderer->render(kDelta);
        const double c1 = thread_ms();
        const long a1 = bench::allocations();
        tree.iteration(kDelta);
        target->bind();
        target->clear(Color::black());
        painter.render(tree, {static_cast<float>(kW), static_cast<float>(kH)});
        target->unbind();
        glFinish();
        const double f1 = wall_ms();
        if (i == warm) fig.lines.clear();
        if (i < warm) continue;
        fig.render_ms.push_back(c1 - c0);
        fig.frame_ms.push_back(f1 - f0);
        fig.draws.push_back(painter.canvas().stats().draw_calls);
        if (printed) {
            fig.line_allocs += a1 - a0;
            continue;
        }
        fig.allocs += a1 - a0;
        fig.alloc_frames += a1 > a0 ? 1 : 0;
    }
    fig.snakes = static_cast<int>(view->get_snakes().size());
    fig.pellets = view->pellet_count;
    renderer->bind(nullptr);
    return fig;
}

}  // namespace

int main(int argc, char** argv) {
    int measured = 600;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--frames=", 0) == 0) {
            measured = std::atoi(a.c_str() + 9);
        } else {
            std::fprintf(stderr, "usage: bench_render [--frames=N]\n");
            return 2;
        }
    }
    if (measured <= 0) {
        std::fprintf(stderr, "bench_render: --frames= wants a positive number\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bench_render: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_Window* window =
        SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext ctx = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!ctx) {
        std::fprintf(stderr, "bench_render: no GLES 3.0 context: %s\n", SDL_GetError());
        return 1;
    }
    const char* root = std::getenv("ZIBBLE_SOURCE_DIR");
    gfx::set_resource_root(root ? root : ZIBBLE_SOURCE_DIR);
    std::printf("renderer at %dx%d, %d measured frames per scenario (times in ms)\n", kW, kH,
                measured);
    const Scenario scenarios[] = {{"bench-match high", false, true},
                                  {"bench-match low", false, false},
                                  {"full-room high", true, true},
                                  {"full-room low", true, false}};
    for (const Scenario& sc : scenarios) {
        Figures f = run(sc, measured);
        const double mean =
            std::accumulate(f.render_ms.begin(), f.render_ms.end(), 0.0) / f.render_ms.size();
        const auto [dmin, dmax] = std::minmax_element(f.draws.begin(), f.draws.end());
        std::printf(
            "%-17s snakes=%d pellets=%d render mean=%.3f median=%.3f p95=%.3f max=%.3f | "
            "steps cam=%.3f snk=%.3f upl=%.3f ev=%.3f food=%.3f ovl=%.3f edge=%.3f flr=%.3f "
            "drawn=%.1f | draws %d..%d | allocs/frame=%.3f in %d frames (+%ld for the lines) | "
            "frame median=%.1f\n",
            sc.name, f.snakes, f.pellets, mean, percentile(f.render_ms, 0.5),
            percentile(f.render_ms, 0.95), percentile(f.render_ms, 1.0), mean_field(f.lines, "cam"),
            mean_field(f.lines, "snk"), mean_field(f.lines, "upl"), mean_field(f.lines, "ev"),
            mean_field(f.lines, "food"), mean_field(f.lines, "ovl"), mean_field(f.lines, "edge"),
            mean_field(f.lines, "flr"), mean_field(f.lines, "drawn"), *dmin, *dmax,
            static_cast<double>(f.allocs) / measured, f.alloc_frames, f.line_allocs,
            percentile(f.frame_ms, 0.5));
        std::fflush(stdout);
    }
    SDL_GL_DeleteContext(ctx);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
