// A fresh directory for one test, removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

struct TempDir {
  std::string path;
  TempDir() {
    char tmpl[] = "/tmp/pv6testXXXXXX";
    // mkdtemp replaces the trailing six X characters of tmpl in place and creates that directory,
    // so tmpl has to be a writable array rather than a string literal.
    path = ::mkdtemp(tmpl);
  }
  // remove_all deletes the directory together with every file a test wrote into it.
  ~TempDir() { std::filesystem::remove_all(path); }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path + "/" + name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(path + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(path + "/" + name); }
};

// Joins n copies of s; an n of zero or less gives an empty string, e.g. Repeat("ab", 3) is
// "ababab".
inline std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}
