/*
 * Maps a session with all it owns to one keyed record, and holds the member definitions that the
 * header only declares.
 */
#include "model/sessions/session.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<Session>) {
  using S = Session;
  // `auto_send` starts as true, so it must not get `omit_false`: a dropped false would read back
  // as true. Empty lists can be dropped because a missing key reads as empty.
  static const Struct s = structure("Session", {
      field<&S::id>("id"),
      field<&S::name>("name"),
      field<&S::cwd>("cwd"),
      field<&S::created_at>("created_at"),
      field<&S::updated_at>("updated_at"),
      field<&S::closed>("closed", defaulted),
      field<&S::brief>("brief", omit_absent),
      field<&S::title>("title", omit_absent),
      field<&S::notifier>("notifier", omit_absent),
      field<&S::collaborators>("collaborators", defaulted, omit_empty),
      field<&S::handed_back_at>("handed_back_at", omit_absent),
      field<&S::auto_send>("auto_send", defaulted),
      field<&S::auto_resolve>("auto_resolve", defaulted),
      field<&S::activities>("activities", defaulted, omit_empty),
      field<&S::permissions>("permissions", defaulted, omit_empty),
      field<&S::watches>("watches", defaulted, omit_empty),
      field<&S::queues>("queues", defaulted, omit_empty),
      field<&S::progress>("progress", defaulted, omit_empty),
  });
  return s;
}

ZENIP_RECORD_MEMBERS_MADE_HERE(Session);
// Compares every member, so a new one counts here even before it has a row in the table.
bool Session::operator==(const Session&) const = default;

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::Session);
