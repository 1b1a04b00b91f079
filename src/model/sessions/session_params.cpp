// The parameter records of the session methods, one table each.
#include "model/sessions/session_params.hpp"

namespace zenip::model {

// The order of the entries is part of the format, because a caller may send an array in place of
// an object: ["plan", "/tmp", "first draft"] fills name, cwd and brief in turn. A field put in the
// middle would shift what such callers send. The table is a function-local static, built on the
// first call, so the returned reference stays good for later calls.
const record::Struct& describe(record::Tag<SessionCreateParams>) {
  using namespace record;
  using P = SessionCreateParams;
  static const Struct s = structure("SessionCreateParams", {
      field<&P::name>("name"),
      field<&P::cwd>("cwd", path_string),
      field<&P::brief>("brief"),
  });
  return s;
}

// A plain bool cannot say that it was left out, so include_closed is marked defaulted and keeps
// the struct's false. known stays optional because no map and an empty map differ: an empty one
// still asks for fingerprints.
const record::Struct& describe(record::Tag<SessionListParams>) {
  using P = SessionListParams;
  static const record::Struct s = record::structure("SessionListParams", {
      record::field<&P::include_closed>("include_closed", record::defaulted),
      record::field<&P::known>("known", record::omit_absent),
  });
  return s;
}

// target comes first, so an array call names the session before the new value. An absent brief and
// an empty one are different values in the record.
const record::Struct& describe(record::Tag<BriefParams>) {
  static const record::Struct s = record::structure(
      "BriefParams", {record::field<&BriefParams::target>("target"), record::field<&BriefParams::brief>("brief")});
  return s;
}

const record::Struct& describe(record::Tag<TitleParams>) {
  static const record::Struct s = record::structure(
      "TitleParams", {record::field<&TitleParams::target>("target"), record::field<&TitleParams::title>("title")});
  return s;
}

// Unlike include_closed above, on carries no defaulted mark, so the false in the struct is not
// declared here as the value of a missing key.
const record::Struct& describe(record::Tag<AutoSendParams>) {
  static const record::Struct s = record::structure(
      "AutoSendParams", {record::field<&AutoSendParams::target>("target"), record::field<&AutoSendParams::on>("on")});
  return s;
}

// Both fields are optional, so a record with both or with neither can be represented. This table
// does not choose between them.
const record::Struct& describe(record::Tag<ProbeParams>) {
  static const record::Struct s = record::structure(
      "ProbeParams", {record::field<&ProbeParams::target>("target"), record::field<&ProbeParams::name>("name")});
  return s;
}

const record::Struct& describe(record::Tag<RevealParams>) {
  static const record::Struct s = record::structure(
      "RevealParams", {record::field<&RevealParams::target>("target"), record::field<&RevealParams::name>("name")});
  return s;
}

// flatten puts the session's keys at the same level as the others, so a key added here must not
// repeat one of Session's own. Entries are listed in the order they are written.
const record::Struct& describe(record::Tag<SessionResult>) {
  using namespace record;
  using R = SessionResult;
  static const Struct s = structure("SessionResult", {
      field<&R::session>("session", flatten),
      // Before the answer's own keys, which close the object in their fixed order.
      field<&R::status_groups>("status_groups", omit_empty),
      field<&R::url>("url"),
      field<&R::documents>("documents"),
      field<&R::open_comments>("open_comments"),
      field<&R::unread_comments>("unread_comments"),
      field<&R::listeners>("listeners"),
      field<&R::cursor>("cursor"),
  });
  return s;
}

// The flattening nests: entry brings in the keys of SessionResult, which itself brings in those of
// Session, so v ends up beside them all in one object.
const record::Struct& describe(record::Tag<ListedSession>) {
  using namespace record;
  static const Struct s = structure("ListedSession", {
      field<&ListedSession::entry>("entry", flatten),
      field<&ListedSession::v>("v", omit_absent),
  });
  return s;
}

// Untagged means that no key names the alternative; a stub and a full session are told apart by
// their shape alone.
const record::Union& describe(record::Tag<SessionEntry>) {
  static const record::Union u = record::untagged<SessionEntry>("SessionEntry");
  return u;
}

}  // namespace zenip::model

// Each line here pairs with a ZENIP_CODEC_MADE_ELSEWHERE line in the header, so a new codec needs
// both.
ZENIP_CODEC_MADE_HERE(zenip::model::SessionCreateParams);
ZENIP_CODEC_MADE_HERE(zenip::model::ListedSession);
ZENIP_CODEC_MADE_HERE(zenip::model::SessionEntry);
ZENIP_CODEC_MADE_HERE(zenip::model::SessionListParams);
ZENIP_CODEC_MADE_HERE(zenip::model::BriefParams);
ZENIP_CODEC_MADE_HERE(zenip::model::TitleParams);
ZENIP_CODEC_MADE_HERE(zenip::model::AutoSendParams);
ZENIP_CODEC_MADE_HERE(zenip::model::ProbeParams);
ZENIP_CODEC_MADE_HERE(zenip::model::RevealParams);
