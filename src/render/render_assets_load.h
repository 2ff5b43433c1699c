#pragma once

#include <optional>
#include <string>

#include "platform/gfx/image.h"

namespace zibble::render_assets_detail {

// An image resource as 8-bit RGBA; nothing, after the warning
// "render_assets: missing <path>", when it is missing or unreadable.
std::optional<gfx::Image> load_image(const std::string& path);

}  // namespace zibble::render_assets_detail
