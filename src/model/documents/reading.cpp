/*
 * Holds the field tables of the reading place and the one operation that changes a stored reading,
 * following a page's rename.
 */
#include "model/documents/reading.hpp"

#include <algorithm>

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<ReadingPlace>) {
  using P = ReadingPlace;
  static const Struct s = structure("ReadingPlace", {
      field<&P::block>("block"),
      field<&P::share>("share"),
  });
  return s;
}

const Struct& describe(Tag<Reading>) {
  using R = Reading;
  static const Struct s = structure("Reading", {
      field<&R::page>("page"),
      field<&R::above>("above", defaulted, omit_empty),
      field<&R::diagram>("diagram", omit_absent),
      field<&R::place>("place", omit_absent),
      field<&R::scroll>("scroll", defaulted),
      field<&R::conversation>("conversation", omit_absent),
      field<&R::thread_view>("thread_view", omit_absent),
      field<&R::conversation_scroll>("conversation_scroll", omit_absent),
      field<&R::peek>("peek", omit_absent),
      field<&R::focus>("focus", omit_absent),
      field<&R::at>("at"),
  });
  return s;
}

// Only whole keys match: renaming "a" to "c" turns above {"b", "a"} into {"b", "c"} and leaves
// "a/b" alone. `from` must not view reading.page itself, which may be overwritten before `above`
// is searched.
void rename_page(Reading& reading, std::string_view from, std::string_view to) {
  if (reading.page == from) reading.page = to;
  std::replace(reading.above.begin(), reading.above.end(), std::string(from), std::string(to));
}

// Defaulted here and not in the class, so the member-by-member comparison, json values included,
// is generated in this file alone.
bool Reading::operator==(const Reading&) const = default;

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::ReadingPlace);
ZENIP_CODEC_MADE_HERE(zenip::model::Reading);
