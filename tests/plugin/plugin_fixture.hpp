#pragma once
// Plugin folders for the tests: a manifest written into a temporary folder, with a
// server half that is the python stand-in of tests/fakes/plugin (it records each
// request line in the folder's .requests.log).
#include <filesystem>
#include <string>
#include <vector>

#include "core/text.hpp"
#include "support/scoped.hpp"

namespace zenip::plugin::testing {

inline std::filesystem::path stand_in_script() {
  return std::filesystem::path(ZENIP_FIXTURES_DIR).parent_path() / "fakes" / "plugin" / "stand-in.py";
}

// A plugin folder `dir` with id `id` drawing ```<fence>, its server half the stand-in
// with `arguments`, and a browser half dist/main.js.
inline void write_stand_in_plugin(const std::filesystem::path& dir, const std::string& id,
                                  const std::string& fence = "cards", const std::string& arguments = "") {
  std::string command = "[\"/usr/bin/python3\", \"" + stand_in_script().string() + "\"";
  for (auto word : text::split_lines(arguments)) {
    if (!word.empty()) command += ", \"" + std::string(word) + "\"";
  }
  command += "]";
  zenip::testing::write_text(dir / "zenip-plugin.toml",
                             "id = \"" + id + "\"\nfences = [\"" + fence + "\"]\n[server]\ncommand = " + command +
                                 "\n[browser]\nmodule = \"./dist/main.js\"\n[[blocks]]\nfence = \"" + fence +
                                 "\"\ntitle = \"Cards\"\nexample = \"engine: one task\"\n");
  zenip::testing::write_text(dir / "dist" / "main.js", "export function mount() {}\n");
}

// The request lines the stand-in in `dir` received, in order.
inline std::vector<std::string> recorded_requests(const std::filesystem::path& dir) {
  std::vector<std::string> lines;
  auto text = zenip::testing::read_text(dir / ".requests.log");
  for (auto line : text::split_lines(text, text::LineEnds::final_feed_ends)) lines.emplace_back(line);
  return lines;
}

}  // namespace zenip::plugin::testing
