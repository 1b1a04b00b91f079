// The `shortcuts` table: one key combination per action of the pages.
#include "config/records.hpp"
#include "core/record.hpp"

namespace zenip::config {

using namespace record;

// The table is a function-local static: it is built on the first call, initialised once even if
// threads race, and each call returns a reference to that same object.
const Struct& describe(Tag<Shortcuts>) {
  // Each row ties a member pointer to the key name used in the text. The compiler rejects a member
  // that does not exist, but it checks neither that the string matches the member name nor that
  // each member of `Shortcuts` has a row. A new action therefore needs both the member and a row
  // here, and with `refuse_unknown` set, a renamed string stops the old spelling from being a
  // known key.
  static const Struct table = structure(
      "Shortcuts",
      {
          field<&Shortcuts::pick>("pick", array_required),
          field<&Shortcuts::reopen_tab>("reopen_tab", array_required),
          field<&Shortcuts::review_target>("review_target", array_required),
          field<&Shortcuts::review_next>("review_next", array_required),
          field<&Shortcuts::review_previous>("review_previous", array_required),
          field<&Shortcuts::review_find_file>("review_find_file", array_required),
          field<&Shortcuts::move_page>("move_page", array_required),
          field<&Shortcuts::reveal_page>("reveal_page", array_required),
          field<&Shortcuts::copy_block_link>("copy_block_link", array_required),
          field<&Shortcuts::turn_into_text>("turn_into_text", array_required),
          field<&Shortcuts::turn_into_heading_1>("turn_into_heading_1", array_required),
          field<&Shortcuts::turn_into_heading_2>("turn_into_heading_2", array_required),
          field<&Shortcuts::turn_into_heading_3>("turn_into_heading_3", array_required),
          field<&Shortcuts::turn_into_task>("turn_into_task", array_required),
          field<&Shortcuts::turn_into_bullet>("turn_into_bullet", array_required),
          field<&Shortcuts::turn_into_numbered>("turn_into_numbered", array_required),
          field<&Shortcuts::turn_into_toggle>("turn_into_toggle", array_required),
          field<&Shortcuts::turn_into_code>("turn_into_code", array_required),
          field<&Shortcuts::turn_into_page>("turn_into_page", array_required),
          field<&Shortcuts::hide_ui>("hide_ui", array_required),
          field<&Shortcuts::focus_all>("focus_all", array_required),
          field<&Shortcuts::focus_conversation>("focus_conversation", array_required),
          field<&Shortcuts::focus_code>("focus_code", array_required),
      },
      {.refuse_unknown = true});
  // The reference stays valid until static objects are destroyed at exit.
  return table;
}

}  // namespace zenip::config
