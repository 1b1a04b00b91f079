// The reader of request texts, case by case: requests and their keys, query and header
// lines, bodies, scripts, variables and directives.
#include <gtest/gtest.h>

#include <functional>

#include "requests/request_file.hpp"

namespace zenip::requests {
namespace {

// Pairs a text with the checks on its parsed form; the name is printed when one of them fails.
struct ReaderCase {
  const char* name;
  const char* text;
  std::function<void(const HttpFile&)> expect;
};

// Gives the single request of a file. The reference points into the file, so it is valid only
// while that file lives. If there is no request, the expectation fails and the static empty one is
// returned, which lets the case go on without reading front() of an empty vector.
const HttpRequest& only_request(const HttpFile& file) {
  static const HttpRequest none;
  EXPECT_EQ(file.requests.size(), 1u);
  return file.requests.empty() ? none : file.requests.front();
}

// The flag on is false for a line that is commented out but still recognised; inline_ is true only
// for query pieces written in the request line's own URL.
HttpField field(std::string name, std::string value, std::uint32_t line, bool on, bool inline_) {
  return HttpField{std::move(name), std::move(value), line, on, inline_};
}

// Line numbers here count from 0. Besides the results, the cases pin how the reader moves from
// parameter lines to headers to body, since the same line means different things in each.
const ReaderCase reader_cases[] = {
    {"a request line alone is request 1", "GET https://example.com/a\n",
     [](const HttpFile& file) {
       const auto& request = only_request(file);
       EXPECT_EQ(request.key, "1");
       EXPECT_EQ(request.title, "Request 1");
       EXPECT_FALSE(request.named);
       EXPECT_EQ(request.start, 0u);
       EXPECT_EQ(request.line, 0u);
       EXPECT_EQ(request.method, "GET");
       EXPECT_EQ(request.url, "https://example.com/a");
       EXPECT_FALSE(request.body);
     }},
    {"name comments above the first request line apply to it",
     "# @name login\n// a note\n\nPOST https://example.com/login\n",
     [](const HttpFile& file) {
       const auto& request = only_request(file);
       EXPECT_EQ(request.key, "login");
       EXPECT_TRUE(request.named);
       // Without a ### line the request starts at its request line, 3, even though the name
       // comment above still belongs to it.
       EXPECT_EQ(request.start, 3u);
     }},
    {"a section without a request line uses no number",
     "### empty\n# nothing here\n### second\nGET https://example.com\n",
     [](const HttpFile& file) {
       const auto& request = only_request(file);
       EXPECT_EQ(request.key, "1");
       EXPECT_EQ(request.title, "second");
       // With a separator the start is the ### line, 2, and the request line follows at 3. The
       // empty section before it has not used up key 1.
       EXPECT_EQ(request.start, 2u);
       EXPECT_EQ(request.line, 3u);
     }},
    {"a titled section with a name", "### Log in\n# @name login\nPOST https://example.com/login\n",
     [](const HttpFile& file) {
       const auto& request = only_request(file);
       EXPECT_EQ(request.key, "login");
       EXPECT_EQ(request.title, "Log in");
       EXPECT_TRUE(request.named);
       EXPECT_EQ(request.method, "POST");
     }},
    {"inline query pieces, the empty one dropped", "GET https://example.com/a?b=1&&c HTTP/1.1\n",
     [](const HttpFile& file) {
       const auto& request = only_request(file);
       EXPECT_EQ(request.url, "https://example.com/a");
       EXPECT_EQ(request.query,
                 (std::vector<HttpField>{field("b", "1", 0, true, true), field("c", "", 0, true, true)}));
     }},
    {"no request lines: lower case, no target, indented",
     "get https://example.com\nGET\n  GET https://example.com\nGET/x y\n",
     [](const HttpFile& file) { EXPECT_TRUE(file.requests.empty()); }},
    {"parameter lines: switched off, on, and one that starts the body",
     "GET https://example.com/list\n#   &offset=0\n  ?limit= 10 \n& bad=1\nX-After: 1\n",
     [](const HttpFile& file) {
       const auto& request = only_request(file);
       // The commented line is kept as a parameter that is switched off, and the blanks around 10
       // are trimmed.
       EXPECT_EQ(request.query,
                 (std::vector<HttpField>{field("offset", "0", 1, false, false), field("limit", "10", 2, true, false)}));
       EXPECT_TRUE(request.headers.empty());
       // The blank after & means this is no parameter, so the body starts here. From then on
       // nothing is read as a header, not even X-After.
       EXPECT_EQ(request.body, "& bad=1\nX-After: 1");
     }},
    {"a parameter name with white space is no parameter line",
     "GET https://example.com\n&na me=1\n",
     [](const HttpFile& file) {
       const auto& request = only_request(file);
       EXPECT_TRUE(request.query.empty());
       EXPECT_EQ(request.body, "&na me=1");
     }},
    {"headers: on, switched off, comments, and // starting the body",
     "GET https://example.com\nAccept: text/plain\n# X-Off : 2\n# just words\n// body now\nmore\n",
     [](const HttpFile& file) {
       const auto& request = only_request(file);
       // "# X-Off : 2" has the form of a header, so it is kept as switched off; "# just words" has
       // no colon and is dropped as a comment. A line starting with // is no comment at this point
       // but begins the body.
       EXPECT_EQ(request.headers, (std::vector<HttpField>{field("Accept", "text/plain", 1, true, false),
                                                          field("X-Off", "2", 2, false, false)}));
       EXPECT_EQ(request.body, "// body now\nmore");
     }},
    {"a body right under the headers, trailing blank lines dropped",
     "POST https://example.com\nContent-Type: application/json\n{\"a\": 1}\n\n  \n",
     [](const HttpFile& file) { EXPECT_EQ(only_request(file).body, "{\"a\": 1}"); }},
    {"a body of blank lines is absent", "POST https://example.com\n\n\n   \n",
     [](const HttpFile& file) { EXPECT_FALSE(only_request(file).body); }},
    {"body lines keep #, @ and leading white space",
     "POST https://example.com\n\n  # not a comment\n@x = 1\n\n{{y}}\n",
     [](const HttpFile& file) {
       // Inside the body nothing is interpreted: @x defines no variable, and {{y}} stays as
       // written because the reader does not substitute.
       EXPECT_EQ(only_request(file).body, "  # not a comment\n@x = 1\n\n{{y}}");
       EXPECT_TRUE(file.variables.empty());
     }},
    {"one-line scripts, the second replacing the first",
     "GET https://example.com\n> {% client.log(1) %}\n> {%   client.log(2)   %}\n",
     [](const HttpFile& file) {
       const auto& request = only_request(file);
       // A script after > goes to post and one after < to pre.
       EXPECT_EQ(request.post, "client.log(2)");
       EXPECT_FALSE(request.pre);
     }},
    {"a multi-line script loses its common indentation and keeps a ### line",
     "GET https://example.com\n\n> {%\n    let a = 1;\n      ### not a separator\n    client.log(a);\n%}\n",
     [](const HttpFile& file) {
       // The smallest indentation, four blanks, is taken off each line, so the ### line keeps two
       // of its six. Within a script it does not open a new section.
       EXPECT_EQ(only_request(file).post, "let a = 1;\n  ### not a separator\nclient.log(a);");
     }},
    {"after a script under the body the rest of the section is ignored",
     "POST https://example.com\n\nbody line\n> {% client.log(1) %}\nignored\n### next\nGET https://example.com/2\n",
     [](const HttpFile& file) {
       // Fatal, because both requests are indexed below.
       ASSERT_EQ(file.requests.size(), 2u);
       EXPECT_EQ(file.requests[0].body, "body line");
       // The ### line ends the ignored stretch, so the next request is read normally and numbered
       // 2.
       EXPECT_EQ(file.requests[1].key, "2");
     }},
    {"a script never closed is dropped", "GET https://example.com\n< {%\n  request.x = 1;\n",
     [](const HttpFile& file) {
       const auto& request = only_request(file);
       // The open script takes the remaining lines with it, so they do not turn up as a body
       // either.
       EXPECT_FALSE(request.pre);
       EXPECT_FALSE(request.body);
     }},
    {"a file path after > is no script but body", "GET https://example.com\n> ./check.js\n",
     [](const HttpFile& file) {
       const auto& request = only_request(file);
       // Only {% after the > opens a script; without it the line is ordinary text and starts the
       // body.
       EXPECT_FALSE(request.post);
       EXPECT_EQ(request.body, "> ./check.js");
     }},
    {"a script before the first request line has no request", "< {% request.x = 1 %}\nGET https://example.com\n",
     [](const HttpFile& file) { EXPECT_FALSE(only_request(file).pre); }},
    {"a script in the query state keeps the state", "GET https://example.com\n< {% a() %}\n?page=2\n",
     [](const HttpFile& file) {
       const auto& request = only_request(file);
       EXPECT_EQ(request.pre, "a()");
       EXPECT_EQ(request.query, (std::vector<HttpField>{field("page", "2", 2, true, false)}));
     }},
    {"variable lines before and between requests, not with a blank after @",
     "@host = https://example.com \nGET {{host}}\n\n### two\n@token=abc=def\n@ bad = 1\n@bad name = 2\nGET {{host}}/2\n",
     [](const HttpFile& file) {
       // A variable line is split at its first "=", so the value abc=def stays whole, and the
       // trailing blank after the host is trimmed. Neither the line with a blank after @ nor the
       // one with a blank inside the name gives a variable.
       EXPECT_EQ(file.variables, (std::vector<HttpVariable>{{"host", "https://example.com", 0}, {"token", "abc=def", 4}}));
       EXPECT_EQ(file.requests.size(), 2u);
     }},
    {"param hints with options, a name alone, and Options after Option",
     "# @param limit How many. Options 5, 10, 20.\n# @param cursor\n"
     "# @header Accept: Option to choose. options: json., text\nGET https://example.com\n",
     [](const HttpFile& file) {
       const auto& request = only_request(file);
       ASSERT_EQ(request.params.size(), 2u);
       // The text before the options loses its full stop, and the list is split at commas.
       EXPECT_EQ(request.params[0], (HttpHint{"limit", "How many", {"5", "10", "20"}}));
       EXPECT_EQ(request.params[1], (HttpHint{"cursor", "", {}}));
       ASSERT_EQ(request.header_hints.size(), 1u);
       // The word Option does not begin the list; options does, in either case and with or without
       // a colon. The colon after Accept and the full stop in "json." are dropped.
       EXPECT_EQ(request.header_hints[0], (HttpHint{"Accept", "Option to choose", {"json", "text"}}));
     }},
    {"no-cookie-jar and a longer word", "# @no-cookie-jar\nGET https://example.com\n### b\n# @no-cookie-jarx\nGET https://example.com\n",
     [](const HttpFile& file) {
       ASSERT_EQ(file.requests.size(), 2u);
       EXPECT_TRUE(file.requests[0].no_jar);
       // The directive must match as a whole word, so the longer one has no effect.
       EXPECT_FALSE(file.requests[1].no_jar);
     }},
    {"carriage returns end lines", "GET https://example.com\r\nAccept: a\r\n\r\nbody\r\n",
     [](const HttpFile& file) {
       const auto& request = only_request(file);
       EXPECT_EQ(request.headers, (std::vector<HttpField>{field("Accept", "a", 1, true, false)}));
       // No carriage return is left at the end of the value or the body, and the line holding only
       // one counts as blank.
       EXPECT_EQ(request.body, "body");
     }},
    {"an invalid name leaves the number", "# @name two words\n# @name bad/name\nGET https://example.com\n",
     [](const HttpFile& file) {
       const auto& request = only_request(file);
       // The first line supplies its first word, two, as the name. The second, bad/name, is not
       // accepted and does not replace it.
       EXPECT_EQ(request.key, "two");
       EXPECT_TRUE(request.named);
     }},
};

TEST(RequestFile, ReadsEachCase) {
  for (const auto& c : reader_cases) {
    SCOPED_TRACE(c.name);
    // The parsed file is a temporary that lives until this call ends, long enough for the
    // references the checks take into it.
    c.expect(parse_http_file(c.text));
  }
}

TEST(RequestFile, AnEmptyTextHoldsNothing) {
  EXPECT_EQ(parse_http_file(""), HttpFile{});
  // Blank lines leave no trace: the result equals a default HttpFile, with no request and no
  // variable.
  EXPECT_EQ(parse_http_file("\n\n"), HttpFile{});
}

}  // namespace
}  // namespace zenip::requests
