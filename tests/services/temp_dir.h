#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/sys/files.h"

namespace zibble::test {

// A fresh directory for one test, removed afterwards; while it lives it is
// also the user data folder.
class TempUserDir {
  public:
    TempUserDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zibble-svc-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
        set_user_data_dir(path_);
    }
    ~TempUserDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        set_user_data_dir("");
    }
    TempUserDir(const TempUserDir&) = delete;
    TempUserDir& operator=(const TempUserDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

}  // namespace zibble::test
