/*
 * Turns a constant table of ids, names and descriptions into plugin records, built anew on each
 * call and owned by the caller. The rows hold only text; fences and extensions are derived from
 * the id in the loop, and the order of the rows is the order of the result.
 */
#include "plugin/builtin_blocks.hpp"

namespace zenip::plugin {

namespace {

struct BuiltinRow {
  const char* id;
  const char* name;
  const char* description;
};

// Each id here must also stand in the list of is_reserved_plugin_id in manifest.cpp, or a plugin
// could be read under the id of a built-in one.
constexpr BuiltinRow builtin_rows[] = {
    {"mermaid", "Mermaid diagrams",
     "Class, sequence and flow diagrams from .mmd files or ```mermaid fences, with outline, arrow tracing and comments "
     "on nodes"},
    {"figma", "Figma components",
     "Components from Figma's code export, with their tokens resolved in the modes a block picks, inspected layer by "
     "layer"},
    {"github", "GitHub pull requests",
     "A pull request as GitHub shows it: its state, the reviews of people and its checks, asked of gh again every five "
     "minutes while the page is open"},
    {"http", "REST client",
     "Requests in the .http format of IntelliJ and VS Code, sent by the server when the human clicks Send, with the "
     "last responses kept"},
    {"questions", "Questions",
     "Questions an agent asks in a page, with context, options and its recommendation; the human answers and sends "
     "them in one go"},
    {"view", "Views",
     "Pages of the book as a board, a list or a table, by their properties; what the human changes there goes into "
     "the front matter of the pages"},
    {"setup", "Setup",
     "The controls of the tour's first pages: the agents on this computer, the changes that connect zenip to them, "
     "the start of the guide. Acts only in the tour"},
    {"queue", "Queues",
     "A queue of the session's agents, `zenip queue`, drawn live: who is first and since when, who waits behind"},
    {"progress", "Progress",
     "A run of the session, `zenip progress`, drawn live: tests passed and failed, the current one, the steps, and the "
     "failures with their output"},
    {"embed", "Embedded blocks",
     "A window on a block or a section of another page, always as it is now; what the human changes in it goes into "
     "the original"},
    {"glossary", "Glossary", "Terms defined on the glossary page show their definition wherever they occur"},
};

}  // namespace

std::vector<model::PluginInfo> builtin_block_descriptions() {
  std::vector<model::PluginInfo> records;
  records.reserve(std::size(builtin_rows));
  for (const auto& row : builtin_rows) {
    model::PluginInfo info;
    info.id = row.id;
    info.name = row.name;
    info.description = row.description;
    // The id doubles as the fence name, so "figma" gets the fence `figma`. The glossary has none,
    // since it acts on terms in the text of pages.
    if (info.id != "glossary") info.fences = {info.id};
    // Only diagrams also come from files of their own; the extensions are written without a dot.
    if (info.id == "mermaid") info.extensions = {"mmd", "mermaid"};
    info.builtin = true;
    info.server = true;
    records.push_back(std::move(info));
  }
  return records;
}

}  // namespace zenip::plugin
