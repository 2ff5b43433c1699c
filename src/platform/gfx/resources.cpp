/*
 * Serves resource reads through an installed reader or, without one, from plain files. The root
 * and the reader live in function-local statics, shared by the whole process and created on first
 * use.
 */
#include "platform/gfx/resources.h"

#include <cstdio>

#include "platform/sys/files.h"

namespace zibble::gfx {

namespace {

std::string& root_storage() {
    static std::string root = ".";
    return root;
}

ResourceReader& reader_storage() {
    static ResourceReader reader;
    return reader;
}

bool is_absolute(std::string_view p) {
    return !p.empty() && p.front() == '/';
}

std::optional<std::vector<uint8_t>> file_bytes(const std::string& path) {
    auto text = read_file(path);
    if (!text) return std::nullopt;
    return std::vector<uint8_t>(text->begin(), text->end());
}

}  // namespace

void set_resource_reader(ResourceReader reader) {
    reader_storage() = std::move(reader);
}

void set_resource_root(std::string root) {
    root_storage() = root.empty() ? std::string(".") : std::move(root);
    // Setting the root discards an installed reader, so a custom reader has to be installed after
    // this call.
    reader_storage() = nullptr;
}

const std::string& resource_root() {
    return root_storage();
}

std::optional<std::vector<uint8_t>> read_resource(std::string_view path) {
    if (path.empty()) return std::nullopt;
    // The reader gets the path as given, without the root, and its failure is final: there is no
    // fallback to files.
    if (reader_storage()) return reader_storage()(path);
    if (is_absolute(path)) return file_bytes(std::string(path));
    return file_bytes(root_storage() + "/" + std::string(path));
}

void gfx_warn(std::string_view message) {
    // A string view need not end in a null, so the length is passed as the precision.
    std::fprintf(stderr, "gfx: %.*s\n", static_cast<int>(message.size()), message.data());
}

}  // namespace zibble::gfx
