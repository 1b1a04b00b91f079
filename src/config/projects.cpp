// The `projects` table: the user's project rules.
#include "config/records.hpp"
#include "core/record.hpp"

namespace zenip::config {

using namespace record;

// Read as its text, or as a table whose one key is the text (`root = { outermost = {} }`).
const Enum& describe(Tag<RootChoice>) {
  static const Enum e = enumeration<RootChoice>("RootChoice", {"nearest", "outermost"});
  return e;
}

const Struct& describe(Tag<Rule>) {
  static const Struct table = structure(
      "Rule",
      {
          field<&Rule::kind>("kind"),
          field<&Rule::marker>("marker"),
          field<&Rule::root>("root", defaulted),
          field<&Rule::contains>("contains"),
      },
      {.refuse_unknown = true});
  return table;
}

const Struct& describe(Tag<ProjectsConfig>) {
  static const Struct table =
      structure("ProjectsConfig", {field<&ProjectsConfig::rules>("rules", defaulted)}, {.refuse_unknown = true});
  return table;
}

}  // namespace zenip::config
