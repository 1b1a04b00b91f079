/*
 * Compares what a record type reads and writes against tables and golden files, working through
 * its codec so that one body can serve many record types.
 */
#include "record_cases.hpp"

namespace zenip::test {

void check_reads(const RecordType& type, const std::vector<ReadCase>& cases) {
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.input);
    // With no position in `c.text`, `find` gives `npos` and `substr` keeps the whole text. A row
    // with an empty `text` must fill in `value`, or an empty outcome is expected.
    std::string value = c.value.empty() ? c.text.substr(0, c.text.find(" at line ")) : c.value;
    std::string content = c.content.empty() ? value : c.content;
    if (!c.text.empty()) {
      EXPECT_EQ(read_outcome(type, ReadFrom::text, c.input), c.text);
    }
    EXPECT_EQ(read_outcome(type, ReadFrom::value, c.input), value);
    EXPECT_EQ(read_outcome(type, ReadFrom::content, c.input), content);
  }
}

}  // namespace zenip::test

namespace zenip::test {

// `record` must point to the type that `type.codec` describes; the template wrapper `check_writes`
// pairs them.
void check_write(const RecordType& type, const void* record, const std::string& compact) {
  SCOPED_TRACE(compact);
  std::string written;
  record::detail::write_text(written, false, *type.codec, record);
  EXPECT_EQ(written, compact);
  EXPECT_EQ(json::to_compact(record::detail::write_value(*type.codec, record)), compact);
}

void expect_written_golden(const RecordType& type, const void* sample, const std::string& path) {
  SCOPED_TRACE("golden " + path);
  const std::string text = read_fixture(path);
  EXPECT_FALSE(text.empty()) << "missing fixture";
  std::string written;
  record::detail::write_text(written, true, *type.codec, sample);
  EXPECT_EQ(written, text);
  EXPECT_EQ(json::to_pretty(record::detail::write_value(*type.codec, sample)), text);
}

}  // namespace zenip::test
