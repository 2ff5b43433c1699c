// A frame of the drawing layer against a plain GL loop.
//
// Both draw 16,000 unit quads placed by their shader from a float data texture
// that is refilled every frame, into a 1280 by 720 off-screen target. The
// layer's frame also draws 50 outlined, shadowed text labels and 100 canvas
// shapes. The figure that matters is the CPU time of the main thread (the
// work of the layer and of the driver's submission; the software rasteriser's
// own threads are not counted): the layer's frame should stay within 10 % of
// the plain loop's.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/canvas.h"
#include "platform/gfx/font.h"
#include "platform/gfx/instanced_mesh.h"
#include "platform/gfx/render_target.h"
#include "platform/gfx/shader.h"
#include "platform/gfx/texture.h"

namespace {

using namespace zibble::gfx;
using zibble::Color;

constexpr int kInstances = 16000;
constexpr int kTexW = 64;
// 16000 / 64 gives exactly 250 rows, one texel per instance. The count has to stay a multiple of
// the width: a remainder would be dropped here, while fill_positions still writes every instance.
// The shader repeats the width as a literal 64, so the two change together.
constexpr int kTexH = kInstances / kTexW;
constexpr int kW = 1280, kH = 720;

// Only the body of a vertex shader: the version line, a_pos, a_uv and the two matrices come from
// whoever builds it. Each instance finds its own texel from gl_InstanceID; instance 130 reads
// column 130 % 64 = 2, row 130 / 64 = 2. The quad is scaled by 6 before the position is added, so
// the offset itself stays in target pixels.
constexpr const char* kVert = R"(
uniform sampler2D pos_tex;
out vec2 v_uv;
void main() {
    int i = gl_InstanceID;
    vec2 p = texelFetch(pos_tex, ivec2(i % 64, i / 64), 0).xy;
    vec3 c = u_view * (u_model * vec3(a_pos * 6.0 + p, 1.0));
    v_uv = a_uv;
    gl_Position = vec4(c.xy, 0.0, 1.0);
}
)";
// Draws a disc inside the quad: d is 0 at uv (0.5, 0.5) and 1 at the middle of an edge. Alpha
// falls from 1 to 0 between d = 0.8 and d = 1, and a corner, at about 1.41, is fully transparent,
// so the result depends on blending being on.
constexpr const char* kFrag = R"(
in vec2 v_uv;
out vec4 o_color;
void main() {
    float d = length(v_uv - 0.5) * 2.0;
    o_color = vec4(1.0, 0.6, 0.2, 1.0 - smoothstep(0.8, 1.0, d));
}
)";

// One hidden window, context and target shared by both benchmarks and set up on the first get().
// Every early return in the constructor leaves ok false, which the benchmarks test before making
// any GL call.
struct Gl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<RenderTarget> target;
    bool ok = false;

    static Gl& get() {
        static Gl gl;
        return gl;
    }
    Gl() {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
        // SDL reads these attributes when the window and context are created, so they have to be
        // set before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        window = SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) return;
        context = SDL_GL_CreateContext(window);
        if (!context) return;
        target = RenderTarget::create(kW, kH);
        ok = target != nullptr;
    }
};

// Positions that move a little every frame, as snake bodies do.
void fill_positions(std::vector<float>& data, int frame) {
    // 64 * 250 * 2 = 32000 floats, an x and a y per texel. The caller keeps the vector between
    // frames, so only the first call allocates.
    data.resize(static_cast<size_t>(kTexW) * kTexH * 2);
    for (int i = 0; i < kInstances; ++i) {
        float t = frame * 0.016f + i * 0.01f;
        // The rest positions form 160 columns 8 pixels apart and 100 rows 7.2 apart, which fills
        // 1280 by 720. Instance 161 rests at (8, 7.2) and circles that point at a radius of 4,
        // slightly out of phase with its neighbours.
        data[2 * i] = static_cast<float>(i % 160) * 8.0f + 4.0f * std::sin(t);
        data[2 * i + 1] = static_cast<float>(i / 160) * 7.2f + 4.0f * std::cos(t);
    }
}

void BM_PlainGlLoop(benchmark::State& state) {
    Gl& gl = Gl::get();
    if (!gl.ok) {
        state.SkipWithError("no GLES 3.0 context");
        return;
    }
    // The fixed locations 0 and 1 must match the attribute pointers set up for the vertex array
    // below.
    const std::string vs =
        std::string("#version 300 es\nprecision highp float;\n") +
        "layout(location = 0) in vec2 a_pos;\nlayout(location = 1) in vec2 a_uv;\n"
        "uniform mat3 u_view;\nuniform mat3 u_model;\n" +
        kVert;
    const std::string fs = std::string("#version 300 es\nprecision highp float;\n") + kFrag;
    auto prog = ShaderProgram::build_raw(vs, fs, "plain");
    if (!prog) {
        state.SkipWithError(ShaderProgram::last_error().c_str());
        return;
    }
    GLuint tex = 0, vao = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // The null pointer only reserves storage; the loop fills it with glTexSubImage2D each frame.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RG32F, kTexW, kTexH, 0, GL_RG, GL_FLOAT, nullptr);
    // Nearest filtering is required: the default minifying filter expects mipmaps, and 32-bit
    // float textures are not filterable in plain GLES 3.0, so the texture would otherwise be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    // The buffer must be bound before the pointer calls, which record it in the vertex array. Each
    // vertex is 16 bytes: two position floats, then two uv floats at offset 8.
    glBindBuffer(GL_ARRAY_BUFFER, unit_quad_buffer());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));
    glBindVertexArray(0);
    // Column by column, this maps pixels to clip space with y pointing down: (0, 0) goes to (-1,
    // 1), and (640, 180) to (0, 0.5).
    const float view[9] = {2.0f / kW, 0, 0, 0, -2.0f / kH, 0, -1, 1, 1};
    const float model[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::vector<float> data;
    int frame = 0;
    gl.target->bind();
    for (auto _ : state) {
        // Filling the positions is timed in both benchmarks, so it adds the same work to each
        // side.
        fill_positions(data, frame++);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kTexW, kTexH, GL_RG, GL_FLOAT, data.data());
        glUseProgram(prog->id());
        glUniformMatrix3fv(prog->uniform_location("u_view"), 1, GL_FALSE, view);
        glUniformMatrix3fv(prog->uniform_location("u_model"), 1, GL_FALSE, model);
        glUniform1i(prog->uniform_location("pos_tex"), 0);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(vao);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, kInstances);
        glBindVertexArray(0);
        // Waits for the frame to complete, so that its work does not queue up into later
        // iterations.
        glFinish();
    }
    gl.target->unbind();
    glDeleteVertexArrays(1, &vao);
    glDeleteTextures(1, &tex);
}

void BM_LayerFrame(benchmark::State& state) {
    Gl& gl = Gl::get();
    if (!gl.ok) {
        state.SkipWithError("no GLES 3.0 context");
        return;
    }
    auto prog = ShaderProgram::build(kVert, kFrag, "instanced");
    auto font = Font::default_font();
    if (!prog || !font) {
        state.SkipWithError("no shader or no font");
        return;
    }
    auto data_tex = DataTexture::create(kTexW, kTexH, 2);
    InstancedQuadMesh mesh(kInstances);
    Material mat(prog, BlendMode::Mix);
    mat.set("pos_tex", std::static_pointer_cast<TextureBase>(data_tex));
    Canvas canvas;
    TextStyle label;
    label.size = 26;
    label.outline_size = 9;
    label.outline_color = Color::hex("#1b2a7a");
    label.shadow_color = Color(0.05f, 0.1f, 0.3f, 0.35f);
    label.shadow_offset = {0, 3};
    // Built ahead of the loop to keep string formatting out of the timing. Since 37 and 1000 share
    // no factor, the 50 numbers all differ.
    std::vector<std::string> names;
    for (int i = 0; i < 50; ++i)
        names.push_back("Player " + std::to_string(i * 37 % 1000));
    std::vector<float> data;
    double shapes_us = 0, flush_us = 0;
    int frame = 0;
    gl.target->bind();
    for (auto _ : state) {
        fill_positions(data, frame++);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        data_tex->upload(data);
        canvas.begin(gl.target->size());
        canvas.draw_mesh(mesh, mat);
        for (int i = 0; i < 50; ++i)
            canvas.draw_text(*font,
                             {static_cast<float>(40 + (i % 5) * 240), 40.0f + (i / 5) * 66.0f},
                             names[static_cast<size_t>(i)], label);
        // Times only the 100 shape calls; the mesh and the labels have been issued already.
        auto s0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 100; ++i) {
            // A grid of ten by ten, from (20, 20) to (1145, 650). The switch cycles through four
            // kinds, giving 25 of each.
            float x = 20.0f + (i % 10) * 125.0f, y = 20.0f + (i / 10) * 70.0f;
            switch (i % 4) {
                case 0:
                    canvas.draw_rounded_rect(Rect2(x, y, 100, 50), CornerRadii(14),
                                             Color(1, 1, 1, 0.6f));
                    break;
                case 1:
                    canvas.draw_circle({x + 25, y + 25}, 22, Color(0.2f, 0.8f, 0.4f));
                    break;
                case 2:
                    canvas.draw_rounded_rect_border(Rect2(x, y, 100, 50), CornerRadii(14), 5,
                                                    Color::hex("#1b2a7a"));
                    break;
                default:
                    canvas.draw_arc({x + 25, y + 25}, 20, -2.0f, 2.0f, 5, Color::white());
                    break;
            }
        }
        shapes_us +=
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - s0)
                .count();
        // Times canvas.end() by itself; the wait in glFinish stays outside flush_us.
        auto t0 = std::chrono::steady_clock::now();
        canvas.end();
        auto t1 = std::chrono::steady_clock::now();
        flush_us += std::chrono::duration<double, std::micro>(t1 - t0).count();
        glFinish();
    }
    gl.target->unbind();
    // The canvas statistics are read once after the loop and not averaged, unlike the two times,
    // which are sums over all iterations.
    state.counters["draw_calls"] = canvas.stats().draw_calls;
    state.counters["shapes_us"] = shapes_us / state.iterations();
    state.counters["flush_us"] = flush_us / state.iterations();
    state.counters["verts"] = canvas.stats().vertices;
}

BENCHMARK(BM_PlainGlLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LayerFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
