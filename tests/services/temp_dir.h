#pragma once

#include <string>

#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"

namespace zibble::test {

// A fresh directory for one test, removed afterwards; while it lives it is
// also the user data folder.
class TempUserDir {
  public:
    TempUserDir() { set_user_data_dir(dir_.path()); }
    ~TempUserDir() { set_user_data_dir(""); }
    TempUserDir(const TempUserDir&) = delete;
    TempUserDir& operator=(const TempUserDir&) = delete;
    const std::string& path() const { return dir_.path(); }
    std::string file(const std::string& name) const { return dir_.file(name); }

  private:
    testing_support::TempDir dir_;
};

}  // namespace zibble::test
