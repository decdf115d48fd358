// Writes a benchmark corpus to standard output: make_corpus sheet|wide|tall|blank|cp932 [size].
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "corpora.h"

int main(int argc, char** argv) {
  namespace corpus = brisvol::bench;
  if (argc < 2) {
    std::fputs("usage: make_corpus sheet|wide|tall|blank|cp932 [count]\n", stderr);
    return 2;
  }
  const std::string kind = argv[1];
  const std::size_t count = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 0;
  std::string text;
  if (kind == "sheet") text = corpus::Sheet(count ? count : 1'000'000);
  else if (kind == "cp932") text = corpus::Cp932Sheet(count ? count : 1'000'000);
  else if (kind == "wide") text = corpus::Wide(count ? count : 10'000'000);
  else if (kind == "tall") text = corpus::Tall(count ? count : 10'000'000);
  else if (kind == "blank") text = corpus::Blank(count ? count : 10'000'000);
  else return 2;
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}
