// The guide the browser tests of the floating boxes and the conversations panel read:
// thirty sections of a paragraph each, so that "On this page" and the text run below the
// window at every size, beside a file of the project (src/lib.rs) a message can point
// at, opened as a book of the session "desk" with its lead attached. Each test adds the
// agents and conversations it needs.
#pragma once

#include <filesystem>
#include <string>

#include "support/scoped.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {

struct GuideBook {
  WebServer server;
  std::filesystem::path folder = server.folder("guide");
  std::string book;

  GuideBook() {
    std::string text = "# Guide\n\n";
    for (int section = 1; section <= 30; ++section) {
      text += "## Section " + std::to_string(section) + "\n\nParagraph " + std::to_string(section) +
              " of the guide, with words enough to wrap across the column of text at every width.\n\n";
    }
    zenip::testing::write_text(folder / "docs/index.md", text);
    zenip::testing::write_text(folder / "src/lib.rs", "pub fn one() -> u32 {\n    1\n}\n");
    book = server.open(folder / "docs", "desk");
    run_agent(server, {"attach", "--session", "desk", "--agent", "desk-lead", "--name", "lead", "--label", "Claude Code"});
  }

  // The lead's delegate in herdr pane w1:p7, whose permission request a script makes.
  void attach_delegate() const { run_agent(server, {"attach", "--session", "desk", "--name", "coder", "--parent", "lead"}, "w1:p7"); }

  // A conversation on the fifth paragraph.
  void ask_about_paragraph_5() const {
    run_agent(server, {"comment", "add", book, "Is paragraph 5 clear?", "--page", "index", "--block", "section-5/1"});
  }

  // A conversation whose message points at the project's src/lib.rs.
  void point_at_the_library() const {
    run_agent(server, {"comment", "add", book, "Look at the library", "--page", "index", "--file", (folder / "src/lib.rs").string(),
                       "--root", folder.string()});
  }
};

}  // namespace zenip::web::testing
