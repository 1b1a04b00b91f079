// Request texts from outside: a bounded, seeded mutation loop over the reader and the
// block check, asserting that every result points inside the text.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "requests/block_check.hpp"
#include "requests/request_file.hpp"
#include "requests/variables.hpp"
#include "support/scoped.hpp"
#include "support/text_mutator.hpp"

namespace zenip::requests {
namespace {

// Starting texts that already hold sections, scripts, a variable naming itself, carriage returns
// and multi-byte characters, so mutations begin close to the reader's special cases.
const std::vector<std::string> seeds = {
    "### one\n# @name a\nPOST https://e.com/{{x}}?a=1&b\n&c=2\n#?d\nAccept: json\n\n{\"k\": \"{{y}}\"}\n"
    "> {%\n  client.global.set(\"y\", 1);\n%}\n",
    "@v = {{v}}\nGET {{v}}\n< {% a %}\n### two\n# @param p: hint. Options: a, b.\nPUT /x HTTP/1.1\n\n\n",
    "GET x\r\n# X: y\r\n\r\n{{$uuid}}{{\r\n### \r\n",
    "# @header h Optionen: é, ü\n// @no-cookie-jar\nDELETE \xc3\xa9\xe2\x80\x83x\n\xe2\x80\x83?q=\n",
};

// Markers the reader reacts to, plus the lone bytes 0xff and 0xc3, which are not valid UTF-8 by
// themselves.
const std::vector<std::string> pieces = {"###", "\n", "{{", "}}", "{%", "%}", "<", ">", "@", "=", "#", "//", "&",
                                         "?", ":", " ", "\t", "\r", "GET ", "@name ", "\xe2\x80\x83", "\xff", "\xc3"};

std::string mutate(std::string text, std::mt19937& random) { return testing::mutate_text(std::move(text), random, pieces, 6); }

TEST(RequestFileFuzz, ResultsStayInsideTheText) {
  testing::TempDir dir;
  // The fixed seed gives the same random sequence on each run, so a failing text can be produced
  // again.
  std::mt19937 random(20261217);
  for (int round = 0; round < 20000; ++round) {
    std::string text = mutate(seeds[round % seeds.size()], random);
    // request_lines supplies the bound for all checks below. The reader counts lines from 0, so
    // its numbers must stay under line_count; findings count from 1 and may equal it.
    const auto line_count = static_cast<std::uint32_t>(request_lines(text).size());
    HttpFile file = parse_http_file(text);
    for (const auto& variable : file.variables) ASSERT_LT(variable.line, line_count) << text;
    for (const auto& request : file.requests) {
      // Fatal, since the optional line is dereferenced right after.
      ASSERT_TRUE(request.line) << text;
      // A request starts at its separator or at the request line itself, never after it.
      ASSERT_LE(request.start, *request.line) << text;
      ASSERT_LT(*request.line, line_count) << text;
      ASSERT_FALSE(request.key.empty()) << text;
      for (const auto& field : request.query) ASSERT_LT(field.line, line_count) << text;
      for (const auto& field : request.headers) ASSERT_LT(field.line, line_count) << text;
    }
    for (const auto& finding : check_http_block(text, std::nullopt, dir.path(), dir.path())) {
      ASSERT_TRUE(finding.line) << text;
      ASSERT_GE(*finding.line, 1u) << text;
      ASSERT_LE(*finding.line, line_count) << text;
    }
  }
}

}  // namespace
}  // namespace zenip::requests
