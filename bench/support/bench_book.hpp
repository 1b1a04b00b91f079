#pragma once
// The 1,000-page benchmark book of the in-process benchmarks: a temporary folder of this
// run holding `home/`, `zenip/` and `book/`, removed at the end. The book is a copy of
// ZENIP_BENCH_BOOK when that is set (benchmarks write into their book), else made by
// the generator: ZENIP_GEN_BOOK, else the repository's tools/gen-book.py. Header only:
// each benchmark is one program built from one source file.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace zenip::bench {

// The book's generator: ZENIP_GEN_BOOK, else the repository's tools/gen-book.py.
inline std::string gen_book_tool() {
  if (const char* tool = std::getenv("ZENIP_GEN_BOOK")) return tool;
  return ZENIP_BOOK_GENERATOR;
}

// Writes the benchmark book of `pages` pages (and its glossary) into `folder`; answers
// the command when it failed, for the benchmark to say what it could not do.
inline std::string generate_book(const std::filesystem::path& folder, int pages = 1000) {
  const std::string command =
      "python3 '" + gen_book_tool() + "' '" + folder.string() + "' " + std::to_string(pages) + " > /dev/null";
  return std::system(command.c_str()) == 0 ? std::string() : command;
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
      if (const auto failed = generate_book(book); !failed.empty()) {
        std::fprintf(stderr, "could not generate the book: %s\n", failed.c_str());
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
