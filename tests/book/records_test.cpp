// The folder records and link entries the pages receive: keys in field order, absent
// values left out.
#include <gtest/gtest.h>

#include "book/records.hpp"
#include "core/record.hpp"

// Samples are built with designated initializers that leave the other members at
// their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace zenip::book::testing {
namespace {

TEST(BookRecords, FoldersAndLinksAsWritten) {
  BookSection top{.id = "spec", .title = "Spec", .pages = 3};
  EXPECT_EQ(record::to_compact(top), R"({"id":"spec","title":"Spec","pages":3})");
  BookSection inner{.id = "spec/engine",
                    .title = "Engine",
                    .parent = "spec",
                    .pages = 1,
                    .before = "spec/notes",
                    .filled_by = "Status"};
  EXPECT_EQ(record::to_compact(inner),
            R"({"id":"spec/engine","title":"Engine","parent":"spec","pages":1,"before":"spec/notes",)"
            R"("filled_by":"Status"})");
  ArchivedFolder archived{.id = "archive/2025-01-02-030405/docs", .folder = "docs", .title = "", .pages = 0};
  EXPECT_EQ(record::to_compact(archived),
            R"({"id":"archive/2025-01-02-030405/docs","folder":"docs","title":"","pages":0})");

  EXPECT_EQ(record::to_compact(PageLink{.page = "setup", .fragment = "install"}),
            R"({"page":"setup","fragment":"install"})");
  EXPECT_EQ(record::to_compact(PageLink{.broken = "there is no file `x.pdf` in the book"}),
            R"({"broken":"there is no file `x.pdf` in the book"})");
  EXPECT_EQ(record::to_compact(PageLink{}), "{}");
  EXPECT_EQ(record::to_compact(PageLink{.page = "flows", .diagram = "flows/a.mmd", .fragment = "n1"}),
            R"({"page":"flows","diagram":"flows/a.mmd","fragment":"n1"})");
}

}  // namespace
}  // namespace zenip::book::testing
