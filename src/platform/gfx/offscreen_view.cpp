/*
 * Makes the render target on first request and reads the picture back from it; a refused target is
 * remembered, so creation is tried and warned about only once.
 */
#include "platform/gfx/offscreen_view.h"

#include "platform/gfx/resources.h"

namespace zibble::gfx {

OffscreenView::OffscreenView(int width, int height, std::string name)
    : ScreenLayer(std::move(name), 0), width_(width), height_(height) {}

OffscreenView::~OffscreenView() = default;

RenderTarget* OffscreenView::target() {
    if (!target_ && !failed_) {
        target_ = RenderTarget::create(width_, height_);
        if (!target_) {
            failed_ = true;
            gfx_warn("off-screen view " + name() + ": no render target of " +
                     std::to_string(width_) + " by " + std::to_string(height_));
        }
    }
    return target_.get();
}

Image OffscreenView::read_image() {
    // The target can exist before a frame has been finished in it, hence both checks.
    if (!target_ || frames_ == 0) return Image();
    return target_->read_image(true);
}

}  // namespace zibble::gfx
