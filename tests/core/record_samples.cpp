/*
 * Describes the sample types to the record reader and writer: each `describe` overload is picked
 * by its `Tag` and returns a description with names, fields and options. The descriptions are
 * function-local statics, built on the first call and returned by reference from then on. Names
 * and field order are part of the behaviour under test: they appear in error messages, set the
 * positions in the array form and give the order of writing, so a change here changes the strings
 * the tests expect.
 */
#include "record_samples.hpp"

namespace zenip::samples {

using namespace record;

const Enum& describe(Tag<CommentStatus>) {
  // The order of the names is the order in which errors list them.
  static const Enum e = enumeration<CommentStatus>("CommentStatus", {"open", "resolved", "pending"});
  return e;
}

const Enum& describe(Tag<Role>) {
  static const Enum e = enumeration<Role>("Role", {"user", "agent"});
  return e;
}

const Enum& describe(Tag<Transport>) {
  static const Enum e = enumeration<Transport>("Transport", {"herdr"});
  return e;
}

const Struct& describe(Tag<Conflict>) {
  static const Struct s = structure("Conflict", {
      field<&Conflict::ours>("ours"),
      field<&Conflict::theirs>("theirs"),
  });
  return s;
}

// The options say just that an absent `state` is not written; they do not say that an unreadable
// one is dropped, so that rule is not to be found here.
const Struct& describe(Tag<Kept>) {
  static const Struct s = structure("Kept", {
      field<&Kept::name>("name"),
      field<&Kept::state>("state", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<ViewLevel>) {
  static const Struct s = structure("ViewLevel", {
      field<&ViewLevel::layout>("layout"),
      field<&ViewLevel::level>("level", omit_absent),
  });
  return s;
}

// `c` has a default but stands before the required `d`, so an array cannot leave it out and still
// give `d`.
const Struct& describe(Tag<Gap>) {
  static const Struct s = structure("Gap", {
      field<&Gap::a>("a"),
      field<&Gap::b>("b"),
      field<&Gap::c>("c", defaulted),
      field<&Gap::d>("d"),
  });
  return s;
}

const Struct& describe(Tag<Forms>) {
  using F = Forms;
  // The options cover the ways to treat a field with nothing in it: `note` is left out, `reviewer`
  // is written as null, and `tags`, `counts`, `hidden` and `size` may be missing on reading and
  // are left out when empty, false or zero.
  static const Struct s = structure("Forms", {
      field<&F::count>("count"),
      field<&F::ratio>("ratio"),
      field<&F::flag>("flag"),
      field<&F::delta>("delta"),
      field<&F::name>("name", alias("title")),
      field<&F::path>("path"),
      field<&F::at>("at"),
      field<&F::status>("status"),
      field<&F::note>("note", omit_absent),
      field<&F::reviewer>("reviewer", null_absent),
      field<&F::tags>("tags", defaulted, omit_empty),
      field<&F::counts>("counts", defaulted, omit_empty),
      field<&F::hidden>("hidden", defaulted, omit_false),
      field<&F::size>("size", defaulted, omit_zero),
      field<&F::data>("data"),
  });
  return s;
}

const Struct& describe(Tag<Strict>) {
  // With `refuse_unknown` an undeclared key is an error listing the declared fields, here just
  // `a`.
  static const Struct s = structure("Strict", {field<&Strict::a>("a")}, {.refuse_unknown = true});
  return s;
}

const Struct& describe(Tag<StrictEmpty>) {
  static const Struct s = structure("StrictEmpty", {}, {.refuse_unknown = true});
  return s;
}

const Struct& describe(Tag<Closed>) {
  static const Struct s = variant_structure("EventPayload::SessionClosed", {});
  return s;
}

const Struct& describe(Tag<AnchorNode>) {
  static const Struct s = variant_structure("Anchor::Node", {field<&AnchorNode::node>("node")});
  return s;
}

const Struct& describe(Tag<AnchorEdge>) {
  static const Struct s = variant_structure("Anchor::Edge", {
      field<&AnchorEdge::from>("from"),
      field<&AnchorEdge::to>("to"),
      field<&AnchorEdge::label>("label", omit_absent),
  });
  return s;
}

// The names stand in variant order, which matters where a tag is given as a number: 0 is `node`
// and 1 is `edge`.
const Union& describe(Tag<Anchor>) {
  static const Union u = tagged<Anchor>("Anchor", "type", {"node", "edge"});
  return u;
}

const Struct& describe(Tag<AwaitQueue>) {
  static const Struct s = variant_structure("Awaited::Queue", {field<&AwaitQueue::queue>("queue")});
  return s;
}

const Struct& describe(Tag<AwaitTime>) {
  static const Struct s = variant_structure("Awaited::Time", {field<&AwaitTime::at>("at")});
  return s;
}

const Struct& describe(Tag<AwaitMain>) {
  static const Struct s = unit_variant("Awaited::Main");
  return s;
}

const Union& describe(Tag<Awaited>) {
  static const Union u = tagged<Awaited>("Awaited", "kind", {"queue", "time", "main"});
  return u;
}

// The flattened field has no key of its own; the keys of Awaited, `kind` included, appear directly
// in the record.
const Struct& describe(Tag<Condition>) {
  static const Struct s = structure("Condition", {
      field<&Condition::text>("text"),
      field<&Condition::met_at>("met_at", omit_absent),
      field<&Condition::awaited>("", flatten),
  });
  return s;
}

const Struct& describe(Tag<Holder>) {
  static const Struct s = structure("Holder", {
      field<&Holder::value>("value"),
      field<&Holder::anchor>("anchor", omit_absent),
      field<&Holder::conflicts>("conflicts", defaulted, omit_empty),
  });
  return s;
}

// `path_string` on a list or map applies to the elements or mapped values, so a wrong entry in
// `more` or `named` is reported as "expected path string".
const Struct& describe(Tag<Located>) {
  static const Struct s = structure("Located", {
      field<&Located::root>("root", path_string),
      field<&Located::dir>("dir", path_string),
      field<&Located::more>("more", defaulted, path_string),
      field<&Located::named>("named", defaulted, path_string),
      field<&Located::limit>("limit", defaulted, usize),
  });
  return s;
}

const Struct& describe(Tag<Page>) {
  static const Struct s = structure("Page", {
      field<&Page::id>("id"),
      field<&Page::title>("title", omit_absent),
  });
  return s;
}

}  // namespace zenip::samples

namespace zenip::record {
// Takes neither a tag key nor variant names, so a mismatch can name nothing more precise than
// PropertyValue.
const Union& describe(Tag<samples::PropertyValue>) {
  static const Union u = untagged<samples::PropertyValue>("PropertyValue");
  return u;
}
}  // namespace zenip::record
