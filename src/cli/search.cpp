// `search`: everything the server knows, like the search box of the browser.
#include "cli/families.hpp"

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

Search parse_search(Matches& m) {
  Search args;
  args.query = take_list(m, "query");
  args.session = take_optional(m, "session");
  args.scope = take_optional(m, "scope");
  args.limit = static_cast<std::size_t>(take_u64(m, "limit"));
  return args;
}

}  // namespace zenip::cli
