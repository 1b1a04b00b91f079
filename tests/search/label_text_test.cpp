// Diagram labels as search shows them: the drawn words, not their markup.
#include <gtest/gtest.h>

#include "search/label_text.hpp"

namespace zenip::search {
namespace {

TEST(LabelText, IsTheDrawnWords) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"History Shard<br>Queue Processors", "History Shard Queue Processors"},
      {"one<br/>two<BR />three", "one two three"},
      {"<b>bold</b> and <i>it</i>alic", "bold and italic"},
      {"a < b &amp; c &gt; d", "a < b & c > d"},
      {"say #quot;hi#quot;", "say \"hi\""},
      {"  spaced \n out  ", "spaced out"},
      {"<br>", ""},
      {"open <tag", "open <tag"},
  };
  for (const auto& [label, text] : cases) EXPECT_EQ(label_text(label), text) << label;
}

}  // namespace
}  // namespace zenip::search
