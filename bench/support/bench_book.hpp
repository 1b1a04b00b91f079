#pragma once
// The 1,000-page benchmark book of the in-process benchmarks: a temporary folder of this
// run holding `home/`, `zenip/` and `book/`, removed at the end. The book is a copy of
// ZENIP_BENCH_BOOK when that is set (benchmarks write into their book), else made by
// gen-book.py: ZENIP_GEN_BOOK, else the generator beside the checkout. Header only:
// each benchmark is one program built from one source file.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace zenip::bench {

// gen-book.py: ZENIP_GEN_BOOK, else the one the build found beside the checkout.
inline std::string gen_book_tool() {
  if (const char* tool = std::getenv("ZENIP_GEN_BOOK")) return tool;
  return ZENIP_GEN_BOOK_DEFAULT;
}

class BenchFolder {
 public:
  // `name` tells this benchmark's folder apart; `prepare` may change the fresh book.
  explicit BenchFolder(std::string_view name, const std::function<void(const std::filesystem::path&)>& prepare = {})
      : root(std::filesystem::temp_directory_path() /
             ("zenip-bench-" + std::string(name) + "-" + std::to_string(::getpid()))),
        book(root / "book") {
    std::filesystem::create_directories(root / "home");
    std::filesystem::create_directories(root / "zenip");
    if (const char* dir = std::getenv("ZENIP_BENCH_BOOK")) {
      std::filesystem::copy(dir, book, std::filesystem::copy_options::recursive);
    } else {
      const std::string command = "python3 '" + gen_book_tool() + "' '" + book.string() + "' 1000 > /dev/null";
      if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "could not generate the book: %s\n", command.c_str());
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
        std::exit(1);
      }
    }
    if (prepare) prepare(book);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  ~BenchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  const std::filesystem::path root;
  const std::filesystem::path book;
};

}  // namespace zenip::bench
