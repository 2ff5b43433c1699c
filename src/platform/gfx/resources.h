#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zibble::gfx {

// Where drawing resources (images, fonts, shaders) are read from. Paths are
// relative to the game's data root ("assets/items/star.png", "shaders").
// By default they are plain files under the resource root; a resource pack
// layer can install its own reader so a patch shadows the same paths.
using ResourceReader = std::function<std::optional<std::vector<uint8_t>>(std::string_view path)>;

void set_resource_reader(ResourceReader reader);
// Resets to plain files under `root` ("." by default: the working directory).
void set_resource_root(std::string root);
const std::string& resource_root();

// The bytes of a resource, or nothing when it does not exist or cannot be read.
std::optional<std::vector<uint8_t>> read_resource(std::string_view path);

// Warnings of the drawing layer go to the standard error with a prefix.
void gfx_warn(std::string_view message);

}  // namespace zibble::gfx
