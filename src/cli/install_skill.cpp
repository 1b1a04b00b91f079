// `install-skill`: write the agent skill into an agent's skill folder.
#include "cli/families.hpp"

namespace zenip::cli {

CommandDef build_install_skill() {
  // The accepted words come from SkillAgent, the same enum the parser below converts to, so the
  // two stay in step.
  return command(
      "install-skill",
      "Teach an agent to use zenip by writing its skill: SKILL.md and the reference files next to it",
      {
          Arg::option("agent").short_name('a').multiple().choices<SkillAgent>().help(
              "Agents to install the skill for. Defaults to claude"),
          Arg::flag("print").help("Print SKILL.md instead of writing the skill"),
          Arg::flag("force").help("Overwrite a skill whose SKILL.md was edited by hand"),
      });
}

InstallSkillArgs parse_install_skill_args(Matches& m) {
  InstallSkillArgs args;
  // The option is repeatable and each word is converted on its own. Without `--agent` the list
  // stays empty: the default named in the help is not filled in here.
  for (const std::string& word : take_list(m, "agent")) args.agent.push_back(to_enum<SkillAgent>("agent", word));
  args.print = take_flag(m, "print");
  args.force = take_flag(m, "force");
  return args;
}

}  // namespace zenip::cli
