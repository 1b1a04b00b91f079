// Which keys of an older book file's `[[pages]]` entry become a page's properties.
#include <gtest/gtest.h>

#include "book/page_names.hpp"

namespace zenip::book {
namespace {

TEST(PageNames, TheFiveKeysTheMigrationReadsAreNoProperties) {
  for (auto key : {"section", "summary", "title", "order", "path"}) EXPECT_FALSE(is_custom_property_key(key)) << key;
  for (auto key : {"Summary", "Status", "tags", "Title", ""}) EXPECT_TRUE(is_custom_property_key(key)) << key;
}

}  // namespace
}  // namespace zenip::book
