/*
 * Checks how an Attachment is read from JSON text and written back, with sample() as the shared,
 * fully set value. The generic rules and the golden file run on that value, while the case table
 * pins exact error texts and columns. The last test takes a value that can be built in memory but
 * has no JSON form.
 */
#include <gtest/gtest.h>

#include "model/shared/attachment.hpp"
#include "record_cases.hpp"

namespace zenip::model {
namespace {

Attachment sample() {
  return {.id = "a12",
          .name = "skizze-v2.png",
          .path = "/home/ana/.zenip/attachments/00c4f3a1b2d9e807-skizze-v2.png",
          .mime = "image/png",
          .size = 48213};
}

TEST(AttachmentRecord, GenericRules) {
  // One list serves as the keys, the required keys and the required array positions, because no
  // member of an Attachment may be left out in either form.
  const std::vector<std::string> keys = {"id", "name", "path", "mime", "size"};
  test::check_record<Attachment>({.name = "Attachment", .keys = keys, .required = keys, .array_required = keys},
                                 sample());
}

TEST(AttachmentRecord, GoldenFile) {
  EXPECT_EQ(test::expect_golden<Attachment>(test::fixture("attachment.json")), sample());
}

TEST(AttachmentRecord, Cases) {
  const std::string written = R"(wrote {"id":"a1","name":"n.txt","path":"/a/n.txt","mime":"text/plain","size":3})";
  // A column counts the characters read when the error is found: `{"size":3}` is 10 long, and the
  // missing `id` is noticed at its closing brace, column 10. The size 18446744073709551616 is
  // 2^64, one past the u64 range, so it is taken as a floating point number and refused by type.
  test::check_reads<Attachment>({
      {R"({"id":"a1","name":"n.txt","path":"/a/n.txt","mime":"text/plain","size":3})", written},
      {R"({"size":3,"mime":"text/plain","path":"/a/n.txt","name":"n.txt","id":"a1"})", written},
      {R"({"id":"a1","name":"n.txt","path":"/a/n.txt","mime":"text/plain","size":3,"sha":"ab12"})", written},
      {R"(["a1","n.txt","/a/n.txt","text/plain",3])", written},
      {R"({"id":"a1","name":"n.txt","path":"/a/n.txt","mime":"text/plain"})", "missing field `size` at line 1 column 64"},
      {R"({"size":3})", "missing field `id` at line 1 column 10"},
      {R"(["a1","n.txt","/a/n.txt","text/plain"])",
       "invalid length 4, expected struct Attachment with 5 elements at line 1 column 38"},
      {R"(["a1","n.txt","/a/n.txt","text/plain",3,null])", "trailing characters at line 1 column 41",
       "invalid length 6, expected fewer elements in array", "invalid length 6, expected 5 elements in sequence"},
      {R"({"size":-3})", "invalid value: integer `-3`, expected u64 at line 1 column 10"},
      {R"({"size":3.5})", "invalid type: floating point `3.5`, expected u64 at line 1 column 11"},
      {R"({"size":18446744073709551616})", "invalid type: floating point `1.8446744073709552e+19`, expected u64 at line 1 column 28"},
      {R"({"path":7})", "invalid type: integer `7`, expected path string at line 1 column 9"},
      {R"({"size":1,"size":1})", "duplicate field `size` at line 1 column 16", "missing field `id`",
       "duplicate field `size`"},
      {R"(null)", "invalid type: null, expected struct Attachment at line 1 column 4"},
  });
}

TEST(AttachmentRecord, APathThatIsNotUtf8IsNotWritten) {
  Attachment a = sample();
  // The byte 0xC3 opens a two-byte UTF-8 sequence and `(` cannot continue it.
  a.path = std::filesystem::path("/tmp/attachments/\xc3(-x.png");
  std::string out = "[";
  EXPECT_EQ(test::error_of([&] { record::write_compact(out, a); }), "path contains invalid UTF-8 characters");
  // The buffer starts as `[` so that a half-written object would show: a failed write must leave
  // earlier text untouched.
  EXPECT_EQ(out, "[");
  EXPECT_EQ(test::error_of([&] { record::to_value(a); }), "path contains invalid UTF-8 characters");
}

}  // namespace
}  // namespace zenip::model
