// The `dictation` and `editors` tables.
#include "config/records.hpp"
#include "core/record.hpp"

namespace zenip::config {

using namespace record;

// Each key is read independently: `cleanup_agent` may be set while `cleanup` is absent, which
// leaves the flag none rather than false. The jev_key row reads a secret into the record.
const Struct& describe(Tag<Dictation>) {
  static const Struct table = structure(
      "Dictation",
      {
          field<&Dictation::cleanup>("cleanup", array_required),
          field<&Dictation::cleanup_agent>("cleanup_agent", array_required),
          field<&Dictation::language>("language", array_required),
          field<&Dictation::learn>("learn", array_required),
          field<&Dictation::index>("index", array_required),
          field<&Dictation::index_agent>("index_agent", array_required),
          field<&Dictation::jira_site>("jira_site", array_required),
          field<&Dictation::jev_key>("jev_key", array_required),
      },
      {.refuse_unknown = true});
  return table;
}

// `default` is a C++ keyword, hence the member default_ beside the unchanged key. `kinds` is a
// plain map and comes out empty when absent, while the other two become none.
const Struct& describe(Tag<EditorsConfig>) {
  static const Struct table = structure(
      "EditorsConfig",
      {
          field<&EditorsConfig::enabled>("enabled", array_required),
          field<&EditorsConfig::default_>("default", array_required),
          field<&EditorsConfig::kinds>("kinds", defaulted),
      },
      {.refuse_unknown = true});
  return table;
}

}  // namespace zenip::config
