// `search`: everything the server knows, like the search box of the browser.
#include "cli/arms.hpp"
#include "cli/compact_answers.hpp"
#include "cli/families.hpp"
#include "cli/print.hpp"
#include "client/connection.hpp"
#include "model/catalogue/methods.hpp"

namespace zenip::cli {

CommandDef build_search() {
  return command(
      "search",
      "Search everything zenip knows, like ⌘K in the browser: pages down to their blocks, diagram nodes, "
      "glossary terms, conversations down to their messages, documents and sessions. Case and accents do not "
      "count, every word has to occur",
      {
          Arg::positional("query").required().multiple().help("The words to find"),
          Arg::option("session").help("The session whose documents rank first, by name or id"),
          Arg::option("scope")
              .choices({"all", "pages", "conversations", "documents", "glossary", "nodes"})
              .help("Only one kind: pages, conversations, documents, glossary or nodes"),
          Arg::option("limit").kind(ValueKind::Usize).default_value("10").help("The most hits of each kind"),
      });
}

// The ids must match those in build_search. The limit is read with take_u64, which throws when
// there is no value, so the default of 10 there is what lets a search without that option through.
Search parse_search(Matches& m) {
  Search args;
  args.query = take_list(m, "query");
  args.session = take_optional(m, "session");
  args.scope = take_optional(m, "scope");
  args.limit = static_cast<std::size_t>(take_u64(m, "limit"));
  return args;
}

}  // namespace zenip::cli

namespace zenip::cli::arms {

// The words are joined with single spaces, so `search red fox` and `search "red fox"` both send
// the query "red fox". A session or scope not given goes out as null.
json::value search_params(const Search& args) {
  std::string query;
  for (const auto& word : args.query) {
    // The space goes in only once there is text before it, so the query never starts with one.
    if (!query.empty()) query += ' ';
    query += word;
  }
  return json::object{{"query", query},
                      {"session", text_or_null(args.session)},
                      {"scope", text_or_null(args.scope)},
                      {"limit", static_cast<std::uint64_t>(args.limit)}};
}

// Shortens the answer in place before run_search prints it. An answer that is not an object, or
// whose "hits" is absent or not an array, keeps whatever join_search_snippets left of it. A hit
// that is not an object is passed over.
void compact_search_answer(json::value& answer) {
  join_search_snippets(answer);
  json::object* object = answer.if_object();
  json::value* hits_value = object != nullptr ? object->if_contains("hits") : nullptr;
  json::array* hits = hits_value != nullptr ? hits_value->if_array() : nullptr;
  if (hits == nullptr) return;
  for (json::value& hit : *hits) {
    // stable_erase keeps the remaining keys in their order, where a plain erase would move the
    // last key into the gap.
    if (json::object* fields = hit.if_object()) fields->stable_erase("group");
  }
}

void run_search(client::ServerConnection& connection, const Search& args) {
  json::value answer = client::send_request(connection, methods::search.name, search_params(args));
  compact_search_answer(answer);
  print_json(answer);
}

}  // namespace zenip::cli::arms
