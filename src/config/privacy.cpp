// The `privacy` and `developer` tables.
#include "config/records.hpp"
#include "core/record.hpp"

namespace zenip::config {

using namespace record;

// external_images is text and link_previews a flag, so the two keys take different kinds of value.
const Struct& describe(Tag<Privacy>) {
  static const Struct table = structure(
      "Privacy",
      {
          field<&Privacy::external_images>("external_images", array_required),
          field<&Privacy::link_previews>("link_previews", array_required),
      },
      {.refuse_unknown = true});
  return table;
}

// Both waits are unsigned 64-bit counts of seconds. An absent one stays none, which differs from
// an explicit 0, so code using it must supply its own fallback.
const Struct& describe(Tag<Developer>) {
  static const Struct table = structure(
      "Developer",
      {
          field<&Developer::log>("log", array_required),
          field<&Developer::permission_wait>("permission_wait", array_required),
          field<&Developer::github_refresh>("github_refresh", array_required),
          field<&Developer::desktop>("desktop", array_required),
      },
      {.refuse_unknown = true});
  return table;
}

}  // namespace zenip::config
