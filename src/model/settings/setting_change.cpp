/*
 * Binds the members of Change to their keys in one static table, built on the first call, and
 * makes the record's codec; an absent optional is left out instead of written as null.
 */
#include "model/settings/setting_change.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<Change>) {
  using C = Change;
  static const Struct s = structure("Change", {
      field<&C::setting>("setting", omit_absent),
      field<&C::from>("from", omit_absent),
      field<&C::to>("to", omit_absent),
      field<&C::pending>("pending", defaulted, omit_false),
      field<&C::restarted>("restarted", omit_absent),
      field<&C::by>("by", omit_absent),
      field<&C::reason>("reason", omit_absent),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::Change);
