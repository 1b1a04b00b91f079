// Saves into page files with "\r\n" line ends on a real server: the pages hold the
// text with "\n" (a browser's text field makes it so), an agent edits another line of
// the file meanwhile, and the human's save keeps both edits, clashes with nothing and
// leaves every line end of the file "\r\n".
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/conversation_server.hpp"

namespace zenip::testing {
namespace {

// Plays the same three-way save through several server methods: a page file is written with
// "\r\n", the save reads it through the server, the file is then overwritten with an agent's edit,
// and the human's save arrives with the older text as its base. A table holds one row for each way
// of saving, with a function that does the reading, the agent's write and the call in that order.
// The loop at the end prepares the file, runs the function and checks the merged file. The string
// helpers convert line ends, so that expectations can be written with "\n".
std::string crlf(std::string_view text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// Drops a "\r" just before a "\n" and keeps a lone one. A doubled "a\r\r\n" becomes "a\r\n", so a
// doubled line end still shows up in a comparison with "\n" text.
std::string lf(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') continue;
    out.push_back(text[at]);
  }
  return out;
}

// Changes the first occurrence. If `from` is missing, the test is marked as failed but runs on
// with the text unchanged.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

bool every_line_end_crlf(std::string_view text) {
  for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) {
    // The test for 0 comes first because a "\n" at the very start has no character before it to
    // look at.
    if (at == 0 || text[at - 1] != '\r') return false;
  }
  // Converting a text that already had "\r\n" gives "\r\r\n", which passes the loop above, so the
  // doubled "\r" is looked for on its own.
  return text.find("\r\r") == std::string_view::npos;
}

json::value page_view(ConversationServer& server, const std::string& page) {
  return server.call("page.get", params({{"document", "d1"}, {"page", json::value(page)}}));
}

// The first block of the page drawn by the plugin.
json::object block_of(ConversationServer& server, const std::string& page, std::string_view plugin) {
  const json::value view = page_view(server, page);
  for (const auto& block : view.at("blocks").as_array()) {
    // A block may lack the `plugin` entry or hold something other than an object there; both are
    // passed over.
    const auto* found = block.as_object().if_contains("plugin");
    if (found && found->is_object() && found->at("plugin").as_string() == plugin) return block.as_object();
  }
  ADD_FAILURE() << "page " << page << " has no " << plugin << " block";
  return {};
}

// `human` and `humans` are written with "\n", and `human` must occur in `text`, since the expected
// file is built by replacing its first occurrence.
struct Case {
  const char* name;
  std::string file;   // the file under the book, "\n" here, written with "\r\n"
  std::string text;   // its text
  std::string human;  // the line the human changes ...
  std::string humans;  // ... into this
  // Sends the human's save from the page as the pages hold it; gives the answer.
  std::function<json::value(ConversationServer&, const Case&)> save;
  bool only_these_edits = true;  // false: the save writes more (an answer's time)
};

// This text stands in each case's file on another line than the human's change. On the same line
// the two edits would clash, and the check for 0 conflicts could not hold.
constexpr std::string_view agent_line = "Short please.";
constexpr std::string_view agents_line = "Short and clear please.";

TEST(CrlfSaves, TheAgentsEditAndTheHumansBothStayAndTheFileKeepsItsLineEnds) {
  const std::string questions_page =
      "# Style\n\nHow we write.\n\n```questions\nid: style\nquestions:\n  - id: tone\n    question: Which tone?\n"
      "    context: Short please.\n    options:\n      - label: Formal\n      - label: Casual\n```\n\nEnd.\n";
  const std::string text_page = "# Notes\n\nShort please.\n\nThe first draft.\n";
  const std::string block_page = "# Plan\n\n```text\nShort please.\nThe first draft.\n```\n\nAfter.\n";
  const std::string mermaid_page =
      "# Flow\n\n```mermaid\ngraph TD\n  a --> b\n  %% Short please.\n  c --> d\n```\n";
  const std::string mermaid_file = "graph TD\n  a --> b\n  %% Short please.\n  c --> d\n";

  // Makes the save function for both page.save rows. The flag changes the base alone; the source
  // is sent with "\n" either way, as a text field would hold it.
  const auto page_save = [](bool base_as_read) {
    return [base_as_read](ConversationServer& server, const Case& c) {
      // The editor's base is the text as the server sent it, or as its field holds it.
      const std::string read = text_at(page_view(server, "notes"), "source");
      const std::string base = base_as_read ? read : lf(read);
      // The agent's version is built from the text page.get returned, not from `c.text`, so the
      // file takes over the line ends of that answer.
      write_text(server.book() / c.file, replaced(read, agent_line, agents_line));
      return server.call("page.save", params({{"document", "d1"}, {"page", "notes"}, {"base", json::value(base)},
                                               {"source", json::value(replaced(lf(read), c.human, c.humans))}}));
    };
  };
  const Case cases[] = {
      {"questions.send", "style.md", questions_page, "      - label: Casual\n",
       "      - label: Casual\n    answer: Casual\n",
       [](ConversationServer& server, const Case& c) {
         // The block's key and base are fetched before the agent's write below. Fetched later, the
         // base would already hold the agent's line and there would be nothing to merge.
         const json::object block = block_of(server, "style", "questions");
         const std::string base = lf(text_at(block.at("plugin"), "source"));
         write_text(server.book() / c.file, replaced(crlf(c.text), agent_line, agents_line));
         // The human's change goes out as a choice, not as text: `Casual` for the question `tone`.
         // The server turns it into the line `answer: Casual` that the row expects under the
         // options.
         return server.call("questions.send",
                            params({{"document", "d1"}, {"page", "style"}, {"block", block.at("key")},
                                    {"base", json::value(base)},
                                    {"answers", json::object{{"tone", json::object{{"choice", json::array{"Casual"}}}}}}}));
       },
       false},
      {"page.save, the base as the server sent it", "notes.md", text_page, "The first draft.", "The second draft.",
       page_save(true)},
      {"page.save, the base as the field holds it", "notes.md", text_page, "The first draft.", "The second draft.",
       page_save(false)},
      {"block.update", "plan.md", block_page, "The first draft.", "The second draft.",
       [](ConversationServer& server, const Case& c) {
         std::string key;
         const json::value view = page_view(server, "plan");
         for (const auto& block : view.at("blocks").as_array()) {
           // The block is found by its text because its key is known to the server alone; without
           // a match the key stays empty.
           if (std::string_view(block.at("text").as_string()).find("first draft") != std::string_view::npos)
             key = text_at(block, "key");
         }
         // The base is the inside of the fence, without the fence lines, and the source sent below
         // has the same form.
         const std::string base = "Short please.\nThe first draft.\n";
         write_text(server.book() / c.file, replaced(crlf(c.text), agent_line, agents_line));
         return server.call("block.update", params({{"document", "d1"}, {"page", "plan"}, {"block", json::value(key)},
                                                    {"base", json::value(base)},
                                                    {"source", json::value(replaced(base, c.human, c.humans))}}));
       }},
      {"diagram.save in a page", "flow.md", mermaid_page, "a --> b", "a --> B",
       [](ConversationServer& server, const Case& c) {
         const json::value view = page_view(server, "flow");
         const json::value diagram = view.at("diagrams").as_array().at(0).at("id");
         const std::string base = "graph TD\n  a --> b\n  %% Short please.\n  c --> d\n";
         write_text(server.book() / c.file, replaced(crlf(c.text), agent_line, agents_line));
         return server.call("diagram.save", params({{"document", "d1"}, {"page", "flow"}, {"diagram", diagram},
                                                    {"base", json::value(base)},
                                                    {"source", json::value(replaced(base, c.human, c.humans))}}));
       }},
      {"diagram.save of a file of its own", "flow.mmd", mermaid_file, "a --> b", "a --> B",
       [](ConversationServer& server, const Case& c) {
         // A diagram file is reached through a page that shows it, so this page has to exist
         // before page.get. The loop checks flow.mmd, not this page.
         write_text(server.book() / "drawn.md", "# Drawn\n\n![Flow](flow.mmd)\n");
         const json::value view = page_view(server, "drawn");
         const json::value diagram = view.at("diagrams").as_array().at(0).at("id");
         write_text(server.book() / c.file, replaced(crlf(c.text), agent_line, agents_line));
         // Here the whole file is the diagram, so the case's text serves as the base as it is.
         return server.call("diagram.save", params({{"document", "d1"}, {"page", "drawn"}, {"diagram", diagram},
                                                    {"base", json::value(c.text)},
                                                    {"source", json::value(replaced(c.text, c.human, c.humans))}}));
       }},
  };
  ConversationServer server("documents/book", {{"TZ", "UTC"}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The server and its book are shared by the rows. This write also resets notes.md, which the
    // first page.save row leaves with both edits in it.
    write_text(server.book() / c.file, crlf(c.text));
    const json::value answer = c.save(server, c);
    EXPECT_EQ(answer.at("conflicts").to_number<std::uint64_t>(), 0u) << answer;
    const std::string file = read_text(server.book() / c.file);
    EXPECT_NE(file.find(agents_line), std::string::npos) << file;
    // For questions.send the expected piece spans two lines, so this also proves that the newly
    // written line got "\r\n".
    EXPECT_NE(file.find(crlf(c.humans)), std::string::npos) << file;
    EXPECT_TRUE(every_line_end_crlf(file)) << file;
    if (c.only_these_edits) {
      // Comparing the whole text shows that nothing besides the two edits changed, which the
      // searches above cannot tell.
      EXPECT_EQ(lf(file), replaced(replaced(c.text, agent_line, agents_line), c.human, c.humans)) << file;
    }
  }
}

}  // namespace
}  // namespace zenip::testing
