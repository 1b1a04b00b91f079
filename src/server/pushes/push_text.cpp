#include "server/pushes/push_text.hpp"

#include <fmt/format.h>

#include "core/overloaded.hpp"
#include "core/text.hpp"
#include "model/shared/describe.hpp"

namespace zenip::server::pushes {
namespace {

constexpr std::size_t squeezed_characters = 140;
constexpr std::size_t threads_listed = 5;
constexpr std::size_t conflicts_listed = 5;
constexpr std::size_t excerpt_lines_shown = 6;

std::string in_quotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string note_suffix(const std::optional<std::string>& note) { return note ? " (" + *note + ")" : ""; }

// The author part of a message line.
std::string from_part(model::Author author, const std::optional<std::string>& collaborator) {
  if (author != model::Author::agent) return "";
  return collaborator ? " from " + *collaborator : " from an agent";
}

std::string reference_text(const model::Reference& ref) {
  const std::string page_part = ref.page ? "page " + *ref.page + ", " : "";
  if (const auto* block = std::get_if<model::AnchorBlock>(&ref.anchor); block && !block->part) {
    if (!block->regions.empty()) {
      std::vector<std::string> regions;
      for (const auto& region : block->regions) regions.push_back(model::describe_region(region));
      return fmt::format("{}picture {}, {}", page_part, block->block, fmt::join(regions, ", "));
    }
    if (block->quote) return fmt::format("{}block {}: {}", page_part, block->block, in_quotes(squeeze_text(*block->quote)));
  }
  return model::describe_reference(ref);
}

void excerpt_lines(const model::Reference& ref, std::vector<std::string>& lines) {
  const auto* source = std::get_if<model::AnchorSource>(&ref.anchor);
  if (source == nullptr || !source->excerpt || source->quote || !ref.file) return;
  const auto excerpt = text::split_lines(*source->excerpt, text::LineEnds::final_feed_ends);
  for (std::size_t i = 0; i < excerpt.size() && i < excerpt_lines_shown; ++i) {
    lines.push_back("      | " + std::string(excerpt[i]));
  }
  if (excerpt.size() > excerpt_lines_shown) {
    lines.push_back(fmt::format("      | \u2026 {} more lines", excerpt.size() - excerpt_lines_shown));
  }
}

void attachment_lines(const std::vector<model::Attachment>& attachments, std::vector<std::string>& lines) {
  for (const auto& attachment : attachments) lines.push_back("  attached: " + attachment.path.string());
}

void untitled_line(const model::Comment& thread, std::vector<std::string>& lines) {
  if (thread.title) return;
  lines.push_back("  It has no title yet. Once you answered, name it: zenip comment title " + thread.id +
                  " \"a few words\"");
}

std::string may_resolve(const model::Comment& thread) { return thread.auto_resolve ? " (may resolve)" : ""; }

void comment_added_lines(const model::Comment& c, const std::optional<std::string>& note,
                         std::vector<std::string>& lines) {
  lines.push_back(fmt::format("- {} {}, context: {}{}{}{}: {}", c.id, conversation_label(c), comment_context_text(c),
                              from_part(c.author, c.collaborator), may_resolve(c), note_suffix(note),
                              squeeze_text(c.body)));
  attachment_lines(c.attachments, lines);
  reference_lines(c.refs, lines);
  code_mark_lines(c.code_marks, lines);
  untitled_line(c, lines);
}

void comment_replied_lines(const model::Comment& c, const model::Reply& r, const std::optional<std::string>& note,
                           std::vector<std::string>& lines) {
  lines.push_back(fmt::format("- {} reply in {}{}{}{}: {}", c.id, conversation_label(c),
                              from_part(r.author, r.collaborator), may_resolve(c), note_suffix(note),
                              squeeze_text(r.body)));
  attachment_lines(r.attachments, lines);
  reference_lines(r.refs, lines);
  code_mark_lines(r.code_marks, lines);
  untitled_line(c, lines);
}

std::string page_renamed_line(const model::PageRenamed& e) {
  const std::string path = e.path.string();
  if (!e.previous) return fmt::format("- the human renamed page {} from {} to {}", e.page, in_quotes(e.from), in_quotes(e.to));
  if (!e.because) {
    return fmt::format("- the human renamed the file of page {}: it is {} now ({}). Links and threads moved along.",
                       *e.previous, e.page, path);
  }
  if (e.because->starts_with("moved ")) {
    return fmt::format("- the human moved page {}, it is {} now ({}). Links and threads moved along; write it at "
                       "its new path.",
                       *e.previous, e.page, path);
  }
  return fmt::format("- page {} moved to {} ({}) because its {}. Links and threads moved along.", *e.previous, e.page,
                     path, *e.because);
}

void edit_conflict_lines(const model::EditConflict& e, std::vector<std::string>& lines) {
  std::string target = "the file";
  std::string word = "file";
  if (e.page) {
    target = "page " + *e.page;
    word = "page";
  } else if (e.diagram) {
    target = "diagram " + *e.diagram;
    word = "diagram";
  }
  const std::string path = e.path.string();
  if (e.not_merged_back) {
    lines.push_back(fmt::format("- {} ({}) changed on disk, and {}.", target, path, *e.not_merged_back));
    return;
  }
  const char* theirs_label = "  theirs, kept: ";
  const char* yours_label = "  yours, dropped: ";
  std::string closing = "  Read the " + word + " again before your next edit and build on the human's version.";
  if (e.agent_kept) {
    lines.push_back(fmt::format("- your last write to {} ({}) started from a version older than the human's edits in "
                                "the browser. {} Where you rewrote lines they had edited, your text stays: work their "
                                "change into it.",
                                target, path,
                                e.restored ? "zenip put back those of their edits that fit into your version."
                                           : "None of their edits fit into your version."));
    theirs_label = "  theirs, not in the file: ";
    yours_label = "  yours, kept: ";
    closing = "  Read the " + word + " again and build their change into it.";
  } else if (e.restored) {
    lines.push_back(fmt::format("- your last write to {} ({}) started from a version older than the human's edits in "
                                "the browser. zenip put their edits back, merged with your change.",
                                target, path));
  } else {
    lines.push_back(fmt::format("- the human edited {} ({}) in the browser while you changed it. Where you both "
                                "changed the same lines, their text stays.",
                                target, path));
  }
  // The merge names the human's side `ours`.
  for (std::size_t i = 0; i < e.conflicts.size() && i < conflicts_listed; ++i) {
    lines.push_back(theirs_label + squeeze_text(e.conflicts[i].ours));
    lines.push_back(yours_label + squeeze_text(e.conflicts[i].theirs));
  }
  lines.push_back(closing);
}

std::string answers_label(const model::QuestionsAnswered& e) { return e.again ? "answers changed" : "questions answered"; }

void questions_answered_lines(const model::QuestionsAnswered& e, const std::optional<std::string>& note,
                              std::vector<std::string>& lines) {
  const std::string label = answers_label(e);
  if (e.thread && e.message) {
    lines.push_back(fmt::format("- {} {} in your message {}, block {}, written into the block{}:", *e.thread, label,
                                *e.message, e.id, note_suffix(note)));
  } else if (e.reply_in) {
    lines.push_back(fmt::format("- {} on page {}, block {}, written into the block; say what you changed in {} with a "
                                "reference to block {}{}:",
                                label, e.page, e.id, *e.reply_in, e.block, note_suffix(note)));
  } else {
    lines.push_back(fmt::format("- {} on page {}, block {}, written into the block:", label, e.page, e.id));
  }
  for (auto& line : answer_lines(e.answers)) lines.push_back("  " + line);
}

// The lines of an entry without a ready line; `threads` counts the thread entries.
// Each kind is named: a kind added to the list does not build until it says what its
// push reads.
void entry_lines(const PushEntry& entry, std::size_t& threads, std::vector<std::string>& lines) {
  std::visit(
      Overloaded{
          [&](const model::SessionClosed&) { lines.push_back("- the human closed this session"); },
          [&](const model::CommentAdded& added) {
            if (threads++ < threads_listed) comment_added_lines(*added.comment, entry.note, lines);
          },
          [&](const model::CommentReplied& replied) {
            if (threads++ < threads_listed) comment_replied_lines(*replied.comment, *replied.reply, entry.note, lines);
          },
          [&](const model::ReviewSubmitted& review) {
            lines.push_back(review.note ? fmt::format("- handed back with {} open: {}", review.open_comments,
                                                      squeeze_text(*review.note))
                                        : fmt::format("- handed back with {} open comments", review.open_comments));
          },
          [&](const model::PageCreated& created) {
            lines.push_back(fmt::format("- the human made the page {} {} ({})", created.page, in_quotes(created.title),
                                        created.path.string()));
          },
          [&](const model::PageRenamed& renamed) { lines.push_back(page_renamed_line(renamed)); },
          [&](const model::PageArchived& archived) {
            const std::string with =
                archived.sub_pages.empty() ? "" : fmt::format(", with {}", fmt::join(archived.sub_pages, ", "));
            lines.push_back(
                fmt::format("- the human archived page {}{}, it is in {} now. Stop working on it, and "
                            "leave `archive/` alone.",
                            archived.page, with, archived.path.string()));
          },
          [&](const model::FolderArchived& folder) {
            lines.push_back(
                fmt::format("- the human archived the folder {} with {} pages ({}), it is in {} now. Stop "
                            "working on them, and leave `archive/` alone.",
                            folder.folder, folder.pages.size(), fmt::join(folder.pages, ", "), folder.path.string()));
          },
          [&](const model::FolderCreated& made) {
            lines.push_back(fmt::format("- the human made the folder {} {} ({})", made.folder, in_quotes(made.title),
                                        made.path.string()));
          },
          [&](const model::FolderMoved& moved) {
            lines.push_back(fmt::format("- the human moved the folder {} to {} ({}), with every page in it", moved.from,
                                        moved.to, moved.path.string()));
          },
          [&](const model::EditConflict& conflict) { edit_conflict_lines(conflict, lines); },
          [&](const model::QuestionsAnswered& answered) { questions_answered_lines(answered, entry.note, lines); },
          // Routed with a ready line of their own (server/pushes/compose.cpp): never here.
          [](const OneOf<model::BranchReviewSubmitted, model::PullReviewDone, model::PermissionRequested,
                         model::PermissionDecided, model::AgentDoneHere, model::AskedEvent, model::ConditionMet,
                         model::QueueFirst, model::QueueOverdue, model::WatchFired, model::ProgressEnded> auto&) {},
          // No line: the push counts them among its events.
          [](const OneOf<model::SessionCreated, model::SessionUpdated, model::DocumentOpened, model::DocumentChanged,
                         model::DocumentClosed, model::CommentResolved, model::CommentUpdated, model::CommentDiscarded,
                         model::ListenersChanged, model::SettingsChanged, model::CommentsSeen, model::PageEdited,
                         model::DiagramEdited, model::AgentStatus, model::StatusesChanged, model::ReviewChanged,
                         model::ProgressUpdated, model::HttpSent, model::HttpProgress> auto&) {},
      },
      entry.event.payload);
}

std::string rules_block(std::string_view session_name, std::uint64_t cursor, const PushTeam& team) {
  std::string paragraph;
  std::string list_command;
  if (team.is_lead) {
    paragraph =
        "Messages that name nobody come only to you, the `Delegates:` line lists who else works here. When one "
        "belongs to a delegate's work, pass it on with `zenip agent forward <id> <name>`; else answer yourself. Never "
        "answer for another agent.\n";
    list_command = fmt::format("zenip comment list --session {}", session_name);
  } else {
    paragraph = fmt::format(
        "You are `{0}` in this session. To have the human's answer come to you, add `--reply-to {0}` to your "
        "reply.\n",
        team.name);
    list_command = fmt::format("zenip comment list --session {} --for {}", session_name, team.name);
  }
  return paragraph +
         "Each line is a thread id, its title, \"(may resolve)\" where you may resolve it, and the message. Read the "
         "full threads: " +
         list_command +
         "\nAcknowledge anything that takes more than one edit right away with `zenip comment reply <id> \"...\" "
         "--working`, answer with `zenip comment reply <id> \"...\"`. Resolve a thread with `zenip comment resolve "
         "<id>` only where it says you may, and only once its task is done. You are attached, so do not run `zenip "
         "wait`. The next pushes come in the short form, without these rules. Cursor " +
         std::to_string(cursor) + ".";
}

std::string compact_text(std::string_view session_name, std::uint64_t cursor, const model::Event& event,
                         const model::QuestionsAnswered& e, const PushTeam& team, bool brief) {
  std::vector<std::string> lines = answer_lines(e.answers);
  const bool dismissed = std::any_of(e.answers.begin(), e.answers.end(),
                                     [](const model::Answered& a) { return a.answer.dismissed; });
  if (dismissed) {
    lines.push_back("A dismissed question no longer applies: do not ask it again, go on without its answer, and ask "
                    "anew only if you still need one.");
  }
  const std::string answers = fmt::format("{}", fmt::join(lines, "\n"));
  const std::string label = answers_label(e);
  const std::string attached =
      brief ? fmt::format(" You are attached, so do not run `zenip wait`. Cursor {}.", cursor) : "";
  const std::string reply_hint = team.is_lead ? "" : " --reply-to " + team.name;
  if (e.thread && e.message) {
    return fmt::format("zenip: {} on session `{}`, conversation {}, your message {}, block {}.\n{}\n\nThe answers are in "
                       "the questions block of your message. Go on with the work they decide, and say in the "
                       "conversation what you do with them: `zenip comment reply {} \"...\"{}`.{}",
                       label, session_name, *e.thread, *e.message, e.id, answers, *e.thread, reply_hint, attached);
  }
  const std::string first = fmt::format("zenip: {} on session `{}`, page {}, block {}.", label, session_name, e.page, e.id);
  if (e.reply_in) {
    return fmt::format("{}\n{}\n\nThe answers are in the questions block of the page. Work them into the page, then say "
                       "what you changed in your conversation {}, with a reference to the block: `zenip comment reply "
                       "{} \"...\" --page {} --block {}{}`.{}",
                       first, answers, *e.reply_in, *e.reply_in, e.page, e.block, reply_hint, attached);
  }
  const std::string document = event.document_id.value_or("<document>");
  return fmt::format("{}\n{}\n\nThe answers are in the questions block of the page. Work them into the page, then say "
                     "what you changed in one comment on the block: `zenip comment add {} \"...\" --page {} --block "
                     "{}`.{}",
                     first, answers, document, e.page, e.block, attached);
}

}  // namespace

std::string squeeze_text(std::string_view text) {
  const std::string squeezed = text::collapse_white_space(text);
  const std::string_view head = text::first_chars(squeezed, squeezed_characters);
  return head.size() < squeezed.size() ? std::string(head) + "..." : squeezed;
}

std::string comment_context_text(const model::Comment& thread) {
  std::vector<std::string> pages;
  for (const auto& entry : thread.context) {
    if (const auto* page = std::get_if<model::ContextPage>(&entry)) pages.push_back(page->page);
  }
  if (pages.size() == 1) return "page " + pages.front();
  if (pages.size() > 1) return fmt::format("pages {}", fmt::join(pages, ", "));
  for (const auto& entry : thread.context) {
    if (const auto* diagram = std::get_if<model::ContextDiagram>(&entry)) return "diagram " + diagram->diagram;
  }
  return "the whole book";
}

std::string conversation_label(const model::Comment& thread) {
  if (!thread.title) return "conversation without a title";
  return "conversation " + text::debug_quoted(*thread.title);
}

void reference_lines(const std::vector<model::Reference>& refs, std::vector<std::string>& lines) {
  for (const auto& ref : refs) {
    std::string line = fmt::format("  ref [{}]: {}", ref.n, reference_text(ref));
    if (ref.marked) line += ", marked: " + ref.marked->path.string();
    if (ref.excerpt) line += ", shown as an excerpt";
    lines.push_back(std::move(line));
    excerpt_lines(ref, lines);
  }
}

void code_mark_lines(const std::vector<model::CodeMark>& marks, std::vector<std::string>& lines) {
  for (const auto& mark : marks) {
    std::string line = fmt::format("  code mark [{}]: line {} of code block {}", mark.n, mark.line, mark.block);
    if (!mark.lang.empty()) line += ", " + mark.lang;
    lines.push_back(std::move(line));
  }
}

std::vector<std::string> answer_lines(const std::vector<model::Answered>& answers) {
  std::vector<std::string> lines;
  for (const auto& a : answers) lines.push_back(fmt::format("- {}, {}: {}", a.id, in_quotes(a.question), a.text));
  return lines;
}

std::string write_push_text(std::string_view session_name, std::uint64_t cursor, const std::vector<PushEntry>& entries,
                            const PushTeam& team, bool brief) {
  if (entries.size() == 1) {
    if (const auto* answered = std::get_if<model::QuestionsAnswered>(&entries.front().event.payload)) {
      return compact_text(session_name, cursor, entries.front().event, *answered, team, brief);
    }
  }
  std::vector<std::string> lines;
  std::size_t threads = 0;
  for (const auto& entry : entries) {
    if (entry.line) {
      lines.push_back(*entry.line + note_suffix(entry.note));
    } else {
      entry_lines(entry, threads, lines);
    }
  }
  if (lines.empty()) lines.push_back(fmt::format("- {} events", entries.size()));
  std::string body = fmt::format("{}", fmt::join(lines, "\n"));
  std::string_view rest = body;
  while (rest.starts_with("- ")) rest.remove_prefix(2);
  std::string text = fmt::format("zenip \u00B7 {} \u00B7 {}", session_name, rest);
  const bool plain_entry = std::any_of(entries.begin(), entries.end(), [](const PushEntry& e) { return !e.note && !e.line; });
  if (plain_entry && team.is_lead && !team.delegates.empty()) {
    text += fmt::format("\nDelegates: {}", fmt::join(team.delegates, ", "));
  }
  if (brief) text += "\n\n" + rules_block(session_name, cursor, team);
  return text;
}

}  // namespace zenip::server::pushes
