// The validation report: written as JSON, read back, with golden files.
#include <gtest/gtest.h>

#include "book/validation.hpp"
#include "core/error.hpp"
#include "core/json.hpp"
#include "support/record_suite.hpp"

// Samples are built with designated initializers that leave the other members at
// their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace zenip::book::testing {
namespace {

// The fixture folder comes from a macro set by the build, so the tests do not depend on the folder
// they are started from.
std::string golden(const std::string& name) { return std::string(ZENIP_FIXTURES_DIR) + "/book/" + name; }

// The outcome of reading, as compact JSON written back, or the error text.
template <class Read>
std::string read_outcome(Read&& read) {
  // The reader is called inside the try block, so an Error from reading and one from writing back
  // both become the outcome. An exception of another type is not caught here.
  try {
    // Writing the value back shows what reading kept: nulls and unknown keys are gone, and a value
    // read from an array appears as an object.
    return json::to_compact(write_validation(read()));
  } catch (const Error& error) {
    return error.message();
  }
}

// Each call states the rules of one record and hands over a sample with its optional fields set,
// so each listed key has a value to write.
TEST(ValidationRecords, GenericRules) {
  // In the array form a finding may stop after its message, so array_required has the same two
  // names as required. page, file and line may be null or missing.
  test::check_record<Finding>({.name = "Finding",
                               .keys = {"severity", "message", "page", "file", "line"},
                               .required = {"severity", "message"},
                               .array_required = {"severity", "message"},
                               .nullable = {"page", "file", "line"},
                               .enums = {"severity"}},
                              Finding{.severity = Severity::warning,
                                      .message = "m",
                                      .page = "p",
                                      .file = std::filesystem::path("d.mmd"),
                                      .line = 4});
  // Nothing in a book report is optional, so one list serves as the keys, the required keys and
  // the required array places.
  const std::vector<std::string> book_keys = {"ok", "path", "format", "pages", "diagrams", "checked_by", "findings"};
  test::check_record<BookReport>({.name = "BookReport", .keys = book_keys, .required = book_keys,
                                  .array_required = book_keys},
                                 BookReport{.ok = true,
                                            .path = "/b",
                                            .format = "book",
                                            .pages = 2,
                                            .diagrams = 1,
                                            .checked_by = "mermaid",
                                            .findings = {Finding{.message = "x"}}});
  // The array form asks for more than the object form: fields are known by their place there, so
  // kind and unverified_reason must be present as null, while an object may leave out their keys.
  const std::vector<std::string> report_keys = {"ok",         "path", "format", "kind", "checked_by",
                                                "unverified_reason", "diagnostics"};
  test::check_record<Report>({.name = "Report",
                              .keys = report_keys,
                              .required = {"ok", "path", "format", "checked_by", "diagnostics"},
                              .array_required = report_keys,
                              .nullable = {"kind", "unverified_reason"}},
                             Report{.ok = false,
                                    .path = "a.mmd",
                                    .format = "mermaid",
                                    .kind = "sequence",
                                    .checked_by = "mermaid",
                                    .unverified_reason = "r",
                                    .diagnostics = {Diagnostic{.message = "bad", .line = 1}}});
}

TEST(ValidationRecords, GoldenFilesRoundTrip) {
  Validation book = test::expect_golden<Validation>(golden("book_report.json"));
  // The variant is asserted before std::get, which would throw on the other alternative.
  ASSERT_TRUE(std::holds_alternative<BookReport>(book));
  const auto& findings = std::get<BookReport>(book).findings;
  // The count must hold before findings[1] and findings[2] are read.
  ASSERT_EQ(findings.size(), 3u);
  EXPECT_EQ(findings[1].file, std::filesystem::path("/work/books/engine/spec/flow.mmd"));
  EXPECT_FALSE(findings[2].file);

  // An empty findings list still has to be read as a book report and written back to the same file
  // content.
  Validation empty = test::expect_golden<Validation>(golden("book_report.empty.json"));
  EXPECT_TRUE(std::get<BookReport>(empty).findings.empty());

  Validation full = test::expect_golden<Validation>(golden("report.json"));
  ASSERT_TRUE(std::holds_alternative<Report>(full));
  EXPECT_EQ(std::get<Report>(full).kind, "flowchart");
  EXPECT_FALSE(std::get<Report>(full).diagnostics[1].line);

  Validation least = test::expect_golden<Validation>(golden("report.min.json"));
  // Five keys are those a report cannot do without: ok, path, format, checked_by and diagnostics.
  // The other two are left out when unset, not written as null.
  EXPECT_EQ(write_report(std::get<Report>(least)).as_object().size(), 5u);
}

TEST(ValidationRecords, Reading) {
  struct ReadingCase {
    std::string input;
    std::string expected;
  };
  // A value that fits neither variant gives this one message, whatever the cause. A book report
  // with pages of -1 fails as a book and, lacking diagnostics, fails as a report too; the reason
  // about pages is not passed on.
  const std::string untagged = "data did not match any variant of untagged enum Validation";
  // Both variants have seven places in the array form. The fourth tells these rows apart: 1 is a
  // page count, while null can be no count but is a valid absent kind, so the value is read as a
  // report.
  const std::vector<ReadingCase> cases = {
      // null reads as absent, and the key is not written again; unknown keys are skipped.
      {R"({"ok":true,"path":"a.mmd","format":"mermaid","kind":null,"checked_by":"mermaid",)"
       R"("unverified_reason":null,"diagnostics":[],"extra":[1]})",
       R"({"ok":true,"path":"a.mmd","format":"mermaid","checked_by":"mermaid","diagnostics":[]})"},
      // Both variants' keys: the book variant wins.
      {R"({"ok":true,"path":"b","format":"book","pages":1,"diagrams":0,"checked_by":"mermaid","findings":[],)"
       R"("diagnostics":[]})",
       R"({"ok":true,"path":"b","format":"book","pages":1,"diagrams":0,"checked_by":"mermaid","findings":[]})"},
      // Arrays of the fields in order; a finding may stop after its message.
      {R"([false,"b","book",1,0,"mermaid",[["error","broken"],{"severity":"warning","message":"w","line":null}]])",
       R"({"ok":false,"path":"b","format":"book","pages":1,"diagrams":0,"checked_by":"mermaid","findings":)"
       R"([{"severity":"error","message":"broken"},{"severity":"warning","message":"w"}]})"},
      {R"([true,"a.svg","svg",null,"svg",null,[["warning","w",7]]])",
       R"({"ok":true,"path":"a.svg","format":"svg","checked_by":"svg","diagnostics":)"
       R"([{"severity":"warning","message":"w","line":7}]})"},
      {R"({"ok":true,"path":"b","format":"book","diagrams":0,"checked_by":"mermaid","findings":[]})", untagged},
      {R"({"ok":true,"path":"b","format":"book","pages":1,"diagrams":0,"checked_by":"mermaid",)"
       R"("findings":[{"severity":"fatal","message":"m"}]})",
       untagged},
      {R"({"ok":true,"path":"b","format":"book","pages":-1,"diagrams":0,"checked_by":"mermaid","findings":[]})",
       untagged},
      {R"([true,"a.svg","svg",null,"svg",null])", untagged},
      {R"("report")", untagged},
  };
  for (const auto& c : cases) {
    // First the value is read from a parsed JSON tree, which knows no positions, so the outcome
    // must match exactly.
    EXPECT_EQ(read_outcome([&] { return read_validation(json::parse(c.input)); }), c.expected) << c.input;
    // From text, an error also says where the value ends.
    std::string from_text = read_outcome([&] { return read_validation_text(c.input); });
    // A successful read gives the same text as above. A failed one may have the position added, so
    // the expected message only has to be its beginning.
    EXPECT_TRUE(from_text == c.expected || from_text.starts_with(c.expected + " at line 1 column ")) << from_text;
  }
  // A key given twice is only seen in the text; it fits neither variant.
  EXPECT_EQ(read_outcome([&] {
              // The text is 83 characters long, so the column is that of the closing brace: the
              // error points to the end of the value, not to the second "ok".
              return read_validation_text(
                  R"({"ok":true,"ok":true,"path":"a","format":"svg","checked_by":"svg","diagnostics":[]})");
            }),
            untagged + " at line 1 column 83");
}

TEST(ValidationRecords, WritingLeavesOutWhatIsAbsent) {
  // file and line are unset and leave no key, while the page is written.
  Finding on_page{.severity = Severity::warning, .message = "m", .page = "start"};
  EXPECT_EQ(record::to_compact(on_page), R"({"severity":"warning","message":"m","page":"start"})");
  // The severity was not given: error is the default, and it is written like any other value.
  EXPECT_EQ(record::to_compact(Diagnostic{.message = "m"}), R"({"severity":"error","message":"m"})");
  // Counts left at 0 and an empty findings list are written all the same, since a reader requires
  // those keys.
  BookReport none{.ok = true, .path = "b", .format = "book", .checked_by = "mermaid"};
  EXPECT_EQ(json::to_compact(write_validation(none)),
            R"({"ok":true,"path":"b","format":"book","pages":0,"diagrams":0,"checked_by":"mermaid","findings":[]})");
  BookReport bad_path = none;
  // The byte 0xFF occurs nowhere in valid UTF-8, so this path cannot become a JSON string. Writing
  // must fail instead of changing the path.
  bad_path.path = std::string("b\xFF");
  EXPECT_EQ(test::error_of([&] { write_validation(bad_path); }), "path contains invalid UTF-8 characters");
  // Nothing is invalid in this report, and it is written without an error at the end. Its ok is
  // left at the default, which is false.
  Report bad_file{.path = "a", .format = "svg", .checked_by = "svg"};
  // 0xC3 opens a two-byte character whose second byte is absent, so the finding's file is invalid
  // in another way than the book's path.
  bad_path.findings.push_back({.message = "m", .file = std::filesystem::path("\xC3")});
  // The book's own path is made valid again, so the error expected next can only come from the
  // file of the finding. Without this step the check would pass on the old cause.
  bad_path.path = "b";
  EXPECT_EQ(test::error_of([&] { write_validation(bad_path); }), "path contains invalid UTF-8 characters");
  EXPECT_EQ(json::to_compact(write_report(bad_file)),
            R"({"ok":false,"path":"a","format":"svg","checked_by":"svg","diagnostics":[]})");
}

// read_diagnostic_array takes the array form alone, so an object with the right keys is refused.
// Two or three elements are accepted, the line being the optional third, and a null there reads as
// absent. Too few and too many elements give different messages: one element is an "invalid length
// 1", four ask for "fewer elements in array".
TEST(ValidationRecords, DiagnosticFromAnArray) {
  struct ArrayCase {
    std::string input;
    std::string expected;
  };
  const std::vector<ArrayCase> cases = {
      {R"(["warning","from a plugin"])", R"({"severity":"warning","message":"from a plugin"})"},
      {R"(["error","m",3])", R"({"severity":"error","message":"m","line":3})"},
      {R"(["error","m",null])", R"({"severity":"error","message":"m"})"},
      {R"(["warning"])", "invalid length 1, expected struct Diagnostic with 3 elements"},
      {R"([])", "invalid length 0, expected struct Diagnostic with 3 elements"},
      {R"(["warning","m",1,2])", "invalid length 4, expected fewer elements in array"},
      {R"(["warning",5])", "invalid type: integer `5`, expected a string"},
      {R"(["notice","m"])", "unknown variant `notice`, expected `error` or `warning`"},
      {R"({"severity":"error","message":"m"})", "invalid type: map, expected a sequence"},
      {R"("m")", "invalid type: string \"m\", expected a sequence"},
  };
  for (const auto& c : cases) {
    std::string outcome;
    try {
      // Reading and writing share the try block, so a row's expected text is either the object
      // written back or the message of the error, and both kinds of row need only one comparison.
      outcome = record::to_compact(read_diagnostic_array(json::parse(c.input)));
    } catch (const Error& error) {
      outcome = error.message();
    }
    EXPECT_EQ(outcome, c.expected) << c.input;
  }
}

}  // namespace
}  // namespace zenip::book::testing
