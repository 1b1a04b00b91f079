// One large page with many links beside a page of the same size without links, in the
// same run: `page.get` of a book that is not cached yet (the book loaded, its links
// resolved, the page rendered and written as the page record), for a 2.5 MB page that
// holds 70,000 distinct links (`BM_page_with_links/1`) and a 2.5 MB page of plain words
// (`BM_page_without_links/1`, the reference). The argument scales the page: /2 is twice
// the size and twice the links, which shows the time growing linearly.
//
// cmark-gfm itself parses a page of links much slower than a page of words: its own
// parse and HTML for the same two pages (`BM_cmark_gfm/…`) give the floor of the ratio.
//
// Goal: the page with links within 3 times cmark-gfm's own parse and HTML of the same page.
//
// Every case runs the same number of passes in a row (`passes`): left to the library,
// a first pass over the half-second minimum fixes one pass for every repetition, so a
// case that slow was timed only on memory the system has just handed out, while a
// quicker reference was timed mostly on memory its earlier passes had freed.
#include <benchmark/benchmark.h>
#include <cmark-gfm.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "book/book_load.hpp"
#include "core/record.hpp"
#include "model/pages/page.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/features.hpp"
#include "server/state/server_state.hpp"

namespace {

namespace stdfs = std::filesystem;
using namespace zenip;

constexpr std::size_t link_count = 70000;
constexpr benchmark::IterationCount passes = 5;

// "[see note 12345](notes/note-22345.md) " once per link, the distinct targets of one page.
std::string page_with_links(std::size_t links) {
  std::string text = "# Links\n\n";
  for (std::size_t i = 0; i < links; ++i) {
    text += "[see note " + std::to_string(i) + "](notes/note-" + std::to_string(10000 + i) + ".md) ";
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

// The two books of one scale: links/index.md and words/index.md.
struct LinkBooks {
  stdfs::path with_links;
  stdfs::path without_links;
  std::string linked_text;
  std::string plain_text;
};

struct BenchRoot {
  stdfs::path root = stdfs::temp_directory_path() / ("zenip-bench-links-" + std::to_string(::getpid()));
  std::shared_ptr<server::ServerState> state;
  std::map<int, LinkBooks> scales;
  BenchRoot() {
    stdfs::create_directories(root / "home");
    state = server::new_server_state(root / "home" / "state.json");
  }
  ~BenchRoot() {
    std::error_code ec;
    stdfs::remove_all(root, ec);
  }
  const LinkBooks& books(int scale) {
    auto [it, made] = scales.try_emplace(scale);
    if (!made) return it->second;
    LinkBooks& books = it->second;
    books.with_links = root / ("links-" + std::to_string(scale));
    books.without_links = root / ("words-" + std::to_string(scale));
    stdfs::create_directories(books.with_links);
    stdfs::create_directories(books.without_links);
    books.linked_text = page_with_links(link_count * static_cast<std::size_t>(scale));
    books.plain_text = page_without_links(books.linked_text.size());
    std::ofstream(books.with_links / "index.md", std::ios::binary) << books.linked_text;
    std::ofstream(books.without_links / "index.md", std::ios::binary) << books.plain_text;
    return books;
  }
};

BenchRoot& bench_root() {
  static BenchRoot made;
  return made;
}

void page_get_cold(benchmark::State& run, const stdfs::path& book_folder) {
  // Loaded for the page's answer, as page.get loads a book.
  auto inputs = server::server_page_inputs(*bench_root().state, "d1", std::string("index"));
  std::size_t bytes = 0;
  using clock = std::chrono::steady_clock;
  clock::duration load{}, render{}, write{};
  for (auto _ : run) {
    const auto start = clock::now();
    book::Book book = book::load_book(book_folder, inputs);
    const auto loaded = clock::now();
    auto view = server::render_page_by_key(book, "index", "d1", server::page_tools(*bench_root().state));
    const auto rendered = clock::now();
    std::string record = record::to_compact(*view);
    write += clock::now() - rendered;
    render += rendered - loaded;
    load += loaded - start;
    bytes = record.size();
    benchmark::DoNotOptimize(record);
  }
  // Where the time goes: the book's load (the page rendered for its answer, its links
  // resolved), the answer's taking of that rendering, the page record's writing;
  // milliseconds per pass.
  auto per_pass = [&](clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count() / static_cast<double>(run.iterations());
  };
  run.counters["load_ms"] = per_pass(load);
  run.counters["render_ms"] = per_pass(render);
  run.counters["write_ms"] = per_pass(write);
  run.counters["record_MB"] = static_cast<double>(bytes) / 1e6;
  run.counters["page_MB"] = static_cast<double>(stdfs::file_size(book_folder / "index.md")) / 1e6;
}

void BM_page_with_links(benchmark::State& run) {
  page_get_cold(run, bench_root().books(static_cast<int>(run.range(0))).with_links);
}
BENCHMARK(BM_page_with_links)->Arg(1)->Arg(2)->Iterations(passes)->Unit(benchmark::kMillisecond);

void BM_page_without_links(benchmark::State& run) {
  page_get_cold(run, bench_root().books(static_cast<int>(run.range(0))).without_links);
}
BENCHMARK(BM_page_without_links)->Arg(1)->Arg(2)->Iterations(passes)->Unit(benchmark::kMillisecond);

// cmark-gfm's own parse and HTML of the page with links (0) and of the plain page (1).
void BM_cmark_gfm(benchmark::State& run) {
  const LinkBooks& books = bench_root().books(1);
  const std::string& text = run.range(0) == 0 ? books.linked_text : books.plain_text;
  for (auto _ : run) {
    cmark_node* document = cmark_parse_document(text.data(), text.size(), CMARK_OPT_DEFAULT);
    char* html = cmark_render_html(document, CMARK_OPT_DEFAULT, nullptr);
    benchmark::DoNotOptimize(html);
    std::free(html);
    cmark_node_free(document);
  }
}
BENCHMARK(BM_cmark_gfm)->Arg(0)->Arg(1)->Iterations(passes)->Unit(benchmark::kMillisecond);

}  // namespace
