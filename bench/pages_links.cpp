// One large page with many links beside a page of the same size without links, in the
// same run: `page.get` of a book that is not cached yet (the book loaded, its links
// resolved, the page rendered and written as the page record), for a 2.5 MB page that
// holds 70,000 distinct links (`BM_page_with_links`) and a 2.5 MB page of plain words
// (`BM_page_without_links`, the reference).
//
// Goal: the page with links within 3 times the page without. Link resolution is
// linear in the links: a page twice as large takes about twice as long.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "book/book_load.hpp"
#include "core/record.hpp"
#include "model/page.hpp"
#include "server/state/page_rendering.hpp"
#include "server/state/server_state.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zenip;

constexpr std::size_t link_count = 70000;

// "[see 12345](notes/n12345.md) " once per link, the distinct targets of one page.
std::string page_with_links() {
  std::string text = "# Links\n\n";
  for (std::size_t i = 0; i < link_count; ++i) {
    text += "[see " + std::to_string(i) + "](notes/n" + std::to_string(10000 + i) + ".md) ";
    if (i % 8 == 7) text += "\n\n";
  }
  return text;
}

// Plain words of the same size.
std::string page_without_links(std::size_t size) {
  std::string text = "# Words\n\n";
  for (std::size_t i = 0; text.size() < size; ++i) {
    text += "word" + std::to_string(i % 1000) + " ";
    if (i % 40 == 39) text += "\n\n";
  }
  return text;
}

struct LinkBooks {
  fs::path root;
  fs::path with_links;
  fs::path without_links;
  std::shared_ptr<server::ServerState> state;
  LinkBooks() {
    root = fs::temp_directory_path() / ("zenip-bench-links-" + std::to_string(::getpid()));
    with_links = root / "links";
    without_links = root / "words";
    fs::create_directories(with_links);
    fs::create_directories(without_links);
    const std::string linked = page_with_links();
    std::ofstream(with_links / "index.md", std::ios::binary) << linked;
    std::ofstream(without_links / "index.md", std::ios::binary) << page_without_links(linked.size());
    fs::create_directories(root / "home");
    state = server::new_server_state(root / "home" / "state.json");
  }
  ~LinkBooks() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

const LinkBooks& books() {
  static const LinkBooks made;
  return made;
}

void page_get_cold(benchmark::State& run, const fs::path& book_folder) {
  auto inputs = server::server_book_inputs(*books().state);
  std::size_t bytes = 0;
  for (auto _ : run) {
    book::Book book = book::load_book(book_folder, inputs);
    auto view = server::render_page_by_key(book, "index", "d1", books().state->formats);
    std::string record = record::to_compact(*view);
    bytes = record.size();
    benchmark::DoNotOptimize(record);
  }
  run.counters["record_MB"] = static_cast<double>(bytes) / 1e6;
  run.counters["page_MB"] = static_cast<double>(fs::file_size(book_folder / "index.md")) / 1e6;
}

void BM_page_with_links(benchmark::State& run) { page_get_cold(run, books().with_links); }
BENCHMARK(BM_page_with_links)->Unit(benchmark::kMillisecond);

void BM_page_without_links(benchmark::State& run) { page_get_cold(run, books().without_links); }
BENCHMARK(BM_page_without_links)->Unit(benchmark::kMillisecond);

}  // namespace
