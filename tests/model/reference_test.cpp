/*
 * Checks the reading and writing of references, of the parts they hold and of the untagged
 * `ContextEntry` and `RefInput`. Three builders give samples that serve both the generic rules and
 * the golden files, so a changed sample must be matched by its fixture. The case tables then cover
 * what the samples cannot: wrong types, absent keys, array forms and the choice between variants.
 * Rows with more than two strings mark inputs on which the text, value and content readers
 * disagree.
 */
#include <gtest/gtest.h>

#include "model/read_cases.hpp"
#include "model/shared/reference.hpp"
#include "record_cases.hpp"

namespace zenip::model {
namespace {

using cases::Case;
using cases::wrote;

// Sets all eight keys, and inside them both neighbours and the file's branch. `GenericRules` takes
// its `Position`, `Neighbour` and `FileRef` samples out of this record by dereferencing the
// optional members, so `position`, its `before` and `file` must stay set.
Reference full_reference() {
  return {.n = 3,
          .page = "bilder",
          .diagram = "modell.mmd",
          .anchor = AnchorBlock{.block = "bilder/2",
                                .regions = {{.x = 0.25, .y = 0.5, .w = 0.1, .h = 0.2}},
                                .checksum = "9f2c"},
          .position = Position{.block = "bilder/2",
                               .line = 14,
                               .text = "![Login](login.png)",
                               .before = Neighbour{"bilder/1", "The login screen:"},
                               .after = Neighbour{"bilder/3", "It asks for a name."}},
          .marked = Attachment{.id = "a7",
                               .name = "login-marked.png",
                               .path = "/home/ana/.config/zenip/attachments/00f1c3a2b4d5e6f7-login-marked.png",
                               .mime = "image/png",
                               .size = 48213},
          .file = FileRef{.root = "/home/ana/zenip",
                          .kind = "node",
                          .path = "/home/ana/zenip/web/login.ts",
                          .branch = "main"},
          .excerpt = true};
}

RefSelection selection() {
  return {.page = "intro",
          .anchors = {AnchorBlock{.block = "intro/1", .quote = "the words"}, AnchorBlock{.block = "intro/2"}}};
}

// The input form names things where `Reference` holds whole records: `marked` is the attachment's
// id, and `file`, `root` and `branch` are separate strings rather than one `FileRef`.
RefPlace full_place() {
  return {.n = 2,
          .page = "plan",
          .diagram = "mermaid-Flow",
          .anchor = AnchorEdge{.from = "A", .to = "B", .index = 1},
          .marked = "a7",
          .file = "/home/ana/zenip/src/main.rs",
          .root = "/home/ana/zenip",
          .branch = "main",
          .excerpt = true};
}

TEST(ReferenceRecords, GenericRules) {
  const Reference full = full_reference();
  test::check_record<Reference>({.name = "Reference",
                                 .keys = {"n", "page", "diagram", "anchor", "position", "marked", "file", "excerpt"},
                                 .required = {"n", "anchor"},
                                 .array_required = {"n", "anchor"},
                                 .nullable = {"page", "diagram", "position", "marked", "file"}},
                                full);
  test::check_record<Position>({.name = "Position",
                                .keys = {"block", "line", "text", "before", "after"},
                                .required = {"block", "line"},
                                .array_required = {"block", "line"},
                                .nullable = {"text", "before", "after"}},
                               *full.position);
  test::check_record<Neighbour>({.name = "Neighbour", .keys = {"key", "text"}, .required = {"key", "text"},
                                 .array_required = {"key", "text"}},
                                *full.position->before);
  test::check_record<FileRef>({.name = "FileRef",
                               .keys = {"root", "kind", "path", "branch"},
                               .required = {"root", "kind", "path"},
                               .array_required = {"root", "kind", "path"},
                               .nullable = {"branch"}},
                              *full.file);
  // The two forms of a reference input, each read on its own.
  test::check_record<RefSelection>({.name = "variant RefInput::Selection", .keys = {"page", "anchors"},
                                    .required = {"page", "anchors"}, .array_required = {"page", "anchors"}},
                                   selection());
  // No key is required, so an empty object is a valid place. `anchor` and `excerpt` are not in
  // `nullable`: they may be absent but not null.
  test::check_record<RefPlace>(
      {.name = "variant RefInput::Place",
       .keys = {"n", "page", "diagram", "anchor", "marked", "file", "root", "branch", "excerpt"},
       .nullable = {"n", "page", "diagram", "marked", "file", "root", "branch"}},
      full_place());
}

TEST(ReferenceRecords, GoldenFiles) {
  // The extra parentheses keep the commas inside the braces from being taken as macro argument
  // separators.
  EXPECT_EQ(test::expect_golden<Reference>(test::fixture("reference.min.json")),
            (Reference{.n = 1, .anchor = AnchorDocument{}}));
  EXPECT_EQ(test::expect_golden<Reference>(test::fixture("reference.max.json")), full_reference());
  EXPECT_EQ(test::expect_golden<RefInput>(test::fixture("ref_input.min.json")), RefInput{RefPlace{}});
  // Both forms stand in one list, so the reader has to choose the variant for each element on its
  // own.
  EXPECT_EQ(test::expect_golden<std::vector<RefInput>>(test::fixture("ref_input.max.json")),
            (std::vector<RefInput>{selection(), full_place()}));
}

TEST(ReferenceRecords, ReferenceCases) {
  // The smallest reference, and also the output when `excerpt` is false and `page` is null, since
  // neither is written then.
  const std::string whole = R"({"n":1,"anchor":{"type":"document"}})";
  // `n` must fit an unsigned 32-bit integer: 4294967296 is 2^32, one above the largest, and is
  // refused as a value, while 1.5 is refused as a type. In the row with the numbered anchor, 4
  // counts from zero through `node`, `edge`, `point`, `source`, `block`; its empty third string
  // makes the value outcome follow the text. For a short array the error gives the index of the
  // first required element lacking: `[3]` has `n`, passes over two optional elements and reports 3
  // for `anchor`.
  cases::check<Reference>({
      {whole, wrote(whole)},
      {R"({"anchor":{"type":"document"}})", "missing field `n`"},
      {R"({"n":1})", "missing field `anchor`"},
      {"{}", "missing field `n`"},
      {R"({"n":1,"anchor":{"type":"document"},"excerpt":null})", "invalid type: null, expected a boolean"},
      {R"({"n":1,"anchor":{"type":"document"},"excerpt":false,"page":null})", wrote(whole)},
      {R"({"n":-1,"anchor":{"type":"document"}})", "invalid value: integer `-1`, expected u32"},
      {R"({"n":4294967296,"anchor":{"type":"document"}})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"n":1.5,"anchor":{"type":"document"}})", "invalid type: floating point `1.5`, expected u32"},
      {R"({"n":1,"anchor":{"type":"Document"}})",
       "unknown variant `Document`, expected one of `node`, `edge`, `point`, `source`, `block`, `message`, `document`"},
      {R"({"n":1,"anchor":{"type":"source","start_line":1,"end_line":2,"side":"Old"}})",
       "unknown variant `Old`, expected `old` or `new`"},
      // an anchor inside a record that was set aside first may name its variant by number
      {R"({"n":1,"anchor":{"type":4,"block":"b/1"}})", "invalid type: integer `4`, expected variant identifier", "",
       wrote(R"({"n":1,"anchor":{"type":"block","block":"b/1"}})")},
      // the array form may end after the anchor, its fourth element
      {"[3]", "invalid length 3, expected struct Reference with 8 elements"},
      {"[]", "invalid length 0, expected struct Reference with 8 elements"},
      {R"([3,"intro"])", "invalid length 3, expected struct Reference with 8 elements"},
      {R"([3,"intro",null,{"type":"block","block":"intro/2","quote":"words"}])",
       wrote(R"({"n":3,"page":"intro","anchor":{"type":"block","block":"intro/2","quote":"words"}})")},
      {R"([3,null,null,["document"]])", wrote(R"({"n":3,"anchor":{"type":"document"}})")},
      {R"([3,null,null,{"type":"document"},null,null,null,true,0])", "trailing characters",
       "invalid length 9, expected fewer elements in array", "invalid length 9, expected 8 elements in sequence"},
  });
}

TEST(ReferenceRecords, PartsCases) {
  // `before` is itself given in array form here, and the optional `after` is left off the end.
  // `["a/2"]` stops short of the required `line`, index 1, hence length 1.
  cases::check<Position>({
      {R"({"block":"a/2","line":7})", wrote(R"({"block":"a/2","line":7})")},
      {R"({"block":"a/2"})", "missing field `line`"},
      {R"({"line":7})", "missing field `block`"},
      {R"(["a/2",7,null,["a/1","Before"]])",
       wrote(R"({"block":"a/2","line":7,"before":{"key":"a/1","text":"Before"}})")},
      {R"(["a/2"])", "invalid length 1, expected struct Position with 5 elements"},
  });
  cases::check<Neighbour>({
      {R"(["a/1"])", "invalid length 1, expected struct Neighbour with 2 elements"},
      {R"({"key":"a/1"})", "missing field `text`"},
  });
  // `branch` is the one part that may be absent or null. As the last element it can be dropped
  // from the array form, so three elements are enough and two are not.
  cases::check<FileRef>({
      {R"({"root":"/r","kind":"go","path":"/r/main.go","branch":null})",
       wrote(R"({"root":"/r","kind":"go","path":"/r/main.go"})")},
      {R"({"root":"/r","path":"/r/main.go"})", "missing field `kind`"},
      {R"(["/r","other","/r/a"])", wrote(R"({"root":"/r","kind":"other","path":"/r/a"})")},
      {R"(["/r","other"])", "invalid length 2, expected struct FileRef with 4 elements"},
      {R"({"root":5,"kind":"go","path":"/r/main.go"})", "invalid type: integer `5`, expected path string"},
  });
}

TEST(ReferenceRecords, ContextEntries) {
  // One message covers these failures: neither form's own error is reported, so a wrong type and
  // an absent key look alike.
  const std::string mismatch = "data did not match any variant of untagged enum ContextEntry";
  // The page form is preferred, and a failure there leads to the diagram form. With both keys
  // good, `page` wins and `diagram` is dropped; with `"page":5` the diagram is kept. The last row
  // must give the content outcome too, as it would otherwise take over the value's success.
  cases::check<ContextEntry>({
      {R"({"page":"intro"})", wrote(R"({"page":"intro"})")},
      {R"({"diagram":"modell.mmd"})", wrote(R"({"diagram":"modell.mmd"})")},
      {R"({"page":"intro","diagram":"modell.mmd"})", wrote(R"({"page":"intro"})")},
      {R"({"page":null,"diagram":"modell.mmd"})", wrote(R"({"diagram":"modell.mmd"})")},
      {R"({"page":5,"diagram":"modell.mmd"})", wrote(R"({"diagram":"modell.mmd"})")},
      {R"({"title":"Intro"})", mismatch},
      {"{}", mismatch},
      {R"("intro")", mismatch},
      {R"(["intro"])", mismatch},
      {"null", mismatch},
      // a repeated key fails the form: the in-memory value has kept only the later one
      {R"({"page":"a","page":"b"})", mismatch, wrote(R"({"page":"b"})"), mismatch},
  });
  EXPECT_EQ(record::to_compact(ContextEntry{ContextDiagram{"m.mmd"}}), R"({"diagram":"m.mmd"})");
}

TEST(ReferenceRecords, ReferenceInputs) {
  const std::string mismatch = "data did not match any variant of untagged enum RefInput";
  // A valid anchor, so a row that joins it to a bad key or a bad second anchor fails for that
  // reason alone.
  const std::string block = R"({"type":"block","block":"intro/1"})";
  // `note` shows that an unknown key alone does not spoil a selection, and an empty anchor list is
  // still one. `{}` becomes a place whose anchor defaults to the whole document, and that default
  // is written out. `n`, `page` and `marked` take null as absent, while `excerpt` does not. In the
  // row with two `anchor` keys the parsed value has kept just one, so only that reader succeeds.
  cases::check<RefInput>({
      {"{}", wrote(R"({"anchor":{"type":"document"}})")},
      {R"({"page":"intro","anchors":[)" + block + "]}", wrote(R"({"page":"intro","anchors":[)" + block + "]}")},
      {R"({"page":"intro","anchors":[],"note":"x"})", wrote(R"({"page":"intro","anchors":[]})")},
      {R"({"page":"intro","anchor":)" + block + R"(,"n":2,"excerpt":true})",
       wrote(R"({"n":2,"page":"intro","anchor":)" + block + R"(,"excerpt":true})")},
      {R"({"file":"/r/a.rs","root":"/r","anchor":{"type":"source","start_line":3,"end_line":4},"excerpt":false})",
       wrote(R"({"anchor":{"type":"source","start_line":3,"end_line":4},"file":"/r/a.rs","root":"/r"})")},
      // a selection whose anchor list holds a bad anchor is refused: it would otherwise
      // become a reference to the whole document and lose the places meant
      {R"({"page":"intro","anchors":[)" + block + R"(,{"type":"bogus"}]})", mismatch},
      {R"({"page":"intro","anchors":[{"type":"block"}]})", mismatch},
      {R"({"page":"intro","anchors":null})", mismatch},
      {R"({"anchors":[)" + block + "]}", mismatch},
      {R"({"page":5,"anchors":[)" + block + "]}", mismatch},
      // keys of a single place beside a selection are refused, not dropped
      {R"({"page":"intro","anchors":[)" + block + R"(],"n":2})", mismatch},
      {R"({"page":"intro","anchors":[)" + block + R"(],"file":"/r/a.rs"})", mismatch},
      {R"({"page":"intro","anchors":[)" + block + R"(],"excerpt":true})", mismatch},
      // a place's own values
      {R"({"file":{}})", mismatch},
      {R"({"excerpt":null})", mismatch},
      {R"({"n":4294967296})", mismatch},
      {R"({"n":-1})", mismatch},
      {R"({"n":1.5})", mismatch},
      {R"({"n":null,"page":null,"marked":null})", wrote(R"({"anchor":{"type":"document"}})")},
      {R"({"anchor":{"type":"document"},"anchor":{"type":"document"}})", mismatch,
       wrote(R"({"anchor":{"type":"document"}})"), mismatch},
      {"[]", mismatch},
      {R"("intro")", mismatch},
      {"3", mismatch},
      {"true", mismatch},
      {"null", mismatch},
  });
}

}  // namespace
}  // namespace zenip::model
