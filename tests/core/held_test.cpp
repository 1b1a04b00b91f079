// Held<T>: value semantics of the heap-held required value, and records that hold one
// read and write exactly as they would with the plain member in its place.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/held.hpp"
#include "core/record.hpp"
#include "core/record_outcomes.hpp"
#include "support/record_suite.hpp"

namespace zenip::held_samples {

struct Part {
  std::string name;
  std::uint32_t size = 0;
  std::vector<std::string> tags;
  bool operator==(const Part&) const = default;
};

// The same record twice, its members inline and held.
struct Plain {
  std::string id;
  Part part;                         // required
  Part spare;                        // defaulted, omitted when empty
  std::optional<std::string> owner;  // optional
  std::uint64_t count = 7;           // defaulted
  bool operator==(const Plain&) const = default;
};
struct OnHeap {
  std::string id;
  Held<Part> part;
  Held<Part> spare;
  Held<std::optional<std::string>> owner;
  Held<std::uint64_t> count = std::uint64_t{7};
  bool operator==(const OnHeap&) const = default;
};

using namespace zenip::record;

const Struct& describe(Tag<Part>) {
  static const Struct s = structure("Part", {
      field<&Part::name>("name"),
      field<&Part::size>("size", defaulted, omit_zero),
      field<&Part::tags>("tags", defaulted, omit_empty),
  });
  return s;
}

// Both carry the same name so that their errors can be compared word for word.
const Struct& describe(Tag<Plain>) {
  static const Struct s = structure("Sample", {
      field<&Plain::id>("id"),
      field<&Plain::part>("part"),
      field<&Plain::spare>("spare", defaulted, omit_empty),
      field<&Plain::owner>("owner", omit_absent),
      field<&Plain::count>("count", defaulted),
  });
  return s;
}
const Struct& describe(Tag<OnHeap>) {
  static const Struct s = structure("Sample", {
      field<&OnHeap::id>("id"),
      field<&OnHeap::part>("part"),
      field<&OnHeap::spare>("spare", defaulted, omit_empty),
      field<&OnHeap::owner>("owner", omit_absent),
      field<&OnHeap::count>("count", defaulted),
  });
  return s;
}

namespace {

TEST(HeldRecord, ReadsAndWritesAsThePlainMemberDoes) {
  const std::vector<std::string> inputs = {
      R"({"id":"a","part":{"name":"x"}})",
      R"({"id":"a","part":{"name":"x","size":2,"tags":["t"]},"spare":{"name":"s"},"owner":"o","count":3})",
      R"({"id":"a","part":{"name":"x"},"owner":null})",
      R"({"id":"a"})",                                      // a required member missing
      R"({"id":"a","part":null})",                          // null refused
      R"({"id":"a","part":{"size":2}})",                    // missing inside
      R"({"id":"a","part":{"name":"x","size":-1}})",        // out of range inside
      R"({"id":"a","part":{"name":"x"},"count":"many"})",   // wrong type
      R"({"id":"a","part":{"name":"x"},"spare":null})",     // defaulted refuses null
      R"({"id":"a","part":{"name":"x"},"part":{"name":"y"}})",
      R"(["a",{"name":"x"}])",
      R"(["a",{"name":"x"},{"name":"s"},"o",4])",
      R"(["a"])",
      R"(["a",{"name":"x"},{"name":"s"},"o",4,5])",
  };
  for (const auto& input : inputs) {
    SCOPED_TRACE(input);
    auto expected = test::outcomes<Plain>(input);
    EXPECT_EQ(test::outcomes<OnHeap>(input), expected);
    EXPECT_FALSE(expected[0].empty());
  }
  EXPECT_EQ(test::outcomes<OnHeap>(R"({"id":"a"})")[0], "missing field `part` at line 1 column 10");
}

TEST(HeldRecord, AnEmptyHeldWritesTheDefaultValue) {
  Plain plain;
  OnHeap held;  // nothing allocated: every Held reads as its default
  plain.id = held.id = "a";
  EXPECT_EQ(record::to_compact(held), record::to_compact(plain));
  EXPECT_EQ(record::to_compact(held), R"({"id":"a","part":{"name":""},"spare":{"name":""},"count":7})");
  EXPECT_EQ(record::to_value(held), record::to_value(plain));

  OnHeap moved = std::move(held);
  moved.part->name = "x";
  // A moved-from member reads as a default-made one and writes as one.
  EXPECT_EQ(record::to_compact(held.part), R"({"name":""})");
  EXPECT_EQ(record::to_compact(held.count), "0");
  EXPECT_EQ(record::to_pretty(moved), record::to_pretty(record::from_text<OnHeap>(record::to_pretty(moved))));
}

TEST(Held, ReadsAsADefaultValueUntilWrittenThrough) {
  const Held<Part> empty;
  EXPECT_EQ(empty->name, "");
  EXPECT_EQ(*empty, Part{});
  const Held<Part> another;
  EXPECT_EQ(&*empty, &*another);  // one shared default, nothing allocated per Held

  Held<Part> made;
  made->name = "x";  // non-const access makes the value first
  EXPECT_EQ(made->name, "x");
  EXPECT_EQ(empty->name, "") << "the shared default is never written";

  Held<Part> moved = std::move(made);
  EXPECT_EQ(moved->name, "x");
  EXPECT_EQ(std::as_const(made)->name, "") << "moved-from reads as default";
  EXPECT_TRUE(made == empty);
}

TEST(Held, CopiesAreDeepAndCompareByValue) {
  Held<Part> one = Part{"x", 1, {"t"}};
  Held<Part> copy = one;
  copy->name = "y";
  EXPECT_EQ(one->name, "x") << "the copy holds a value of its own";
  EXPECT_FALSE(copy == one);
  copy->name = "x";
  EXPECT_TRUE(copy == one);
  EXPECT_TRUE((one == Part{"x", 1, {"t"}}));
  EXPECT_TRUE(Held<Part>() == Held<Part>(Part{})) << "empty equals a held default";

  const Part* storage = &*copy;
  Held<Part> other = Part{"z", 2, {}};
  copy = other;  // copy-assignment reuses the held value's storage
  EXPECT_EQ(&*copy, storage);
  EXPECT_EQ(copy->name, "z");
  other->name = "w";
  EXPECT_EQ(copy->name, "z");
  copy = copy;  // self-assignment keeps the value
  EXPECT_EQ(copy->name, "z");
  copy = Held<Part>();  // assigning an empty Held empties
  EXPECT_EQ(*std::as_const(copy), Part{});

  copy = Part{"v", 0, {}};  // assignment from a value
  EXPECT_EQ(copy->name, "v");
  Held<std::optional<std::string>> owner = "lead";  // converts as the held type does
  EXPECT_EQ(**owner, "lead");
}

}  // namespace
}  // namespace zenip::held_samples
