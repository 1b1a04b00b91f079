// The skill is the agent's manual: every command it shows must be one the command line
// takes, every block it shows must read without an error, and every section a hook
// message names must be there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "cli/cli.hpp"
#include "figma/block_text.hpp"
#include "format/block_checks.hpp"
#include "hook/ask_question.hpp"
#include "model/decoded/decoded.hpp"
#include "questions/questions_block.hpp"
#include "render/embed_reference.hpp"
#include "render/view_reader.hpp"
#include "requests/request_file.hpp"
#include "skill/skill.hpp"
#include "skill/skill_markdown.hpp"
#include "support/patterns.hpp"
#include "support/scoped.hpp"

namespace zenip::skill {
namespace {

using testing::Fence;

std::string skill_text() {
  for (const auto& file : skill_files()) {
    if (file.name == "SKILL.md") return std::string(file.text);
  }
  return {};
}

TEST(SkillText, EveryShownCommandParses) {
  std::size_t commands = 0;
  for (const auto& file : skill_files()) {
    for (const auto& shown : testing::shown_commands(file.text)) {
      ++commands;
      std::vector<std::string> argv{"zenip"};
      argv.insert(argv.end(), shown.words.begin(), shown.words.end());
      const cli::ParseOutcome outcome = cli::parse_command_line(argv);
      EXPECT_EQ(outcome.exit_code, 0) << file.name << ": " << shown.text << "\n" << outcome.text;
    }
  }
  // A manual that shows no commands is no manual; this also keeps the scan honest.
  EXPECT_GT(commands, 200u);
}

// A reply's `--for` is retired (the server answers it with "--for counts no more"): the
// manual shows no reply that gives it, so no agent learns it from there.
TEST(SkillText, NoShownReplyGivesTheRetiredFor) {
  for (const auto& file : skill_files()) {
    for (const auto& shown : testing::shown_commands(file.text)) {
      if (shown.words.size() < 2 || shown.words[0] != "comment" || shown.words[1] != "reply") continue;
      EXPECT_EQ(std::find(shown.words.begin(), shown.words.end(), "--for"), shown.words.end())
          << file.name << ": " << shown.text;
    }
  }
}

std::vector<std::string> block_problems(const Fence& fence) {
  std::vector<std::string> problems;
  if (fence.info == "questions") {
    for (const auto& d : questions::read_questions_block(fence.body).diagnostics) problems.push_back(d.message);
  } else if (fence.info == "view") {
    for (const auto& d : render::parse_view_spec(fence.body).diagnostics) problems.push_back(d.message);
  } else if (fence.info == "embed") {
    for (const auto& f : render::parse_block_reference(fence.body)) problems.push_back(f.message);
  } else if (fence.info == "progress") {
    for (const auto& d : format::check_progress_block(fence.body)) problems.push_back(d.message);
  } else if (fence.info == "queue") {
    for (const auto& d : format::check_queue_block(fence.body)) problems.push_back(d.message);
  } else if (fence.info == "figma") {
    for (const auto& d : figma::parse_figma_block(fence.body).diagnostics) problems.push_back(d.message);
  } else if (fence.info == "http") {
    if (requests::parse_http_file(fence.body).requests.empty()) problems.push_back("no request");
  }
  return problems;
}

TEST(SkillText, EveryShownBlockReads) {
  std::set<std::string> kinds;
  for (const auto& file : skill_files()) {
    for (const auto& fence : testing::fences(file.text)) {
      kinds.insert(fence.info);
      for (const auto& problem : block_problems(fence)) {
        ADD_FAILURE() << file.name << " line " << fence.line << ", ```" << fence.info << ": " << problem << "\n"
                      << fence.body;
      }
    }
  }
  for (const char* kind : {"questions", "view", "embed", "progress", "queue", "http", "figma"}) {
    EXPECT_TRUE(kinds.contains(kind)) << "the skill shows no ```" << kind << " block";
  }
}

// A block of another page is embedded by a fenced `embed` block alone: a picture line
// whose target is a page (`![The loop](07-diagrams.md#diagrams)`) is drawn as a picture
// that is not there. No example of the manual, in its text or its fences, shows one.
TEST(SkillText, NoShownPictureTargetsAPage) {
  const std::string picture_of_a_page(R"(!\[[^\]]*\]\(([^)#\s]*\.md)(?:#[^)]*)?\))");
  for (const auto& file : skill_files()) {
    for (const auto& match : zenip::testing::all_matches(std::string(file.text), picture_of_a_page)) {
      ADD_FAILURE() << file.name << " shows a picture of the page " << match[1].value_or("");
    }
  }
}

std::vector<std::string> quoted_names(const std::string& text, const std::string& pattern) {
  std::vector<std::string> names;
  for (const auto& match : zenip::testing::all_matches(text, pattern)) names.push_back(match[1].value_or(""));
  return names;
}

void expect_sections(const std::vector<std::string>& names, const std::string& where) {
  const auto sections = testing::headings(skill_text());
  for (const auto& name : names) {
    EXPECT_NE(std::find(sections.begin(), sections.end(), name), sections.end())
        << where << " names the section \"" << name << "\", which SKILL.md lacks";
  }
}

TEST(SkillText, TheAskQuestionHookNamesSectionsTheSkillHas) {
  const std::string named("\"([^\"]+)\" in zenip's skill");
  model::Place in_thread{"parser-work", "lead", true, false, "c12", "Reader", "d1"};
  model::Place on_page{"parser-work", "lead", true, false, std::nullopt, std::nullopt, "d1"};
  model::Place nowhere{"parser-work", "lead", true, false, std::nullopt, std::nullopt, std::nullopt};
  for (const auto& place : {in_thread, on_page, nowhere}) {
    const auto names = quoted_names(hook::ask_question_reason(place, "questions:\n  - id: a\n"), named);
    EXPECT_FALSE(names.empty());
    expect_sections(names, "the ask-question hook");
  }
}

// Hook messages and push texts are written in the sources; a section one of them
// names in a later change is caught here without a new test.
TEST(SkillText, EveryMessageOfTheSourcesNamesSectionsTheSkillHas) {
  const std::string named(R"re(\\"([^"\\]+)\\" in zenip's skill)re");
  const auto sources = std::filesystem::path(ZENIP_FIXTURES_DIR) / ".." / ".." / "src";
  std::size_t named_count = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(sources)) {
    if (entry.path().extension() != ".cpp" && entry.path().extension() != ".hpp") continue;
    const auto names = quoted_names(zenip::testing::read_text(entry.path()), named);
    named_count += names.size();
    expect_sections(names, entry.path().filename().string());
  }
  EXPECT_GT(named_count, 0u);
}

TEST(SkillText, CrossReferencesLeadSomewhere) {
  const std::string page_named("`(reference/[a-z-]+\\.md)`");
  const std::string section_named("(?:see|See) \"([^\"]+)\"|\"([^\"]+)\" in `SKILL.md`");
  std::set<std::string> pages;
  for (const auto& file : skill_files()) pages.insert(std::string(file.name));
  for (const auto& file : skill_files()) {
    const std::string text(file.text);
    for (const auto& page : quoted_names(text, page_named)) EXPECT_TRUE(pages.contains(page)) << file.name << ": " << page;
    std::vector<std::string> sections;
    for (const auto& match : zenip::testing::all_matches(text, section_named)) {
      sections.push_back(match[1] ? *match[1] : match[2].value_or(""));
    }
    expect_sections(sections, std::string(file.name));
  }
}

}  // namespace
}  // namespace zenip::skill
