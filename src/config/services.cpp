// The tables of outside services: `linear` and `slack` (Switch), `figma`, `github`,
// `jira`, `confluence` and `gitlab`.
#include "config/records.hpp"
#include "core/record.hpp"

namespace zenip::config {

using namespace record;

// One type serves both `linear` and `slack`, so a key added here becomes legal in both tables.
const Struct& describe(Tag<Switch>) {
  static const Struct table = structure("Switch", {field<&Switch::enabled>("enabled", array_required)}, {.refuse_unknown = true});
  return table;
}

// A table holding only `file` still reads, with `enabled` and `auth` none.
const Struct& describe(Tag<Figma>) {
  static const Struct table = structure(
      "Figma",
      {
          field<&Figma::enabled>("enabled", array_required),
          field<&Figma::auth>("auth", array_required),
          field<&Figma::file>("file", array_required),
      },
      {.refuse_unknown = true});
  return table;
}

// The reader applies no default to `chips` or `pull_requests`: absent gives none, and code using
// them must take none as on.
const Struct& describe(Tag<Github>) {
  static const Struct table = structure(
      "Github",
      {
          field<&Github::enabled>("enabled", array_required),
          field<&Github::chips>("chips", array_required),
          field<&Github::pull_requests>("pull_requests", array_required),
      },
      {.refuse_unknown = true});
  return table;
}

// `chips` follows the same rule as in Github, so testing it for true alone would turn it off for
// users who never set it.
const Struct& describe(Tag<Jira>) {
  static const Struct table = structure(
      "Jira",
      {
          field<&Jira::enabled>("enabled", array_required),
          field<&Jira::site>("site", array_required),
          field<&Jira::chips>("chips", array_required),
      },
      {.refuse_unknown = true});
  return table;
}

// Unlike Jira there is no `chips` row, so that key is refused in this table.
const Struct& describe(Tag<Confluence>) {
  static const Struct table = structure(
      "Confluence",
      {
          field<&Confluence::enabled>("enabled", array_required),
          field<&Confluence::site>("site", array_required),
      },
      {.refuse_unknown = true});
  return table;
}

// `hosts = []` gives an empty list, an absent key gives none; the two stay distinguishable.
const Struct& describe(Tag<Gitlab>) {
  static const Struct table = structure(
      "Gitlab",
      {
          field<&Gitlab::enabled>("enabled", array_required),
          field<&Gitlab::hosts>("hosts", array_required),
      },
      {.refuse_unknown = true});
  return table;
}

}  // namespace zenip::config
