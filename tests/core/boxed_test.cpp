// Boxed<T>: value semantics of the heap-held optional, and records that hold one read
// and write exactly as they would with a std::optional in its place.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/boxed.hpp"
#include "core/record.hpp"
#include "core/record_outcomes.hpp"
#include "support/record_suite.hpp"

namespace zenip::boxed_samples {

struct Inner {
  std::string name;
  std::uint32_t size = 0;
  std::vector<std::string> tags;
  bool operator==(const Inner&) const = default;
};

// The same record twice, its optional members inline and boxed.
struct Inline {
  std::string id;
  std::optional<Inner> first;   // omitted when absent
  std::optional<Inner> second;  // null when absent
  std::optional<Inner> third;   // written always
  bool operator==(const Inline&) const = default;
};
// Members match Inline in name and order, and both descriptions list them in that same order. This
// matters for the inputs written as arrays, where fields go by position.
struct Held {
  std::string id;
  Boxed<Inner> first;
  Boxed<Inner> second;
  Boxed<Inner> third;
  bool operator==(const Held&) const = default;
};

using namespace zenip::record;

// Argument-dependent lookup finds this overload through Tag<Inner>, whose template argument brings
// in this namespace, so it has to stay beside Inner. The static is built on the first call and
// shared afterwards.
const Struct& describe(Tag<Inner>) {
  static const Struct s = structure("Inner", {
      field<&Inner::name>("name"),
      field<&Inner::size>("size", defaulted, omit_zero),
      field<&Inner::tags>("tags", defaulted, omit_empty),
  });
  return s;
}

// Both carry the same name so that their errors can be compared word for word.
const Struct& describe(Tag<Inline>) {
  static const Struct s = structure("Sample", {
      field<&Inline::id>("id"),
      field<&Inline::first>("first", omit_absent),
      field<&Inline::second>("second", null_absent),
      field<&Inline::third>("third"),
  });
  return s;
}
const Struct& describe(Tag<Held>) {
  static const Struct s = structure("Sample", {
      field<&Held::id>("id"),
      field<&Held::first>("first", omit_absent),
      field<&Held::second>("second", null_absent),
      field<&Held::third>("third"),
  });
  return s;
}

namespace {

TEST(BoxedRecord, ReadsAndWritesAsAnOptionalDoes) {
  // Beyond plain objects these cover a repeated key, a `first` without `name`, which has no
  // default, a negative size for an unsigned field, and positional arrays that are too short or
  // one element too long.
  const std::vector<std::string> inputs = {
      R"({"id":"a"})",
      R"({"id":"a","first":null,"second":null,"third":null})",
      R"({"id":"a","first":{"name":"x"},"second":{"name":"y","size":3},"third":{"name":"z","tags":["t"]}})",
      R"({"id":"a","first":{"name":"x"},"first":{"name":"y"}})",
      R"({"id":"a","first":{"size":2}})",
      R"({"id":"a","second":"text"})",
      R"({"id":"a","third":{"name":"z","size":-1}})",
      R"({"id":"a","third":[]})",
      R"(["a",{"name":"x"},null,{"name":"z"}])",
      R"(["a"])",
      R"(["a",{"name":"x"},null,{"name":"z"},1])",
      R"({"first":{"name":"x"}})",
  };
  for (const auto& input : inputs) {
    SCOPED_TRACE(input);
    auto expected = test::outcomes<Inline>(input);
    EXPECT_EQ(test::outcomes<Held>(input), expected);
    // Two empty results would compare equal too, so this makes sure that there was something to
    // compare.
    EXPECT_FALSE(expected[0].empty());
  }
}

TEST(BoxedRecord, WritesEachPresenceRuleLikeAnOptional) {
  Inline a;
  Held b;
  a.id = b.id = "a";
  EXPECT_EQ(record::to_pretty(b), record::to_pretty(a));
  // The box is assigned first and its result then goes into the std::optional, so both records
  // hold equal values. `second` stays absent and exercises the null rule.
  a.first = b.first = Inner{"x", 1, {"t"}};
  a.third = b.third = Inner{"z", 0, {}};
  EXPECT_EQ(record::to_pretty(b), record::to_pretty(a));
  // `third` has size 0 and no tags, which omit_zero and omit_empty leave out, while `first` shows
  // both.
  EXPECT_EQ(record::to_compact(b), R"({"id":"a","first":{"name":"x","size":1,"tags":["t"]},"second":null,"third":{"name":"z"}})");
  EXPECT_EQ(record::to_value(b), record::to_value(a));
}

TEST(Boxed, CopiesAreDeepAndCompareByValue) {
  Boxed<Inner> empty;
  Boxed<Inner> one = Inner{"x", 1, {}};
  EXPECT_FALSE(empty);
  EXPECT_TRUE(empty == std::nullopt);
  ASSERT_TRUE(one.has_value());
  EXPECT_EQ(one->name, "x");

  Boxed<Inner> copy = one;
  copy->name = "y";
  EXPECT_EQ(one->name, "x");  // the copy holds a value of its own
  EXPECT_FALSE(copy == one);
  copy->name = "x";
  EXPECT_TRUE(copy == one);
  // The extra parentheses keep the preprocessor from splitting the macro argument at the commas
  // within the braces.
  EXPECT_TRUE((one == Inner{"x", 1, {}}));
  EXPECT_FALSE(empty == one);
  EXPECT_TRUE(empty == Boxed<Inner>());

  copy = empty;  // assigning an empty box empties
  EXPECT_FALSE(copy);
  copy = one;
  // An assignment that freed the old value before copying would lose it here.
  copy = copy;  // self-assignment keeps the value
  EXPECT_TRUE(copy == one);

  // Only the target is checked; the test does not rely on what the source holds after the move.
  Boxed<Inner> moved = std::move(copy);
  EXPECT_TRUE(moved == one);

  moved = std::nullopt;
  EXPECT_FALSE(moved);
  EXPECT_THROW((void)moved.value(), std::bad_optional_access);
  EXPECT_EQ(moved.value_or(Inner{"d", 0, {}}).name, "d");

  // emplace without arguments builds a default Inner in the empty box and returns a reference to
  // it, so the name can be set directly.
  moved.emplace().name = "e";
  EXPECT_EQ(moved.value().name, "e");
  moved.reset();
  EXPECT_FALSE(moved.has_value());
}

TEST(Boxed, ConvertsToAndFromStdOptional) {
  std::optional<Inner> none;
  std::optional<Inner> some = Inner{"x", 2, {}};
  // Copy initialisation accepts only implicit conversions, so these lines and `back` below would
  // stop compiling if the conversions were made explicit.
  Boxed<Inner> from_none = none;
  Boxed<Inner> from_some = some;
  EXPECT_FALSE(from_none);
  EXPECT_TRUE(from_some == some);
  std::optional<Inner> back = from_some;
  EXPECT_EQ(back, some);
  from_some = none;
  EXPECT_FALSE(from_some);
  EXPECT_EQ(from_none.optional(), std::nullopt);
}

}  // namespace
}  // namespace zenip::boxed_samples
