/*
 * Reads and replaces whole files, lists and makes directories, and works out where user data
 * lives. Raw descriptors are used where the order of steps or errno matters; the std::filesystem
 * queries take an error_code, because the forms without one throw. The data folder is worked out
 * anew on each call, from one process-wide override or else from the environment.
 */
#include "platform/sys/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace zibble {
namespace fs = std::filesystem;

bool file_exists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

bool dir_exists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

std::optional<std::string> read_file(const std::string& path, std::size_t max_bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    // Checked on the open descriptor and not on the path, so the file tested is the one then read,
    // even if the path is replaced meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string out;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        // Counts the bytes really read, not the size reported at the start, so a file that grows
        // meanwhile is held to the limit too. Exactly max_bytes is still accepted.
        if (out.size() + static_cast<std::size_t>(n) > max_bytes) {
            ::close(fd);
            return std::nullopt;
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

bool write_file_atomic(const std::string& path, std::string_view data, unsigned mode) {
    if (path.empty()) return false;
    // Stays in the target's directory, because rename() cannot move a file to another filesystem.
    const std::string tmp = path + ".tmp";
    const int fd =
        ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) return false;
    // open() cuts the mode by the umask and ignores it for a file already there. With umask 022 a
    // mode of 0666 would end as 0644; this sets the exact bits.
    bool ok = ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
    std::size_t done = 0;
    while (ok && done < data.size()) {
        // One write() may take only part of the data; done marks where the next one goes on.
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            done += static_cast<std::size_t>(n);
    }
    // Must come before the rename, or a crash could leave the final name on a file whose data
    // never reached the disk.
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

bool remove_file(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
    // Looks at the link itself, so a symbolic link whose target is missing still counts as
    // present.
    return !ec && !fs::exists(fs::symlink_status(path, ec));
}

bool rename_file(const std::string& from, const std::string& to) {
    return !from.empty() && !to.empty() && ::rename(from.c_str(), to.c_str()) == 0;
}

bool make_dirs(const std::string& path, unsigned mode) {
    if (path.empty()) return false;
    std::error_code ec;
    if (fs::is_directory(path, ec)) return true;
    // Each missing level is made with the given mode.
    fs::path p(path);
    fs::path at;
    for (const auto& part : p) {
        at /= part;
        if (fs::is_directory(at, ec)) continue;
        // EEXIST is let through because another process may have made the directory since the
        // check; the last test below still refuses a name that is not a directory.
        if (::mkdir(at.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return false;
    }
    return fs::is_directory(path, ec);
}

std::vector<std::string> list_dir(const std::string& path) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string path_join(std::string_view a, std::string_view b) {
    if (a.empty()) return std::string(b);
    if (b.empty()) return std::string(a);
    std::string out(a);
    // Joining "a/" with "/b" drops one separator and "a" with "b" adds one, both giving "a/b" or
    // its like; with exactly one present nothing changes.
    if (out.back() == '/' && b.front() == '/')
        out.pop_back();
    else if (out.back() != '/' && b.front() != '/')
        out.push_back('/');
    out.append(b);
    return out;
}

namespace {

std::string& data_dir_override() {
    static std::string dir;
    return dir;
}

std::string default_data_dir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Only an absolute path is taken; a relative or empty one falls through to HOME.
    if (xdg && *xdg == '/') return path_join(xdg, "zibble-room");
    const char* home = std::getenv("HOME");
    if (home && *home) return path_join(path_join(home, ".local/share"), "zibble-room");
    return "zibble-room";  // no home: the working directory
}

}  // namespace

std::string user_data_dir() {
    // An empty override means the default, so set_user_data_dir("") undoes an earlier override.
    std::string dir = data_dir_override().empty() ? default_data_dir() : data_dir_override();
    make_dirs(dir, 0700);
    return dir;
}

void set_user_data_dir(std::string dir) {
    data_dir_override() = std::move(dir);
}

std::string user_data_path(std::string_view name) {
    return path_join(user_data_dir(), name);
}

}  // namespace zibble
