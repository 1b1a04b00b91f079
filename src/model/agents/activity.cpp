/*
 * Ties each member of an activity to the key it is recorded under, in a description built on the
 * first call and shared by all later ones.
 */
#include "model/agents/activity.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<Activity>) {
  using A = Activity;
  static const Struct s = structure("Activity", {
      field<&A::document_id>("document_id"),
      field<&A::page>("page", omit_absent),
      field<&A::comment>("comment", omit_absent),
      field<&A::note>("note"),
      field<&A::since>("since"),
      field<&A::agent>("agent", defaulted),
      field<&A::status>("status", omit_absent),
      field<&A::collaborator>("collaborator", omit_absent),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::Activity);
