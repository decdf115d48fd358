// A 64-bit FNV-1a digest, the same on both sides of Wine: the Windows helper
// digests the clipboard's text, the Linux test program the text it expects,
// so that texts of hundreds of megabytes need not cross a pipe.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

class Digest {
 public:
  void Add(std::string_view bytes) {
    for (unsigned char byte : bytes) hash_ = (hash_ ^ byte) * 0x100000001B3u;
    length_ += bytes.size();
  }
  // "<length> <hash in 16 hex digits>", as the helper prints it.
  std::string Text() const {
    char text[48];
    std::snprintf(text, sizeof text, "%llu %016llx", static_cast<unsigned long long>(length_),
                  static_cast<unsigned long long>(hash_));
    return text;
  }

 private:
  std::uint64_t hash_ = 0xCBF29CE484222325u;
  std::uint64_t length_ = 0;
};

inline std::string DigestOf(std::string_view bytes) {
  Digest digest;
  digest.Add(bytes);
  return digest.Text();
}

inline std::string DigestOfFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<char> chunk(1 << 20);
  Digest digest;
  while (file.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || file.gcount() > 0)
    digest.Add({chunk.data(), static_cast<std::size_t>(file.gcount())});
  return digest.Text();
}

}  // namespace e2e
