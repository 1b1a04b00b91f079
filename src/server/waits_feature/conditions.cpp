// Reading a wait condition against the live server and checking a stored one.
#include "server/waits_feature/conditions.hpp"

#include <fmt/format.h>

#include "book/book_cache.hpp"
#include "book/run_lookup.hpp"
#include "core/error.hpp"
#include "core/text.hpp"
#include "git/queries.hpp"
#include "github/pull_details.hpp"
#include "github/pull_ref.hpp"
#include "questions/questions_block.hpp"
#include "render/slug.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/documents/questions_lookups.hpp"
#include "server/features.hpp"
#include "server/state/errors.hpp"
#include "server/state/lookups.hpp"
#include "server/state/server_state.hpp"
#include "server/documents/recent_writes.hpp"
#include "waits/clock_time.hpp"
#include "waits/condition_form.hpp"
#include "waits/process_end.hpp"

namespace zenip::server {
namespace {

// Joins the lambdas given to it into one visitor for `std::visit`: it inherits their call
// operators, and overload resolution picks the arm by the variant's current type. A type that no
// arm accepts does not compile, so a new kind of condition has to be handled in both visits below.
template <class... F>
struct OnEachCondition : F... {
  using F::operator()...;
};

// The pointer leads into the session given, here the context's copy, and is good only as long as
// that copy. No session and no such queue both give null.
const model::Queue* queue_named(const std::optional<model::Session>& session, std::string_view name) {
  if (!session) return nullptr;
  for (const auto& queue : session->queues) {
    if (queue.name == name) return &queue;
  }
  return nullptr;
}

// Reading and checking both look runs up through here, so a run accepted by `read_run` is later
// sought in the same way, by the same agent and id.
const model::ProgressRun* run_of_context(const WaitContext& context, std::string_view id) {
  return book::find_progress_run(context.session ? &context.session->progress : nullptr, context.agent, id);
}

// The book of a document that is one, from the shared cache; none on any failure.
std::shared_ptr<const book::Book> document_book(ServerState& state, const model::Document& document) {
  if (document.format != "book") return nullptr;
  try {
    // A failed load looks the same as a document that is no book. `read_property` then reports the
    // page as missing, and `check_property` counts the condition as not met.
    return book::load_book_cached(state.books, document.path, server_book_inputs(state));
  } catch (...) {
    return nullptr;
  }
}

// The entry belongs to the book, so the caller must hold the book's shared pointer for as long as
// it uses the entry.
const model::PageEntry* book_page(const book::Book& book, std::string_view key) {
  for (const auto& page : book.outline.pages) {
    if (page.id == key) return &page;
  }
  return nullptr;
}

// The text of a questions block of a book's page; none for a document that is no
// book, a page or block that is not there, or a page that does not render.
std::optional<std::string> questions_block_of(ServerState& state, const model::Document& document,
                                              std::string_view page, std::string_view block) {
  if (document.format != "book") return std::nullopt;
  // The text comes from the rendered page, not from the page's file. Each call renders again, so a
  // later check sees the answers given meanwhile.
  try {
    return page_questions_block_text(render_book_page(state, document, page), block);
  } catch (...) {
    return std::nullopt;
  }
}

// Any place in the queue will do here; only `check_queue` asks for the front. An agent already at
// the front may wait too, and its condition is met at the first check.
model::AwaitedQueue read_queue(const WaitContext& context, const waits::QueueForm& form) {
  if (!context.agent) throw Error("only an agent of the session stands in its queues");
  if (const model::Queue* queue = queue_named(context.session, form.queue)) {
    // A queue that exists but lacks the agent falls through to the same error as a queue that does
    // not exist, since joining is the remedy for both.
    for (const auto& entry : queue->entries) {
      if (entry.agent == *context.agent) return model::AwaitedQueue{form.queue};
    }
  }
  throw Error(fmt::format("{} stands in no queue `{}`; line up first with `zenip queue join {} --thread {}`",
                          *context.agent, form.queue, form.queue, context.thread));
}

// The run's state is not looked at: a run that has already ended is accepted, and `check_run` then
// finds it met.
model::AwaitedRun read_run(const WaitContext& context, const waits::RunForm& form) {
  if (run_of_context(context, form.run) == nullptr) {
    throw Error(
        fmt::format("there is no run `{}` of `zenip progress`; start it before you wait for it", form.run));
  }
  return model::AwaitedRun{form.run};
}

model::AwaitedMain read_main(const git::GitChoice& git, const WaitContext& context, const waits::MainForm& form) {
  const std::filesystem::path top = repository_where_you_work(git, context.working_folder);
  // Git takes a leading dash for an option, so such a name is refused before it gets to git.
  if (form.branch.starts_with('-')) throw Error(fmt::format("{} is no commit", form.branch));
  try {
    // Only whether the name resolves matters; the commit itself is dropped. The condition keeps
    // the branch name, so commits added later count too: `check_main` goes by where the branch
    // stands at that time.
    git::resolve_commit(git, top, form.branch);
  } catch (...) {
    throw Error(fmt::format("{} has no branch `{}`", top.string(), form.branch));
  }
  // The repository's top folder is stored along with the branch, so the check does not depend on
  // the agent's working folder any more.
  return model::AwaitedMain{form.branch, top};
}

model::AwaitedPull read_pull(const git::GitChoice& git, const WaitContext& context, const waits::PullForm& form) {
  // A reference that names its repository is enough by itself and needs neither a working folder
  // nor git. Anything else is read as a bare number, and the repository comes from the remotes.
  if (auto pull = github::parse_pull_reference(form.reference)) {
    return model::AwaitedPull{pull->repo, pull->number, form.until};
  }
  const std::uint64_t number = waits::read_pull_number(form.reference);
  const std::filesystem::path top = repository_where_you_work(git, context.working_folder);
  std::vector<git::Remote> remotes;
  try {
    remotes = git::remotes(git, top);
  } catch (...) {
    remotes.clear();  // an unlisted remote is no remote on GitHub
  }
  // The first remote in git's order that lies on GitHub wins. If `origin` is on another host and
  // `upstream` on GitHub, the number is taken as a pull request of `upstream`.
  for (const auto& remote : remotes) {
    if (auto repo = github::github_repo_of_remote(remote.url)) return model::AwaitedPull{*repo, number, form.until};
  }
  throw Error(fmt::format("{} has no remote on GitHub", top.string()));
}

model::AwaitedAnswers read_answers(ServerState& state, const WaitContext& context, const waits::AnswersForm& form) {
  // Only the block's presence is asked for. A block whose questions are all answered already is
  // accepted and is met at the first check.
  if (!questions_block_of(state, context.document, form.page, form.block)) {
    throw Error(fmt::format("page `{}` has no questions block `{}`; `zenip page show {} {}` names its blocks",
                            form.page, form.block, context.document.id, form.page));
  }
  return model::AwaitedAnswers{form.page, form.block};
}

// A value's loose key: leading characters that are no letter or digit dropped,
// white space trimmed, lower case.
std::string loose_key(std::string_view value) {
  // Moves on by whole UTF-8 characters, so a leading emoji is dropped entire and never cut in its
  // middle. "✅ Done " becomes "done"; a value with no letter or digit at all becomes the empty
  // key.
  std::size_t at = 0;
  while (at < value.size()) {
    char32_t code = 0;
    const std::size_t length = text::utf8_char(value.substr(at), code);
    if (text::is_letter_or_digit(code)) break;
    at += length;
  }
  return render::lower_case_text(text::trim(value.substr(at)));
}

// Finds the option the agent meant, so that the emoji or capitals of an option need not be typed.
// With the options "🟢 Done" and "Open", the value "done" gives "🟢 Done". A value that fits no
// option is kept as written, not refused.
std::string canonical_property_value(const std::vector<std::string>& options, const std::string& value) {
  // An exact match goes first, so it wins even where several options share a loose key.
  for (const auto& option : options) {
    if (text::trim(option) == value) return option;
  }
  const std::string key = loose_key(value);
  const std::string* found = nullptr;
  for (const auto& option : options) {
    if (loose_key(option) != key) continue;
    // A second option with the same key makes the choice ambiguous, and the value stays as given.
    // With "✅ Done" and "❌ done", the value "DONE" fits both and is returned unchanged.
    if (found != nullptr) return value;
    found = &option;
  }
  return found != nullptr ? *found : value;
}

// Looks first among the properties the book declares, then among those the page itself carries. A
// declared property need not be on the page yet, so an agent can wait for it to be set; an
// undeclared one has to be there already.
model::AwaitedProperty read_property(ServerState& state, const WaitContext& context,
                                     const waits::PropertyForm& form) {
  const model::Document& document = context.document;
  if (document.format != "book") throw Error(fmt::format("{} is no book of pages", document.id));
  auto book = document_book(state, document);
  const model::PageEntry* page = book ? book_page(*book, form.page) : nullptr;
  if (page == nullptr) {
    // Reached for a book that did not load as well as for a page that is not in it.
    throw book_has_no_page_error(document.id, form.page);
  }
  for (const auto& declared : book->outline.properties) {
    if (!declared.declared || !text::equals_ascii_caseless(declared.name, form.name)) continue;
    // Stores the declared spelling of the name, not the agent's: names are matched here without
    // regard to case, but `check_property` compares them exactly.
    return model::AwaitedProperty{form.page, declared.name, canonical_property_value(declared.options, form.value)};
  }
  for (const auto& own : page->properties) {
    // No options are known for an undeclared property, so the value is taken as typed.
    if (text::equals_ascii_caseless(own.name, form.name)) return model::AwaitedProperty{form.page, own.name, form.value};
  }
  throw Error(fmt::format("the pages of {} use no property `{}`", document.id, form.name));
}

model::AwaitedReply read_reply(ServerState& state, const WaitContext& context, const waits::ReplyForm& form) {
  // Without a thread of its own the form means the thread the agent is waiting in.
  const std::string thread = form.thread.value_or(context.thread);
  if (!comment_by_id(state, thread)) throw Error(fmt::format("there is no thread `{}`", thread));
  return model::AwaitedReply{thread};
}

// --- checks ---

using Check = std::optional<ConditionCheck>;

Check check_queue(const WaitContext& context, const model::AwaitedQueue& awaited, time::Timestamp now) {
  const model::Queue* queue = queue_named(context.session, awaited.queue);
  // Met when the agent's entry is the first in the queue. If the agent has left the queue or the
  // queue is gone, the condition simply stays unmet.
  if (!context.agent || queue == nullptr || queue->entries.empty() || queue->entries.front().agent != *context.agent) {
    return std::nullopt;
  }
  // `first_since` gives the time the place came free, which can lie well before this check; `now`
  // stands in when none is recorded.
  return ConditionCheck{queue->first_since.value_or(now), "queue " + awaited.queue + " came free", std::nullopt};
}

// Gives the verb that follows the run's title in the sentence for the agent, as in "Unit tests"
// and "were stopped". None means the run has not ended, which is how `check_run` tells the two
// apart. The switch has no default, so a compiler that warns about unhandled enumerators points
// here when a state is added.
std::optional<std::string_view> ended_word(model::RunState state) {
  switch (state) {
    case model::RunState::passed: return "passed";
    case model::RunState::failed: return "failed";
    case model::RunState::stopped: return "were stopped";
    case model::RunState::skipped: return "were skipped";
    case model::RunState::lost: return "got lost";
    case model::RunState::waiting:
    case model::RunState::running: break;
  }
  return std::nullopt;
}

Check check_run(const WaitContext& context, const model::AwaitedRun& awaited, time::Timestamp now) {
  const model::ProgressRun* run = run_of_context(context, awaited.run);
  // A run that is no longer found counts as not met, not as ended.
  if (run == nullptr) return std::nullopt;
  auto word = ended_word(run->state);
  if (!word) return std::nullopt;
  return ConditionCheck{run->ended_at.value_or(now), fmt::format("{} {}", run->title, *word), std::nullopt};
}

Check check_main(const git::GitChoice& git, const model::AwaitedMain& awaited, time::Timestamp now) {
  try {
    // Asks whether the branch's tip is contained in `main` of the stored repository. A branch with
    // no commits beyond `main` is therefore met at once.
    if (!git::is_ancestor(git, awaited.repo, awaited.branch, "main")) return std::nullopt;
  } catch (...) {
    // A failing git call, for instance because the branch was deleted, leaves the condition
    // waiting.
    return std::nullopt;
  }
  return ConditionCheck{now, awaited.branch + " came onto main", std::nullopt};
}

// Answered takes two things: the block reads without errors, and no question in it is left open.
bool block_answered(std::string_view text) {
  const questions::QuestionsBlock block = questions::read_questions_block(text);
  for (const auto& diagnostic : block.diagnostics) {
    // A block with errors may not have been read in full, so a lack of open questions would prove
    // nothing. Milder diagnostics do not count.
    if (diagnostic.severity == model::Severity::error) return false;
  }
  return !questions::open_questions_summary(text);
}

Check check_answers(ServerState& state, const WaitContext& context, const model::AwaitedAnswers& awaited,
                    time::Timestamp now) {
  auto text = questions_block_of(state, context.document, awaited.page, awaited.block);
  if (!text || !block_answered(*text)) return std::nullopt;
  // The time is that of the check, because the block's text does not tell when the last answer
  // came.
  return ConditionCheck{now, "the questions on " + awaited.page + " were answered", std::nullopt};
}

// A property holds either one text or a list. A list fulfils the condition as soon as one item
// fits: with "draft" and " ready " the wanted "ready" is found, as the space around items is
// trimmed.
bool property_holds(const model::PropertyValue& value, std::string_view wanted) {
  if (const auto* one = std::get_if<std::string>(&value)) return text::trim(*one) == wanted;
  for (const auto& item : std::get<std::vector<std::string>>(value)) {
    if (text::trim(item) == wanted) return true;
  }
  return false;
}

// Names whoever wrote the present content of the page's file, which is as near as this comes to
// who set the property. With no known writer the condition is still met, just without a `by`.
std::optional<std::string> writer_name(ServerState& state, const model::PageEntry& page) {
  const FileWriter writer = file_content_writer(state, page.file.value_or(page.path));
  if (writer.kind == FileWriter::Kind::agent) return writer.agent.name;
  if (writer.kind == FileWriter::Kind::human) return std::string("the human");
  return std::nullopt;
}

Check check_property(ServerState& state, const WaitContext& context, const model::AwaitedProperty& awaited,
                     time::Timestamp now) {
  auto book = document_book(state, context.document);
  const model::PageEntry* page = book ? book_page(*book, awaited.page) : nullptr;
  if (page == nullptr) return std::nullopt;
  for (const auto& property : page->properties) {
    // Both name and value must fit on the same property; one that fails either is passed over and
    // the search goes on.
    if (property.name != awaited.name || !property_holds(property.value, awaited.value)) continue;
    return ConditionCheck{now, fmt::format("{} of {} became {}", awaited.name, awaited.page, awaited.value),
                          writer_name(state, *page)};
  }
  return std::nullopt;
}

// The only check that takes the state lock itself: it reads the live replies, not a copy from the
// context. The lock is held until the sentence is built, since the ids in it belong to the store.
Check check_reply(ServerState& state, const model::AwaitedReply& awaited, time::Timestamp since) {
  auto store = state.lock_store();
  for (const auto& thread : store->comments) {
    if (thread.id != awaited.thread) continue;
    for (const auto& reply : thread.replies) {
      // Only the human's replies count, and only those made strictly after `since`. With `since`
      // at 10:00:00, a reply of that very moment does not meet the condition, but a later one
      // does. The first such reply in stored order is reported, with its own time.
      if (reply.author != model::Author::user || !(reply.created_at > since)) continue;
      return ConditionCheck{reply.created_at, fmt::format("the human wrote in {} ({})", thread.id, reply.id),
                            std::nullopt};
    }
    // The thread was found but has no such reply; ids name one thread, so the rest need not be
    // searched.
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

// Any failure of git gives the same message about the folder, so the agent sees one plain reason.
// A missing folder is told apart first because it has no path to name.
std::filesystem::path repository_where_you_work(const git::GitChoice& git,
                                                const std::optional<std::filesystem::path>& folder) {
  if (!folder) throw Error("zenip does not know where you work");
  try {
    return git::repository_folders(git, *folder).top;
  } catch (...) {
    throw Error(fmt::format("{} is not inside a git repository", folder->string()));
  }
}

model::Awaited parse_wait_condition(ServerState& state, std::string_view text, const WaitContext& context,
                                    time::Timestamp now) {
  // The text is first read into a form, then the form is looked up against the server. The arms
  // state `model::Awaited` as their result because `std::visit` demands one return type from all
  // of them.
  return std::visit(
      OnEachCondition{
          [&](const waits::QueueForm& f) -> model::Awaited { return read_queue(context, f); },
          [&](const waits::RunForm& f) -> model::Awaited { return read_run(context, f); },
          [&](const waits::PidForm& f) -> model::Awaited { return model::AwaitedPid{f.pid}; },
          [&](const waits::MainForm& f) -> model::Awaited {
            return read_main(*state.features().git_choice.current(), context, f);
          },
          [&](const waits::PullForm& f) -> model::Awaited {
            return read_pull(*state.features().git_choice.current(), context, f);
          },
          [&](const waits::TimeForm& f) -> model::Awaited { return model::AwaitedTime{f.at}; },
          [&](const waits::AnswersForm& f) -> model::Awaited { return read_answers(state, context, f); },
          [&](const waits::PropertyForm& f) -> model::Awaited { return read_property(state, context, f); },
          [&](const waits::ReplyForm& f) -> model::Awaited { return read_reply(state, context, f); },
      },
      waits::read_condition_form(text, now));
}

std::optional<ConditionCheck> check_wait_condition(ServerState& state, const model::Condition& condition,
                                                   const WaitContext& context, time::Timestamp since,
                                                   time::Timestamp now) {
  try {
    // Each arm gives a met check or none. Pull requests always give none, so they are never found
    // met through this function.
    return std::visit(
        OnEachCondition{
            [&](const model::AwaitedQueue& a) { return check_queue(context, a, now); },
            [&](const model::AwaitedRun& a) { return check_run(context, a, now); },
            [&](const model::AwaitedPid& a) -> Check {
              // Reading a pid condition does not ask whether the process exists, so one that ended
              // beforehand is met at the first check.
              if (!waits::process_ended(a.pid)) return std::nullopt;
              return ConditionCheck{now, fmt::format("process {} ended", a.pid), std::nullopt};
            },
            [&](const model::AwaitedMain& a) { return check_main(*state.features().git_choice.current(), a, now); },
            [&](const model::AwaitedPull&) -> Check { return std::nullopt; },
            [&](const model::AwaitedTime& a) -> Check {
              if (now < a.at) return std::nullopt;
              // Reports the awaited time, not the time of the check: a wait for 14:00 that is
              // checked at 14:00:03 is met as of 14:00.
              return ConditionCheck{a.at, "it turned " + waits::local_clock_time(a.at), std::nullopt};
            },
            [&](const model::AwaitedAnswers& a) { return check_answers(state, context, a, now); },
            [&](const model::AwaitedProperty& a) { return check_property(state, context, a, now); },
            [&](const model::AwaitedReply& a) { return check_reply(state, a, since); },
        },
        condition.awaited);
  } catch (...) {
    return std::nullopt;  // whatever cannot be read counts as not met this time
  }
}

}  // namespace zenip::server
