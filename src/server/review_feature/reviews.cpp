/*
 * Turns a named book page into its review and answers from it: the diff with its threads, a file's
 * text, the head commit, and the write of a page property. The path starts at `review_of_page`,
 * which reads the page; `review_properties` then reshapes the result for the review cache and the
 * repository lookup. `review_diff_state` builds on both and gathers conversations and drafts from
 * the store, while `diff_state_scope` merges them into one answer. Store data is copied out under
 * its lock, and git work runs after that lock is let go.
 */
#include "server/review_feature/reviews.hpp"

#include <sys/stat.h>

#include <exception>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "git/choice.hpp"
#include "git/queries.hpp"
#include "review/cache.hpp"
#include "model/pages/page_params.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/document_saves/saving.hpp"
#include "server/state/commit.hpp"
#include "server/state/lookups.hpp"
#include "server/features.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {

namespace {

// Compares the page name only, not its document, so a caller must first narrow the threads to one
// document.
bool names_page(const model::Comment& thread, std::string_view page) {
  for (const auto& entry : thread.context) {
    if (const auto* named = std::get_if<model::ContextPage>(&entry); named && named->page == page) return true;
  }
  return false;
}

void add_references(std::vector<review::ThreadReference>& out, const std::string& thread,
                    const std::optional<std::string>& message, const std::vector<model::Reference>& refs,
                    bool first_only) {
  for (const auto& reference : refs) {
    if (auto place = thread_place_of_reference(thread, message, reference)) out.push_back(std::move(*place));
    if (first_only) return;
  }
}

}  // namespace

// Errors of the page lookup pass through before the cache is touched. Only a page that was read
// and turned out to be no review drops its cache entry, under the document id the lookup resolved,
// not the `document` argument.
PageReview review_of_page(ServerState& state, std::string_view document, std::string_view page) {
  model::PageView view = get_book_page(state, document, std::string(page));
  auto review = review_page_properties(view.entry);
  if (!review) {
    state.reviews->forget_review_entry({view.document_id, std::string(page)});
    throw Error(std::string(page) +
                " is no review page, its front matter has no `Review: branch` or `Review: pull`");
  }
  return {view.document_id, std::move(*review)};
}

// `pull_kind` follows the page's `Review` value, not the presence of a parsed `PR`. A page with
// `Review: pull` and an unreadable `PR` therefore gives true with no repository or number.
review::ReviewPageProperties review_properties(const ReviewPage& review) {
  review::ReviewPageProperties properties;
  properties.file = review.file;
  properties.pull_kind = review.kind == ReviewKind::pull;
  if (review.pull) {
    properties.pull_repo = review.pull->repo;
    properties.pull_number = review.pull->number;
  }
  properties.done = review.done;
  properties.repo = review.repo;
  properties.branch = review.branch;
  properties.base = review.base;
  properties.reviewed = review.reviewed;
  properties.conversation = review.conversation;
  return properties;
}

// Three things must hold: the reference has a file, its anchor points into source, and that source
// names a side. `message` is none for a reference in the thread's opening and the reply's id for
// one in a reply.
std::optional<review::ThreadReference> thread_place_of_reference(const std::string& thread,
                                                                  const std::optional<std::string>& message,
                                                                  const model::Reference& reference) {
  if (!reference.file) return std::nullopt;
  const auto* source = std::get_if<model::AnchorSource>(&reference.anchor);
  if (source == nullptr || !source->side) return std::nullopt;
  review::ThreadReference place;
  place.thread = thread;
  place.message = message;
  place.file = reference.file->path;
  place.n = reference.n;
  place.commit = source->commit;
  place.side = *source->side;
  place.start = source->start_line;
  place.end = source->end_line;
  place.excerpt = source->excerpt;
  return place;
}

std::vector<review::ThreadReference> review_thread_references(ServerState& state, std::string_view document_id,
                                                              std::string_view page,
                                                              const std::optional<std::string>& conversation) {
  std::vector<review::ThreadReference> references;
  // Held for the whole loop, since the threads are read in place; the result holds its own places
  // and can be used once the lock is gone.
  auto store = state.lock_store();
  for (const auto& thread : store->comments) {
    if (thread.document_id != document_id) continue;
    // The review's own thread counts without naming the page, and its replies are read too. If it
    // has 2 references and one reply with 1, up to 3 places come out; another thread naming the
    // page with 2 references gives at most 1, and its replies are passed over.
    if (conversation && thread.id == *conversation) {
      add_references(references, thread.id, std::nullopt, thread.refs, false);
      for (const auto& reply : thread.replies) add_references(references, thread.id, reply.id, reply.refs, false);
    } else if (names_page(thread, page)) {
      add_references(references, thread.id, std::nullopt, thread.refs, true);
    }
  }
  return references;
}

// The order matters: the scope is computed first because placing threads needs the basis taken
// from it. For a review without a pull request, the drafts and GitHub threads stay empty and
// `no_git` stays false.
DiffState review_diff_state(ServerState& state, std::string_view document, std::string_view page) {
  DiffState diff{review_of_page(state, document, page), {}, {}, {}, {}, false};
  review::ReviewKey key{diff.page.document_id, std::string(page)};
  auto git = state.features().git_choice.current();
  diff.scope = review::open_review(*state.reviews, *git, key, review_properties(diff.page.review));
  auto references = review_thread_references(state, diff.page.document_id, page, diff.page.review.conversation);
  diff.threads = review::place_review_threads(*state.reviews, *git, review::placement_basis(*diff.scope), references);
  if (diff.scope->pull) {
    {
      // The inner block ends the store lock before the review cache, which has its own locks, is
      // asked below.
      auto store = state.lock_store();
      for (const auto& draft : store->github_drafts) {
        if (draft.document == diff.page.document_id && draft.page == page) diff.drafts.push_back(draft);
      }
    }
    diff.github_threads = state.reviews->review_cache_lookup(diff.scope->root);
    diff.no_git = state.reviews->folder_without_git(diff.scope->root);
  }
  return diff;
}

// The scope in `diff` is const and shared with the cache, so the state's parts go into a copy;
// writing them into the shared one would show one request's drafts to others.
model::ReviewScope diff_state_scope(const DiffState& diff) {
  model::ReviewScope scope = *diff.scope;
  scope.threads = diff.threads;
  if (scope.pull) {
    // The computed review leaves these out (empty, false): they are the state's to add.
    if (!diff.drafts.empty()) scope.pull->drafts = diff.drafts;
    if (!diff.github_threads.empty()) scope.pull->github_threads = diff.github_threads;
    if (diff.no_git) scope.pull->no_git = true;
  }
  return scope;
}

// The path is checked before either source is read, so the rule on ".." also holds for files at a
// commit.
std::string review_file_text(const git::GitChoice& choice, const ReviewPage& review,
                             const std::optional<std::string>& commit, std::string_view path) {
  auto folders = review::review_repository_of_page(choice, review_properties(review));
  std::filesystem::path relative{std::string(path)};
  bool upward = false;
  // Compares whole steps: "a/../b" is refused although it would stay inside, while a file called
  // "a..b" passes.
  for (const auto& part : relative) upward = upward || part == "..";
  if (relative.is_absolute() || upward) throw Error(std::string(path) + " is no path inside the repository");
  if (commit) {
    // Git would read a value with a leading "-" as an option.
    if (commit->starts_with('-')) throw Error(*commit + " is no commit");
    return git::file_at_commit(choice, folders.top, *commit, relative.generic_string());
  }
  // The real path decides: a link inside the worktree may point anywhere.
  std::error_code error;
  // The worktree's folder may itself be reached through a link. If "/work" links to "/data/repo",
  // files resolve below "/data/repo", and comparing them with "/work" would refuse every one.
  auto top = fs::canonical(folders.top, error);
  if (error) top = folders.top;
  // Resolves the part of the path that exists and keeps the rest, so a missing file is no error
  // here and gets as far as the read.
  auto real = fs::weakly_canonical(folders.top / relative, error);
  if (error) throw Error("reading " + (folders.top / relative).string() + ": " + error.message());
  // With top "/r/repo", a real path "/r/other/x" gives "../other/x" and is refused;
  // "/r/repo/src/x" gives "src/x" and passes.
  auto inside = real.lexically_relative(top);
  if (inside.empty() || *inside.begin() == "..") throw Error(std::string(path) + " lies outside the repository");
  struct stat info {};
  // Opening a pipe could block the thread until something writes to it. Folders and paths that
  // `stat` cannot read are left for `read_file` to deal with.
  if (os::stat(real.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
    throw Error("reading " + real.string() + ": not a regular file");
  }
  return fs::read_file(real);
}

// Without a `Branch` the revision is HEAD, the commit the worktree has checked out, so the answer
// then follows each checkout.
std::string review_head_commit(const git::GitChoice& choice, const ReviewPage& review) {
  auto folders = review::review_repository_of_page(choice, review_properties(review));
  std::string revision = review.branch.value_or("HEAD");
  if (revision.starts_with('-')) throw Error(revision + " is no commit");
  return git::resolve_commit(choice, folders.top, revision);
}

// Every exception ends as none, so a caller cannot tell a failed lookup from a review that needs
// no other commit.
std::optional<std::string> review_new_side_commit(ServerState& state, std::string_view document,
                                                  std::string_view page, const std::filesystem::path& file) {
  try {
    auto view = get_book_page(state, document, std::string(page));
    auto review = review_page_properties(view.entry);
    if (!review) return std::nullopt;
    auto git = state.features().git_choice.current();
    auto top = review::review_repository_of_page(*git, review_properties(*review)).top;
    // Compares the spelling of the paths only and resolves no links, so `file` must be written
    // through the same folder as the repository's top.
    auto inside = file.lexically_normal().lexically_relative(top.lexically_normal());
    // "." is the repository folder itself, which is no file in it.
    if (inside.empty() || *inside.begin() == ".." || inside == ".") return std::nullopt;
    std::string head = review_head_commit(*git, *review);
    if (git::resolve_commit(*git, top, "HEAD") == head) return std::nullopt;
    return head;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void write_review_property(ServerState& state, std::string_view document_id, std::string_view page,
                           std::string_view name, const std::optional<std::string>& value) {
  model::PagePropertyParams params;
  params.document = std::string(document_id);
  params.page = std::string(page);
  params.name = std::string(name);
  // An empty string still counts as a value to set; only none leaves `params.value` unset.
  if (value) params.value = model::PropertyValue(*value);
  params.author = model::Author::user;
  document_saves::handle_page_property(state, params);
}

// A document that is not found does not stop the event: it goes out without a session. The
// callback ignores the store, as nothing in it changes.
void notify_review_changed(ServerState& state, std::string_view document_id, std::string_view page) {
  std::optional<std::string> session;
  if (auto document = find_document_copy(state, document_id)) session = document->session_id;
  commit_state_events(state, [&](Store&, ChangeList& changes) {
    changes.push(session, std::string(document_id), model::ReviewChanged{std::string(page)});
  });
}

// The head is resolved before the write, so when git fails the old `Reviewed` value stays on the
// page.
std::string handle_review_read(ServerState& state, std::string_view document, std::string_view page) {
  auto found = review_of_page(state, document, page);
  std::string head = review_head_commit(*state.features().git_choice.current(), found.review);
  write_review_property(state, found.document_id, page, "Reviewed", head.substr(0, 7));
  return head;
}

}  // namespace zenip::server
