/*
 * Describes the records for wait conditions and for checks sent to agents, and makes their codecs.
 * Each kind of `Awaited` and `Ask` has its own table, and a union table joins them by the tag
 * `kind`. `Condition` and `Asked` flatten their union, so its keys lie beside their own. Reading
 * an `Asked` takes a path of its own: `read_asked` sorts the keys itself and hands what is left to
 * the codec of `Ask`.
 */
#include "model/shared/condition.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<AwaitedQueue>) {
  static const Struct s = variant_structure("Awaited::Queue", {field<&AwaitedQueue::queue>("queue")});
  return s;
}

const Struct& describe(Tag<AwaitedRun>) {
  static const Struct s = variant_structure("Awaited::Run", {field<&AwaitedRun::run>("run")});
  return s;
}

const Struct& describe(Tag<AwaitedPid>) {
  static const Struct s = variant_structure("Awaited::Pid", {field<&AwaitedPid::pid>("pid")});
  return s;
}

const Struct& describe(Tag<AwaitedMain>) {
  static const Struct s = variant_structure("Awaited::Main", {
      field<&AwaitedMain::branch>("branch"),
      field<&AwaitedMain::repo>("repo"),
  });
  return s;
}

const Struct& describe(Tag<AwaitedPull>) {
  static const Struct s = variant_structure("Awaited::Pull", {
      field<&AwaitedPull::repo>("repo"),
      field<&AwaitedPull::number>("number"),
      field<&AwaitedPull::until>("until"),
  });
  return s;
}

const Struct& describe(Tag<AwaitedTime>) {
  static const Struct s = variant_structure("Awaited::Time", {field<&AwaitedTime::at>("at")});
  return s;
}

const Struct& describe(Tag<AwaitedAnswers>) {
  static const Struct s = variant_structure("Awaited::Answers", {
      field<&AwaitedAnswers::page>("page"),
      field<&AwaitedAnswers::block>("block"),
  });
  return s;
}

const Struct& describe(Tag<AwaitedProperty>) {
  static const Struct s = variant_structure("Awaited::Property", {
      field<&AwaitedProperty::page>("page"),
      field<&AwaitedProperty::name>("name"),
      field<&AwaitedProperty::value>("value"),
  });
  return s;
}

const Struct& describe(Tag<AwaitedReply>) {
  static const Struct s = variant_structure("Awaited::Reply", {field<&AwaitedReply::thread>("thread")});
  return s;
}

const Union& describe(Tag<Awaited>) {
  // The tags stand in the order of the alternatives of the `Awaited` variant. A new kind has to
  // take the same position in both lists, or a tag would name the wrong record.
  static const Union u = tagged<Awaited>(
      "Awaited", "kind", {"queue", "run", "pid", "main", "pull", "time", "answers", "property", "reply"});
  return u;
}

const Struct& describe(Tag<Condition>) {
  // `awaited` is flattened, so "kind" is the union's tag and no nested object is written. The keys
  // of the awaited kinds must therefore stay clear of `text`, `met_at` and `met`.
  static const Struct s = structure("Condition", {
      field<&Condition::text>("text"),
      field<&Condition::awaited>("kind", flatten),
      field<&Condition::met_at>("met_at", omit_absent),
      field<&Condition::met>("met", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<AskCheckIn>) {
  static const Struct s = variant_structure("Ask::CheckIn", {field<&AskCheckIn::n>("n", usize)});
  return s;
}

const Struct& describe(Tag<AskNudge>) {
  static const Struct s = variant_structure("Ask::Nudge", {field<&AskNudge::n>("n", usize)});
  return s;
}

const Struct& describe(Tag<AskExpired>) {
  // This kind has no fields; its tag alone says everything.
  static const Struct s = unit_variant("Ask::Expired");
  return s;
}

const Union& describe(Tag<Ask>) {
  // Same order as in the `Ask` variant, as for `Awaited`.
  static const Union u = tagged<Ask>("Ask", "kind", {"check_in", "nudge", "expired"});
  return u;
}

const Struct& describe(Tag<Asked>) {
  // The table for `Asked` names its keys, but reading goes through `read_asked`, which spells out
  // "at" and "to" again. A key added or renamed here has to be changed there too.
  static const Struct s = structure("Asked", {
      field<&Asked::ask>("kind", flatten),
      field<&Asked::at>("at"),
      field<&Asked::to>("to", defaulted),
  });
  return s;
}

namespace {

// Reads an `Asked` from an object: `at` and `to` first, a missing `at` reported
// before anything of the check, then the remaining keys as the `Ask`.
void read_asked(Source& src, void* out) {
  auto& asked = *static_cast<Asked*>(out);
  src.read_container(Accept::object, describe(Tag<Asked>{}).expecting, [&](Shape) {
    bool have_at = false;
    bool have_to = false;
    // Holds the check's keys until the whole object has been seen, since `at` may come after them.
    // For an object with `kind`, `n` and `at`, `rest` ends up with `kind` and `n`.
    json::Content rest = json::Content::of_object();
    while (auto key = src.next_key()) {
      if (*key == "at" || *key == "to") {
        bool is_at = *key == "at";
        bool& seen = is_at ? have_at : have_to;
        // A second `at` or `to` is refused, even with the same value.
        if (seen) throw json::ReadError(duplicate_field(is_at ? "at" : "to"));
        seen = true;
        src.field = is_at ? "at" : "to";
        if (is_at) {
          detail::read_timestamp(src, asked.at);
        } else {
          detail::read_string(src, asked.to);
        }
        continue;
      }
      // Unknown and repeated keys are kept as they come; the codec of `Ask` gets them all and
      // judges them.
      rest.keys.emplace_back(*key);
      rest.items.push_back(src.read_content());
    }
    if (!have_at) throw json::ReadError(missing_field("at"));
    // `out` may already hold a value, so a missing `to` has to empty it explicitly.
    if (!have_to) asked.to.clear();
    // Runs last, so an error in the check shows up only once `at` is known to be there.
    detail::read_from_content(rest, codec_of<Ask>(), &asked.ask);
  });
}

}  // namespace
}  // namespace zenip::model

namespace zenip::record {

template <>
const Codec& codec_of<model::Asked, detail::Flavor::plain>() {
  // Starts from the usual codec and swaps the reader alone, so everything else about it stays as
  // for other records. It is built once, on first use.
  static const Codec codec = [] {
    Codec c = detail::make_codec<model::Asked, detail::Flavor::plain>();
    c.read = &model::read_asked;
    return c;
  }();
  return codec;
}

}  // namespace zenip::record

ZENIP_CODEC_MADE_HERE(zenip::model::AwaitedQueue);
ZENIP_CODEC_MADE_HERE(zenip::model::AwaitedRun);
ZENIP_CODEC_MADE_HERE(zenip::model::AwaitedPid);
ZENIP_CODEC_MADE_HERE(zenip::model::AwaitedMain);
ZENIP_CODEC_MADE_HERE(zenip::model::AwaitedPull);
ZENIP_CODEC_MADE_HERE(zenip::model::AwaitedTime);
ZENIP_CODEC_MADE_HERE(zenip::model::AwaitedAnswers);
ZENIP_CODEC_MADE_HERE(zenip::model::AwaitedProperty);
ZENIP_CODEC_MADE_HERE(zenip::model::AwaitedReply);
ZENIP_CODEC_MADE_HERE(zenip::model::Awaited);
ZENIP_CODEC_MADE_HERE(zenip::model::Condition);
ZENIP_CODEC_MADE_HERE(zenip::model::AskCheckIn);
ZENIP_CODEC_MADE_HERE(zenip::model::AskNudge);
ZENIP_CODEC_MADE_HERE(zenip::model::AskExpired);
ZENIP_CODEC_MADE_HERE(zenip::model::Ask);
ZENIP_CODEC_MADE_HERE(zenip::model::Asked);
