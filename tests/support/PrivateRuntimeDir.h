// A runtime folder of the test process's own, set as XDG_RUNTIME_DIR before
// the application object is made: the supervisor's single-instance lock
// taken in a test never meets one held by a supervisor running elsewhere
// under the same user, and Qt has a runtime folder to find.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

class PrivateRuntimeDir {
 public:
  PrivateRuntimeDir() {
    char tmpl[] = "/tmp/pv6runtimeXXXXXX";
    if (::mkdtemp(tmpl)) {
      path_ = tmpl;
      ::setenv("XDG_RUNTIME_DIR", tmpl, 1);
    }
  }
  ~PrivateRuntimeDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  PrivateRuntimeDir(const PrivateRuntimeDir&) = delete;
  PrivateRuntimeDir& operator=(const PrivateRuntimeDir&) = delete;

 private:
  std::string path_;
};
