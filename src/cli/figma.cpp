// `figma`: the variables and text styles of a Figma file.
#include "cli/arms.hpp"
#include "cli/families.hpp"
#include "cli/print.hpp"
#include "figma/pull.hpp"

namespace zenip::cli {

CommandDef build_figma() {
  return family("figma", "Components from Figma: the variables and text styles their tokens resolve against",
                {
                    command("pull",
                            "Fetch the variables and text styles of a Figma file, with a token in FIGMA_TOKEN. "
                            "Writes ~/.config/zenip/figma/<file key>/",
                            {Arg::positional("file").required().help(
                                "File key, or a link to the file or to a node in it")}),
                });
}

FigmaCommand parse_figma_command(Matches& matches) {
  Matches m = take_subcommand(matches);
  if (m.name == "pull") return figma::Pull{take_text(m, "file")};
  unknown_subcommand(m.name);
}

namespace arms {

// The pull runs here, in the command's process: it needs no server.
void run_figma(const FigmaCommand& command) {
  std::visit([](const figma::Pull& pull) { print_json(zenip::figma::figma_pull(pull.file)); }, command);
}

}  // namespace arms

}  // namespace zenip::cli
