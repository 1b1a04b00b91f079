#pragma once
// Answers reshaped before the command line prints them, so an agent reading the output
// gets what it needs in few tokens: warnings that must not be missed, pages without
// their HTML, search snippets as one line, a book's task progress as a short list, a
// run's log as its failures or its last lines. Every function accepts any answer
// shape: a member that is missing or of another type counts as absent.
#include <cstdint>
#include <optional>
#include <string>

#include "core/json.hpp"
#include "model/progress/progress.hpp"

namespace zenip::cli {

// The warning lines of a comment answer: one per `broken_links` element ("warning: the
// link `{link}` leads nowhere: {problem}. Links in messages count from the book's
// folder."), then one per string of `questions_warnings` ("warning: {text}").
std::string answer_warnings(const json::value& answer);
// Writes answer_warnings to standard error.
void warn_from_answer(const json::value& answer);

// A page answer without its renderings: `html` of every block and `html` and `data` of
// its `plugin`, `source` and `render` of every diagram, the top-level `source`. A page
// reported `missing` is left whole.
void slim_page_answer(json::value& answer);

// A search hit's snippet parts as one text, the hits (`hit` exactly true) in "**".
std::string join_snippet(const json::value& parts);
// join_snippet applied to the `snippet` array of every hit of a search answer.
void join_search_snippets(json::value& answer);

// For the pages of `pages` (a book's `pages` array) that hold `progress`: objects with
// `page`, `title` and `progress`, null where missing, in the book's order.
json::array task_progress(const json::value& pages);

// What `progress log` prints of a run: with `tail` and without `failed`, the last
// `tail` lines of its log file (`id`, `state`, `log`, `from`, `lines`); otherwise its
// failures (`id`, `state`, `log`, `failures`). Fails with "reading <log>: ...".
json::object progress_log_output(const model::ProgressRun& run, bool failed, std::optional<std::uint64_t> tail);

}  // namespace zenip::cli
