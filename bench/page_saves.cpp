// `page.save` in process on a 10,000-line page: after the agent changed a line far
// from the human's (`BM_page_save_after_agent_edit`, the whole save: finding the page,
// the merge under the own-writes lock, the atomic write, the commit of `page_edited`),
// beside `BM_merge_texts`, the three-way merge alone on the same three texts; and a
// save of a file nobody changed (`BM_page_save_unchanged`) beside `BM_write_file_atomic`
// of the same bytes. Goals: the merged save at most 1.5 times the merge, the unchanged
// save at most 2 times the atomic write.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "core/fs.hpp"
#include "merge/merge.hpp"
#include "model/pages/page_params.hpp"
#include "server/async/runtime.hpp"
#include "server/documents/documents.hpp"
#include "server/document_saves/saving.hpp"
#include "server/state/saver.hpp"
#include "server/state/server_state.hpp"

namespace {

namespace stdfs = std::filesystem;
using namespace zenip;

constexpr int page_lines = 10'000;

std::string page_text(int changed_line, std::string_view change) {
  std::string text = "# Plan\n\n";
  for (int line = 0; line < page_lines; ++line) {
    if (line == changed_line) {
      text += change;
    } else {
      text += "Line " + std::to_string(line) + " of the plan, with a few words to make it a real line.";
    }
    text += '\n';
  }
  return text;
}

struct SaveBook {
  stdfs::path dir;
  stdfs::path file;
  server::async::Runtime runtime{2, 2};
  std::shared_ptr<server::ServerState> state;
  std::string document;
  std::string base = page_text(-1, "");
  std::string human = page_text(100, "The human's line.");
  std::string agent = page_text(9'000, "The agent's line.");

  SaveBook() {
    char pattern[] = "/tmp/zenip-bench-XXXXXX";
    dir = ::mkdtemp(pattern);
    ::setenv("ZENIP_HOME", (dir / "home").c_str(), 1);
    stdfs::create_directories(dir / "home");
    stdfs::create_directories(dir / "book");
    file = dir / "book" / "plan.md";
    zenip::fs::write_file_atomic(file, base);
    state = server::new_server_state(dir / "home" / "state.json");
    document = server::commit_document_open(*state, dir / "book", std::nullopt, "Book", "book", std::nullopt);
    server::start_store_saver(state, runtime);  // commits wake it, as in the server
  }
  ~SaveBook() { stdfs::remove_all(dir); }
};

SaveBook& book() {
  static SaveBook shared;
  return shared;
}

void BM_merge_texts(benchmark::State& run) {
  auto& b = book();
  for (auto _ : run) benchmark::DoNotOptimize(merge::merge_texts(b.base, b.human, b.agent, false));
}

void BM_page_save_after_agent_edit(benchmark::State& run) {
  auto& b = book();
  for (auto _ : run) {
    run.PauseTiming();
    zenip::fs::write_file_atomic(b.file, b.agent);
    run.ResumeTiming();
    benchmark::DoNotOptimize(server::document_saves::handle_page_save(*b.state, {b.document, "plan", b.base, b.human, {}}));
  }
}

void BM_page_save_unchanged(benchmark::State& run) {
  auto& b = book();
  zenip::fs::write_file_atomic(b.file, b.base);
  std::string text = b.base;
  for (auto _ : run) {
    // Each save sends the file's text with one byte changed back: a write every time.
    std::string next = text;
    next[2] = next[2] == 'P' ? 'Q' : 'P';
    benchmark::DoNotOptimize(server::document_saves::handle_page_save(*b.state, {b.document, "plan", text, next, {}}));
    text = std::move(next);
  }
}

void BM_write_file_atomic(benchmark::State& run) {
  auto& b = book();
  const stdfs::path file = b.dir / "plain.md";
  for (auto _ : run) zenip::fs::write_file_atomic(file, b.base);
}

BENCHMARK(BM_merge_texts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_page_save_after_agent_edit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_page_save_unchanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_write_file_atomic)->Unit(benchmark::kMillisecond);

}  // namespace
