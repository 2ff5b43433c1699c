/*
 * Owns one SDL window and its OpenGL ES context. open() starts video, sets the GL attributes, then
 * creates the window and after it the context; close() takes both down and is also the way out of
 * a failed open(). A frame runs from begin_frame() through the drawing to swap(). Without a window
 * the sizes are 0 and the calls that act on it do nothing.
 */
#include "platform/sdl/sdl_window.h"

#include <GLES3/gl3.h>
#include <SDL.h>

namespace zibble {

SdlWindow::~SdlWindow() {
    close();
}

bool SdlWindow::open(const WindowOptions& options, std::string* error) {
    auto fail = [&](const char* what) {
        // The SDL error is read before close(), whose own SDL calls could replace it.
        if (error) *error = std::string(what) + ": " + SDL_GetError();
        close();
        return false;
    };
    // An open window stays as it is, and the new options are ignored.
    if (window_) return true;

    // Touches also arrive as mouse events (marked as synthesised); the mouse
    // does not pretend to be a touch.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // SDL's video and the GL library, once started, stay for the rest of the
    // process: tearing the graphics driver down with every window buys
    // nothing, and a driver that stays loaded keeps its allocations
    // attributable (to leak checkers too).
    static bool video_ready = false;
    if (!video_ready) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("SDL video");
        if (SDL_GL_LoadLibrary(nullptr) != 0) return fail("OpenGL ES library");
        // Set only once both steps have worked, so an open() after a failure tries them again.
        video_ready = true;
    }
    video_started_ = true;

    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    // With high DPI allowed, the drawable can be larger than the window: 800 points at scale 2 are
    // 1600 pixels.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (!window_) return fail("window");
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) return fail("OpenGL ES 3.0 context");
    SDL_GL_MakeCurrent(window_, context_);
    // The offscreen driver has no display to wait for, so vsync counts as inactive there even when
    // SDL accepts the interval. Callers can then tell whether swap() paces the frames.
    vsync_active_ =
        options.vsync && SDL_GL_SetSwapInterval(1) == 0 && video_driver() != "offscreen";
    if (!options.vsync) SDL_GL_SetSwapInterval(0);
    // Text input stays off until a text field asks for it.
    SDL_StopTextInput();
    return true;
}

void SdlWindow::close() {
    // The context goes first, while the window it was made for still exists.
    if (context_) {
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    // SDL's video keeps running; this only makes has_touchscreen() and video_driver() answer as
    // they did before open().
    video_started_ = false;
}

int SdlWindow::width() const {
    int w = 0;
    if (window_) SDL_GetWindowSize(window_, &w, nullptr);
    return w;
}

int SdlWindow::height() const {
    int h = 0;
    if (window_) SDL_GetWindowSize(window_, nullptr, &h);
    return h;
}

int SdlWindow::drawable_width() const {
    int w = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, nullptr);
    return w;
}

int SdlWindow::drawable_height() const {
    int h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, nullptr, &h);
    return h;
}

void SdlWindow::make_current() {
    if (window_ && context_) SDL_GL_MakeCurrent(window_, context_);
}

void SdlWindow::begin_frame(float r, float g, float b) {
    make_current();
    // Sizes are in pixels, not window points, and read each frame, so a resize takes effect at the
    // next one.
    glViewport(0, 0, drawable_width(), drawable_height());
    glClearColor(r, g, b, 1.0f);
    // Clears colour only; the stencil buffer is left to the drawing code.
    glClear(GL_COLOR_BUFFER_BIT);
}

bool SdlWindow::has_touchscreen() const {
    return video_started_ && SDL_GetNumTouchDevices() > 0;
}

void SdlWindow::swap() {
    if (window_) SDL_GL_SwapWindow(window_);
}

void SdlWindow::set_title(std::string_view title) {
    if (window_) SDL_SetWindowTitle(window_, std::string(title).c_str());
}

void SdlWindow::start_text_input() {
    if (window_) SDL_StartTextInput();
}

void SdlWindow::stop_text_input() {
    if (window_) SDL_StopTextInput();
}

std::string SdlWindow::video_driver() const {
    const char* d = video_started_ ? SDL_GetCurrentVideoDriver() : nullptr;
    return d ? d : "";
}

std::string SdlWindow::gl_version() const {
    if (!context_) return "";
    const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return v ? v : "";
}

}  // namespace zibble
