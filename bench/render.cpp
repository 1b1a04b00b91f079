// Rendering a whole book's pages into keyed blocks and HTML (our adapter, block pass
// and writer, links rewritten for a document), beside cmark-gfm rendering the same
// pages to HTML with the same extensions, in the same run.
//
// The book is the 1,000-page benchmark book of tools/gen-book.py: generated into a
// temporary folder, or taken from ZENIP_BENCH_BOOK (a folder of .md pages).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "render/block_pass.hpp"
#include "render/markdown_events.hpp"
#include "render/picture_block.hpp"
#include "support/bench_book.hpp"
#include "support/cmark_reference.hpp"
#include "support/side_by_side.hpp"

namespace {

namespace stdfs = std::filesystem;

struct Page {
  stdfs::path path;
  std::string text;
};

struct Book {
  stdfs::path root;
  std::vector<Page> pages;
  std::size_t bytes = 0;
  zenip::render::LinkLookups lookups;
};

const Book& book() {
  static const Book b = [] {
    Book out;
    if (const char* dir = std::getenv("ZENIP_BENCH_BOOK")) {
      out.root = dir;
    } else {
      out.root = stdfs::temp_directory_path() / ("zenip-bench-book-" + std::to_string(::getpid()));
      if (const auto failed = zenip::bench::generate_book(out.root); !failed.empty()) {
        std::fprintf(stderr, "could not generate the book: %s\n", failed.c_str());
        std::exit(1);
      }
    }
    for (const auto& entry : stdfs::directory_iterator(out.root)) {
      if (entry.path().extension() != ".md") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      out.pages.push_back({entry.path(), ss.str()});
      out.bytes += out.pages.back().text.size();
      out.lookups.page_ids.insert(entry.path().stem().string());
    }
    std::sort(out.pages.begin(), out.pages.end(), [](const Page& a, const Page& b) { return a.path < b.path; });
    if (!std::getenv("ZENIP_BENCH_BOOK")) {
      std::error_code ec;
      stdfs::remove_all(out.root, ec);
    }
    return out;
  }();
  return b;
}

bool is_diagram(std::string_view ext) { return ext == "mmd" || ext == "mermaid" || ext == "svg"; }

// Renders every page of the book into keyed blocks, the pictures' checksums kept in
// `pictures` as a server keeps them; returns how many blocks it made.
std::size_t render_book(const Book& b, zenip::render::PictureChecksums& pictures) {
  std::size_t blocks = 0;
  for (const auto& page : b.pages) {
    zenip::render::PageSource source;
    source.text = page.text;
    source.file_path = page.path;
    source.root = b.root;
    source.document = "d1";
    source.lookups = &b.lookups;
    source.is_diagram_extension = is_diagram;
    source.picture_checksums = &pictures;
    auto rendered = zenip::render::read_columns(source);
    blocks += rendered.blocks.size();
    benchmark::DoNotOptimize(rendered);
  }
  return blocks;
}

// The reference's pass: cmark-gfm parses every page and writes its HTML.
void cmark_book(const Book& b, const std::vector<cmark_syntax_extension*>& extensions) {
  for (const auto& page : b.pages) zenip::bench::cmark_gfm_html(page.text, extensions);
}

void BM_render_pages(benchmark::State& state) {
  const Book& b = book();
  std::size_t blocks = 0;
  zenip::render::PictureChecksums pictures;
  for (auto _ : state) blocks += render_book(b, pictures);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * b.bytes));
  state.counters["pages"] = static_cast<double>(b.pages.size());
  benchmark::DoNotOptimize(blocks);
}
BENCHMARK(BM_render_pages)->Unit(benchmark::kMillisecond);

void BM_adapter_events(benchmark::State& state) {
  const Book& b = book();
  for (auto _ : state) {
    for (const auto& page : b.pages) {
      auto parsed = zenip::render::parse_markdown(page.text);
      benchmark::DoNotOptimize(parsed);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * b.bytes));
}
BENCHMARK(BM_adapter_events)->Unit(benchmark::kMillisecond);

// The reference: cmark-gfm's own parser and HTML renderer, same extensions.
void BM_cmark_gfm_html(benchmark::State& state) {
  const Book& b = book();
  const std::vector<cmark_syntax_extension*> extensions = zenip::bench::cmark_extensions();
  for (auto _ : state) cmark_book(b, extensions);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * b.bytes));
}
BENCHMARK(BM_cmark_gfm_html)->Unit(benchmark::kMillisecond);

// The two side by side, in passes taken back to back (see side_by_side.hpp).
void BM_render_beside_cmark(benchmark::State& state) {
  const Book& b = book();
  const std::vector<cmark_syntax_extension*> extensions = zenip::bench::cmark_extensions();
  zenip::render::PictureChecksums pictures;
  zenip::bench::time_side_by_side(state, {{"render", [&] { benchmark::DoNotOptimize(render_book(b, pictures)); }},
                                          {"cmark", [&] { cmark_book(b, extensions); }}});
}
BENCHMARK(BM_render_beside_cmark)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
