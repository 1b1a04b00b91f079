// The root of the command tree on CLI11.
#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/cli.hpp"
#include "core/build_info.hpp"

namespace zenip::cli {
namespace {

constexpr const char* about = "Interactive docs with live diagrams, for agents and the humans reviewing their work";

constexpr const char* long_about =
    "zenip is a local docs server. An agent writes markdown pages and diagrams into your repository,\n"
    "a human reads and annotates them in the zenip app, and their notes go back to the agent.\n"
    "\n"
    "A folder of markdown files is a book: every file is a page, sub folders are sections. A page\n"
    "embeds diagrams with `![Title](model.mmd)` or a ```mermaid fence, and zenip draws them\n"
    "as interactive diagrams: pan, zoom, follow the arrows, comment on a class or a message. A\n"
    "single .mmd file opens as a diagram on its own.\n"
    "\n"
    "The agent writes the files with its own tools. zenip renders them, watches them for changes\n"
    "and collects the annotations. What the human edits in zenip, a page or an SVG picture,\n"
    "zenip writes back into the same file.\n"
    "\n"
    "  zenip validate docs/spec                      check pages, links and diagrams first\n"
    "  zenip open docs/spec --session my-work        show it, print the URL to pass on\n"
    "  zenip attach --session my-work                be told when the human answers\n"
    "  zenip comment list --session my-work          read what they wrote\n"
    "\n"
    "Outside a multiplexer, replace `attach` with `wait --since <cursor>`, which blocks until\n"
    "something happens. Every command starts the server when none is running, except `validate`,\n"
    "which only reads the files.";

struct Matches {
  bool skill = false;
  bool json = false;
  std::string shell;
};

std::unique_ptr<CLI::App> build_cli(Matches& m) {
  auto app = std::make_unique<CLI::App>(std::string(about) + "\n\n" + long_about, "zenip");
  app->set_version_flag("-V,--version", "zenip " + std::string(build::version));
  app->add_flag("--skill", m.skill, "Print the agent skill's SKILL.md to stdout and exit");
  app->add_flag("--json", m.json, "Machine readable output, also for the commands that print a summary");
  app->require_subcommand(0, 1);

  app->add_subcommand("version",
                      "This build: its version, the commit it is built from and when that commit was made. "
                      "Asks no server");
  auto* completion = app->add_subcommand("completion", "Generate shell completions");
  completion->add_option("shell", m.shell, "The shell to generate the script for")
      ->required()
      ->check(CLI::IsMember({"bash", "elvish", "fish", "powershell", "zsh"}));
  return app;
}

}  // namespace

ParseOutcome parse_cli(int argc, const char* const* argv) {
  Matches m;
  auto app = build_cli(m);
  try {
    app->parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = app->exit(e, std::cout, std::cerr);
    return {std::nullopt, code == 0 ? 0 : 2};
  }
  Cli cli{m.skill, m.json, std::nullopt};
  if (app->got_subcommand("version")) cli.command = VersionCommand{};
  if (app->got_subcommand("completion")) cli.command = CompletionCommand{m.shell};
  return {cli, 0};
}

}  // namespace zenip::cli
