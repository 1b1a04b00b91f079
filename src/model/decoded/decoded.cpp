/*
 * Ties the members of each record to their JSON keys and turns parsed JSON values into those
 * records. A `describe` overload builds a table of fields, and `record::from_value` reads a value
 * into the record type it is asked for. The functions after the tables wrap that call and differ
 * in what a failed reading becomes: an `Error` handed back as a value, an exception with more
 * context, or an empty optional. The codec lines at the end stand outside the namespaces, name
 * their types in full and pair with the declarations in the header.
 */
#include "model/decoded/decoded.hpp"

#include <fmt/format.h>

namespace zenip {

using namespace record;

// Stands in `zenip`, not `zenip::model`, because `ErrorBody` belongs to that namespace:
// argument-dependent lookup on `Tag<ErrorBody>` searches the namespace of the type inside the tag.
const Struct& describe(Tag<ErrorBody>) {
  // A function-local static is built on the first call, once even when threads race for it, and
  // lives until the program ends. The returned reference can therefore be kept. The other tables
  // here follow the same pattern.
  static const Struct s = structure("ErrorBody", {
      field<&ErrorBody::code>("code"),
      field<&ErrorBody::message>("message"),
  });
  return s;
}

}  // namespace zenip

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<UnmatchedHook>) {
  using U = UnmatchedHook;
  static const Struct s = structure("UnmatchedHook", {
      field<&U::event>("event"),
      field<&U::at>("at"),
      field<&U::reason>("reason"),
  });
  return s;
}

const Struct& describe(Tag<StatusResult>) {
  using S = StatusResult;
  // `usize` marks the five counts but not `cursor`, which has the same C++ type, so the type of a
  // member alone does not decide its flag. The optional members take `omit_absent`; `local_url`
  // and `app_key_required` are plain members and take `defaulted`.
  static const Struct s = structure("StatusResult", {
      field<&S::version>("version"),
      field<&S::commit>("commit", omit_absent),
      field<&S::committed>("committed", omit_absent),
      field<&S::pid>("pid"),
      field<&S::url>("url"),
      field<&S::local_url>("local_url", defaulted),
      field<&S::socket>("socket"),
      field<&S::sessions>("sessions", usize),
      field<&S::documents>("documents", usize),
      field<&S::open_comments>("open_comments", usize),
      field<&S::listeners>("listeners", usize),
      field<&S::notifiers>("notifiers", usize),
      field<&S::cursor>("cursor"),
      field<&S::started_at>("started_at"),
      field<&S::app_key_required>("app_key_required", defaulted),
  });
  return s;
}

const Struct& describe(Tag<StorageTrouble>) {
  static const Struct s = structure("StorageTrouble", {
      field<&StorageTrouble::cause>("cause"),
      field<&StorageTrouble::since>("since"),
  });
  return s;
}

const Struct& describe(Tag<KeptJournal>) {
  static const Struct s = structure("KeptJournal", {
      field<&KeptJournal::journal>("journal"),
      field<&KeptJournal::kept_as>("kept_as"),
      field<&KeptJournal::offset>("offset"),
      field<&KeptJournal::damage>("damage"),
  });
  return s;
}

const Struct& describe(Tag<Place>) {
  using P = Place;
  // `session` and `name` carry no flag and are required. An answer lacking either does not read,
  // which question_place() reports as no place at all.
  static const Struct s = structure("Place", {
      field<&P::session>("session"),
      field<&P::name>("name"),
      field<&P::lead>("lead", defaulted),
      field<&P::subagent>("subagent", defaulted),
      field<&P::thread>("thread", omit_absent),
      field<&P::title>("title", omit_absent),
      field<&P::document>("document", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<Unanswered>) {
  using U = Unanswered;
  static const Struct s = structure("Unanswered", {
      field<&U::id>("id"),
      field<&U::title>("title", omit_absent),
      field<&U::waited>("waited", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<Held>) {
  using H = Held;
  // `threads` is required even when empty, and its elements are read through the table of
  // `Unanswered`. One element without its `id` fails the reading of the whole record.
  static const Struct s = structure("Held", {
      field<&H::session>("session"),
      field<&H::name>("name"),
      field<&H::threads>("threads"),
  });
  return s;
}

const Struct& describe(Tag<Rendered>) {
  using R = Rendered;
  // No key is required here, so an empty object reads as a drawing with nothing in it.
  // decode_rendered() fails on values of the wrong shape, not on missing keys.
  static const Struct s = structure("Rendered", {
      field<&R::html>("html", omit_absent),
      field<&R::data>("data", omit_absent),
      field<&R::parts>("parts", defaulted),
      field<&R::diagnostics>("diagnostics", defaulted),
  });
  return s;
}

const Struct& describe(Tag<Presence>) {
  // Lists two keys although the whole message, with its `type`, is passed in; the reading depends
  // on unlisted keys being accepted.
  static const Struct s = structure("Presence", {
      field<&Presence::focused>("focused", defaulted),
      field<&Presence::visible>("visible", defaulted),
  });
  return s;
}

const Struct& describe(Tag<Start>) {
  using S = Start;
  // Only `id` is required. `step` needs both flags: it may be missing, and when present it is read
  // as a `usize` like the counts of the status.
  static const Struct s = structure("Start", {
      field<&S::id>("id"),
      field<&S::title>("title", omit_absent),
      field<&S::steps>("steps", defaulted),
      field<&S::step>("step", omit_absent, usize),
      field<&S::command>("command", omit_absent),
      field<&S::format>("format", omit_absent),
      field<&S::thread>("thread", omit_absent),
      field<&S::pid>("pid", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<End>) {
  using E = End;
  // `state` is required although the member starts as `RunState::passed`. That initial value
  // serves records built in code; a request that leaves the state out is not taken as a passed
  // run.
  static const Struct s = structure("End", {
      field<&E::id>("id"),
      field<&E::step>("step", omit_absent, usize),
      field<&E::state>("state"),
      field<&E::exit>("exit", omit_absent),
      field<&E::message>("message", omit_absent),
      field<&E::tail>("tail", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<WatchAddParams>) {
  using W = WatchAddParams;
  // `caller` is a plain record, not an optional, so `defaulted` is what lets a request leave it
  // out. Of the nine keys only `document` must be there.
  static const Struct s = structure("WatchAddParams", {
      field<&W::document>("document"),
      field<&W::page>("page", omit_absent),
      field<&W::block>("block", omit_absent),
      field<&W::property>("property", omit_absent),
      field<&W::diagram>("diagram", omit_absent),
      field<&W::node>("node", omit_absent),
      field<&W::once>("once", defaulted),
      field<&W::caller>("caller", defaulted),
      field<&W::as>("as", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<Thread>) {
  using T = Thread;
  // `anchor` is the one required key: a stored conversation without it fails to read, while a
  // missing page, diagram, position or mark reads as none.
  static const Struct s = structure("Thread", {
      field<&T::page>("page", omit_absent),
      field<&T::diagram>("diagram", omit_absent),
      field<&T::anchor>("anchor"),
      field<&T::position>("position", omit_absent),
      field<&T::marked>("marked", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<Selection>) {
  static const Struct s = structure("Selection", {
      field<&Selection::page>("page"),
      field<&Selection::anchors>("anchors"),
  });
  return s;
}

const Struct& describe(Tag<OldReply>) {
  using R = OldReply;
  // A reply that pointed at nothing reads as an empty record, since no key is required. Entries
  // within `refs` are stricter: a `Selection` needs both its `page` and its `anchors`.
  static const Struct s = structure("OldReply", {
      field<&R::regions>("regions", defaulted),
      field<&R::marked>("marked", omit_absent),
      field<&R::refs>("refs", defaulted),
  });
  return s;
}

// Both paths return an `Error` instead of throwing it, so the caller has one to report whatever
// the server sent. Exceptions of other types still pass through.
Error reply_error(const json::value& error) {
  try {
    return Error::from_body(record::from_value<ErrorBody>(error));
  } catch (const Error& unreadable) {
    return unreadable;
  }
}

StatusResult decode_status(const json::value& answer) {
  return with_context("decoding server response", [&] { return record::from_value<StatusResult>(answer); });
}

std::optional<Place> question_place(const json::value& answer) {
  const json::object* object = answer.if_object();
  if (object == nullptr) return std::nullopt;
  const json::value* handled = object->if_contains("handled");
  const json::value* place = object->if_contains("place");
  // The order matters: the null and type tests come before get_bool(), which is meant for a value
  // already known to be a bool. With `handled` as the number 1, is_bool() is false and the result
  // is none, even if `place` would read.
  if (handled == nullptr || !handled->is_bool() || !handled->get_bool() || place == nullptr) return std::nullopt;
  try {
    return record::from_value<Place>(*place);
  } catch (const Error&) {
    return std::nullopt;
  }
}

std::optional<Held> held_threads(const json::value& answer) {
  try {
    Held held = record::from_value<Held>(answer);
    // An empty list gives the same result as an unreadable answer, so a caller that receives a
    // `Held` can count on at least one thread.
    if (held.threads.empty()) return std::nullopt;
    return held;
  } catch (const Error&) {
    return std::nullopt;
  }
}

Rendered decode_rendered(std::string_view plugin_id, const json::value& answer) {
  try {
    return record::from_value<Rendered>(answer);
  } catch (const Error& error) {
    // Builds a new error that takes over only the message of the reading error. For the plugin id
    // `chart` the text starts with "plugin `chart` answered in a shape zenip does not read: ".
    throw Error(fmt::format("plugin `{}` answered in a shape zenip does not read: {}", plugin_id, error.message()));
  }
}

// An empty result differs from a `Presence` with both members false: the first means the message
// did not read, the second that the page is neither focused nor visible.
std::optional<Presence> decode_presence(const json::value& message) {
  try {
    return record::from_value<Presence>(message);
  } catch (const Error&) {
    return std::nullopt;
  }
}

Thread read_old_thread(const json::value& conversation) {
  // Checked ahead of with_context(), so a stored array or string fails with this plain text and
  // without the "reading a thread" context.
  if (!conversation.is_object()) throw Error("a comment is an object");
  return with_context("reading a thread of the old store",
                      [&] { return record::from_value<Thread>(conversation); });
}

OldReply read_old_reply(const json::value& reply) {
  if (!reply.is_object()) throw Error("a reply is an object");
  return with_context("reading a reply of the old store", [&] { return record::from_value<OldReply>(reply); });
}

}  // namespace zenip::model

// Each line matches a `ZENIP_CODEC_MADE_ELSEWHERE` line in the header. A new record needs its
// `describe` and an entry in both lists.
ZENIP_CODEC_MADE_HERE(zenip::ErrorBody);
ZENIP_CODEC_MADE_HERE(zenip::model::UnmatchedHook);
ZENIP_CODEC_MADE_HERE(zenip::model::StatusResult);
ZENIP_CODEC_MADE_HERE(zenip::model::StorageTrouble);
ZENIP_CODEC_MADE_HERE(zenip::model::KeptJournal);
ZENIP_CODEC_MADE_HERE(zenip::model::Place);
ZENIP_CODEC_MADE_HERE(zenip::model::Unanswered);
ZENIP_CODEC_MADE_HERE(zenip::model::Held);
ZENIP_CODEC_MADE_HERE(zenip::model::Rendered);
ZENIP_CODEC_MADE_HERE(zenip::model::Presence);
ZENIP_CODEC_MADE_HERE(zenip::model::Start);
ZENIP_CODEC_MADE_HERE(zenip::model::End);
ZENIP_CODEC_MADE_HERE(zenip::model::WatchAddParams);
ZENIP_CODEC_MADE_HERE(zenip::model::Thread);
ZENIP_CODEC_MADE_HERE(zenip::model::Selection);
ZENIP_CODEC_MADE_HERE(zenip::model::OldReply);
