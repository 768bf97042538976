// SHA-256 of a file's bytes, for the manifest of a backup copy: fed in
// pieces as a file is copied, so a file of any size is hashed in one pass.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class cSha256 {
 public:
  cSha256();
  void Add(const char* bytes, size_t size);
  void Add(std::string_view bytes) { Add(bytes.data(), bytes.size()); }
  // The digest as 64 small hexadecimal digits; the hash takes no more
  // bytes after it.
  std::string HexDigest();

  static std::string Of(std::string_view bytes);

 private:
  void Block(const unsigned char* block);

  std::array<std::uint32_t, 8> state_;
  std::array<unsigned char, 64> pending_{};
  size_t pendingSize_ = 0;
  std::uint64_t total_ = 0;  // bytes added
};
