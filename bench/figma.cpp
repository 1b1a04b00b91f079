// Figma blocks on a pulled file of 5,000 variables. `BM_load_hit` is a cache hit of the
// loader beside `BM_three_stats`, the three `stat` calls a hit makes (goal: within 2
// times); `BM_load_miss` loads the file anew after its figma.toml changed (goal: under
// 50 ms). `BM_render_block` draws a block using 100 tokens whose export shows 10 MB of
// pictures, beside `BM_read_and_encode`, reading the same picture files and encoding
// them in Base64 (goal: within 1.3 times).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "core/base64.hpp"
#include "core/fs.hpp"
#include "core/json.hpp"
#include "figma/block.hpp"
#include "figma/loader.hpp"

namespace {

namespace stdfs = std::filesystem;
using namespace zenip;

constexpr int variable_count = 5000;
constexpr int token_count = 100;
constexpr int picture_count = 10;
// 1 MiB, so the ten pictures hold 10 x 1,048,576 = 10,485,760 bytes before encoding.
constexpr std::size_t picture_size = 1 << 20;

struct Setup {
  stdfs::path root;
  stdfs::path folder;  // the pulled file
  stdfs::path book;
};

// Builds the JSON text that setup() writes as variables.json. Ids and names carry the index, so
// all 5,000 variables are distinct, while their colours repeat after 255 of them.
std::string variables_text() {
  json::object variables;
  for (int i = 0; i < variable_count; ++i) {
    json::object values;
    // The remainder keeps the channel between 0 and 254/255: variable 300 gets 45/255, about 0.18.
    values["m0"] = json::object{{"r", (i % 255) / 255.0}, {"g", 0.5}, {"b", 0.25}, {"a", 1}};
    values["m1"] = json::object{{"r", 0.1}, {"g", (i % 255) / 255.0}, {"b", 0.25}, {"a", 0.5}};
    variables["V:" + std::to_string(i)] = json::object{{"name", "color/c" + std::to_string(i)},
                                                       {"variableCollectionId", "C"},
                                                       {"resolvedType", "COLOR"},
                                                       {"valuesByMode", values},
                                                       {"scopes", json::array{"ALL_FILLS"}},
                                                       {"description", "a colour"}};
  }
  // The ids tie the parts together: "C" is the key each variable names as its collection, and m0
  // and m1 are the keys its values are stored under. "Theme" and "Dark" are also the words setup()
  // writes under [modes].
  json::object collection{{"name", "Theme"},
                          {"defaultModeId", "m0"},
                          {"modes", json::array{json::object{{"modeId", "m0"}, {"name", "Light"}},
                                                json::object{{"modeId", "m1"}, {"name", "Dark"}}}}};
  return json::to_compact(
      json::object{{"meta", json::object{{"variableCollections", json::object{{"C", collection}}}, {"variables", variables}}}});
}

const Setup& setup() {
  // Built by the first benchmark that asks, ahead of its timed loop, then shared by the rest, so
  // any one of them can be run alone.
  static const Setup shared = [] {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/zenip-bench-figma-XXXXXX";
    Setup s;
    s.root = ::mkdtemp(pattern);
    ::setenv("ZENIP_HOME", (s.root / "home").c_str(), 1);
    // The last folder name must stay equal to the "Bench1" that the benchmarks load and that the
    // block's `file:` line gives.
    s.folder = s.root / "home" / "figma" / "Bench1";
    stdfs::create_directories(s.folder);
    fs::write_file_atomic(s.folder / "variables.json", variables_text());
    fs::write_file_atomic(s.folder / "figma.toml", "name = \"Bench\"\n[modes]\nTheme = \"Dark\"\n");
    s.book = s.root / "book";
    stdfs::create_directories(s.book);
    std::string html = "<div data-name=\"Card\">";
    // Uses color/c0 to color/c99, which all exist as long as token_count does not exceed
    // variable_count.
    for (int i = 0; i < token_count; ++i) html += "<p style=\"color: var(--color/c" + std::to_string(i) + ")\">x</p>";
    for (int i = 0; i < picture_count; ++i) {
      const std::string name = "p" + std::to_string(i) + ".png";
      std::string bytes(picture_size, '\0');
      // Since 31 is odd, each run of 256 bytes holds every byte value once, and i shifts the
      // pattern so that no two pictures are alike. Byte 9 of p2.png is (279 + 2) & 0xFF = 25.
      for (std::size_t b = 0; b < bytes.size(); ++b) bytes[b] = char((b * 31 + i) & 0xFF);
      fs::write_file_atomic(s.book / name, bytes);
      html += "<img src=\"" + name + "\">";
    }
    fs::write_file_atomic(s.book / "card.html", html + "</div>");
    return s;
  }();
  return shared;
}

void BM_load_hit(benchmark::State& state) {
  // Called for its effects: the files and ZENIP_HOME must be in place before the first load.
  setup();
  // Lives across the whole loop and is filled by one untimed load, so the timed calls find the
  // files unchanged.
  figma::FileCache files;
  (void)figma::load_figma_settings(files, "Bench1");
  for (auto _ : state) benchmark::DoNotOptimize(figma::load_figma_settings(files, "Bench1"));
}
BENCHMARK(BM_load_hit);

void BM_three_stats(benchmark::State& state) {
  const auto& s = setup();
  // setup() writes no text-styles.json, so that stat measures the lookup of an absent file.
  const stdfs::path files[] = {s.folder / "variables.json", s.folder / "text-styles.json", s.folder / "figma.toml"};
  for (auto _ : state) {
    for (const auto& file : files) {
      struct stat info {};
      benchmark::DoNotOptimize(::stat(file.c_str(), &info));
    }
  }
}
BENCHMARK(BM_three_stats);

void BM_load_miss(benchmark::State& state) {
  const auto& s = setup();
  figma::FileCache files;
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto toml = s.folder / "figma.toml";
    // The counter gives the file a new text on each pass ("Bench 1", then "Bench 2"), and the
    // write happens while the clock is stopped. variables.json stays as it was.
    fs::write_file_atomic(toml, "name = \"Bench " + std::to_string(++n) + "\"\n");
    state.ResumeTiming();
    benchmark::DoNotOptimize(figma::load_figma_settings(files, "Bench1"));
  }
  state.SetLabel("ms per load: see Time");
}
BENCHMARK(BM_load_miss)->Unit(benchmark::kMillisecond);

void BM_render_block(benchmark::State& state) {
  const auto& s = setup();
  // Filled before the loop, which keeps the first load of the 5,000 variables out of the drawing
  // time.
  figma::FileCache files;
  (void)figma::load_figma_settings(files, "Bench1");
  for (auto _ : state) {
    // Made anew on each pass, so no html from the pass before is carried over.
    model::PluginRender block;
    block.plugin = "figma";
    block.source = "src: card.html\nfile: Bench1\n";
    figma::render_figma_block(block, {s.book, s.book}, {}, files);
    benchmark::DoNotOptimize(block.html);
  }
  // Counts the raw picture bytes, not the longer Base64 text, by the same formula as
  // BM_read_and_encode, so the two rates can be compared directly.
  state.SetBytesProcessed(state.iterations() * picture_count * picture_size);
}
BENCHMARK(BM_render_block)->Unit(benchmark::kMillisecond);

void BM_read_and_encode(benchmark::State& state) {
  const auto& s = setup();
  for (auto _ : state) {
    // Starts empty on each pass, so growing the string to about 14 MB (4 characters for every 3
    // bytes) is part of the measured time.
    std::string out;
    for (int i = 0; i < picture_count; ++i) {
      auto bytes = fs::read_regular_file(s.book / ("p" + std::to_string(i) + ".png"));
      base64::append_encoded(out, *bytes);
    }
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * picture_count * picture_size);
}
BENCHMARK(BM_read_and_encode)->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
