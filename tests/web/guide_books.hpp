#pragma once
// The book the first-frame tests load: a guide of twenty sections, each a heading and a
// paragraph long enough to wrap at every width, opened in sessions of its own, each with
// its lead agent attached (what else a test's sessions hold, it adds).
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {

// Writes the guide into `folder`/docs; answers that book's folder.
inline std::filesystem::path write_guide(const std::filesystem::path& folder) {
  std::string text = "# Guide\n\n";
  for (int section = 1; section <= 20; ++section) {
    text += "## Section " + std::to_string(section) + "\n\nParagraph " + std::to_string(section) +
            " of the guide, with words enough to wrap across the column of text at every width.\n\n";
  }
  zenip::testing::write_text(folder / "docs/index.md", text);
  return folder / "docs";
}

// Opens `book` in `count` sessions named "<prefix>-<n>", the lead agent "lead" attached
// to each; answers the books' ids, one a session.
inline std::vector<std::string> open_in_sessions(const WebServer& server, const std::filesystem::path& book, const std::string& prefix,
                                                 std::size_t count) {
  std::vector<std::string> books;
  for (std::size_t run = 0; run < count; ++run) {
    const auto session = prefix + "-" + std::to_string(run);
    books.push_back(server.open(book, session));
    run_agent(server, {"attach", "--session", session, "--agent", session + "-lead", "--name", "lead", "--label", "Claude Code"});
  }
  return books;
}

// The ids as the scripts take them, comma-separated.
inline std::string comma_separated(const std::vector<std::string>& ids) {
  std::string out;
  for (const auto& id : ids) out += (out.empty() ? "" : ",") + id;
  return out;
}

}  // namespace zenip::web::testing
