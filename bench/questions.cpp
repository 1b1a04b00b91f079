// Questions blocks on the server state, in process. `BM_questions_open`: the list of
// open questions blocks of the 1,000-page benchmark book (`tools/gen-book.py`)
// holding 100 questions blocks, from the cached book, beside the reference
// `BM_document_get`, the view of the same cached book. `BM_questions_send_2000_lines`:
// the answers of a block written into a 2,000-line page after a hand edit inside the
// block, so every send merges (the page is put back between passes, untimed).
//
// Goals: `questions.open` at most the time of `document.get`; a send under 30 ms.
// The book is generated into a temporary folder and removed at the end;
// ZENIP_GEN_BOOK names another generator script.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "server/documents/documents.hpp"
#include "server/questions_feature/open_questions.hpp"
#include "server/questions_feature/page_questions.hpp"
#include "server/state/server_state.hpp"
#include "support/bench_book.hpp"
#include "support/open_book.hpp"

namespace {

namespace stdfs = std::filesystem;
using namespace zenip;

const std::string kBlock =
    "id: fragen-{n}\n"
    "questions:\n"
    "  - id: db\n"
    "    header: Database\n"
    "    question: Which database?\n"
    "    options:\n"
    "      - label: Postgres\n"
    "        recommended: true\n"
    "      - label: SQLite\n"
    "  - id: name\n"
    "    question: What name?\n";

std::string block_of(int n) {
  std::string text = kBlock;
  text.replace(text.find("{n}"), 3, std::to_string(n));
  return text;
}

std::string read_file(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_file(const stdfs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The generated book with a questions block appended to every tenth page, and a
// 2,000-line page holding one block in its middle.
void add_questions_blocks(const stdfs::path& book) {
  int n = 0;
  for (const auto& entry : stdfs::recursive_directory_iterator(book)) {
    if (entry.path().extension() != ".md" || n++ % 10 != 0) continue;
    std::ofstream(entry.path(), std::ios::app) << "\n\n```questions\n" << block_of(n) << "```\n";
    if (n >= 981) break;  // 99 here, and the long page's block
  }
  std::string long_page = "# Long\n\n";
  for (int line = 0; line < 1000; ++line) long_page += "Line " + std::to_string(line) + " of the long page.\n";
  long_page += "\n```questions\n" + block_of(0) + "```\n\n";
  for (int line = 1000; line < 1985; ++line) long_page += "Line " + std::to_string(line) + " of the long page.\n";
  write_file(book / "long.md", long_page);
}

const bench::BenchFolder& bench_folder() {
  static const bench::BenchFolder folder{"questions", add_questions_blocks};
  return folder;
}

bench::OpenBook open_book(const std::string& name) { return bench::open_bench_book(bench_folder(), name); }

void BM_document_get(benchmark::State& run) {
  auto book = open_book("get");
  for (auto _ : run) benchmark::DoNotOptimize(server::document_view(*book.state, book.document));
}
BENCHMARK(BM_document_get)->Unit(benchmark::kMillisecond);

void BM_questions_open(benchmark::State& run) {
  auto book = open_book("open");
  std::size_t listed = 0;
  for (auto _ : run) listed = server::handle_questions_open(*book.state, {book.document}).size();
  run.counters["blocks"] = static_cast<double>(listed);
}
BENCHMARK(BM_questions_open)->Unit(benchmark::kMillisecond);

void BM_questions_send_2000_lines(benchmark::State& run) {
  auto book = open_book("send");
  const stdfs::path page = bench_folder().book / "long.md";
  const std::string original = read_file(page);
  std::string edited = original;
  edited.replace(edited.find("    header: Database"), 20, "    header: Storage");
  model::QuestionsSendParams params;
  params.document = book.document;
  params.page = "long";
  params.block = "fragen-0";
  params.base = block_of(0);
  params.answers["db"].choice = {"Postgres"};
  params.answers["name"].other = "zenip";
  for (auto _ : run) {
    run.PauseTiming();
    write_file(page, edited);
    run.ResumeTiming();
    benchmark::DoNotOptimize(server::handle_questions_send(*book.state, params));
  }
  write_file(page, original);
}
BENCHMARK(BM_questions_send_2000_lines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
