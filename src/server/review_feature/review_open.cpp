/*
 * Creates the book page that describes a review of a branch or a pull request. The parameters,
 * document, conversation and parent page are checked first; then git either confirms the branch
 * and base or prepares a linked worktree for the pull request; only then is the page written and
 * the conversation tied to it. An error up to that point leaves no page. A worktree made before a
 * later failure stays, and the next attempt finds it by its branch and reuses it.
 */
#include "server/review_feature/review_open.hpp"

#include "book/page_names.hpp"
#include "book/page_source.hpp"
#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"
#include "git/choice.hpp"
#include "git/lookups.hpp"
#include "git/queries.hpp"
#include "git/worktrees.hpp"
#include "github/pull_details.hpp"
#include "model/conversations/comment_params.hpp"
#include "render/page_paths.hpp"
#include "server/conversations/thread_changes.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/features.hpp"
#include "server/state/lookups.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {

namespace {

constexpr std::string_view relative_tail =
    " is relative. The server needs an absolute path; the zenip CLI resolves relative paths against the directory "
    "it runs in";

// Works on the text of the path only, so `/a/b/../c` becomes `/a/c` and symbolic links are not
// followed. When no absolute path can be formed, the path comes back as given.
std::filesystem::path normal_absolute(const std::filesystem::path& path) {
  std::error_code error;
  auto absolute = fs::absolute(path, error);
  return error ? path : absolute.lexically_normal();
}

std::string resolve_named(const git::GitChoice& choice, const std::filesystem::path& top, std::string_view name) {
  // Git would read a leading dash as an option instead of a name.
  if (name.starts_with('-')) throw Error(std::string(name) + " is no commit");
  return git::resolve_commit(choice, top, name);
}

// Runs before any git or file work, so a wrong conversation leaves neither worktree nor page
// behind.
void check_thread(ServerState& state, const std::string& thread, const model::Document& document) {
  auto found = comment_by_id(state, thread);
  if (!found) throw Error("unknown conversation `" + thread + "`");
  if (found->document_id != document.id) {
    throw Error(thread + " is a conversation of " + found->document_id + ", the review page goes into " +
                document.id + "; the diff shows only conversations of its own book");
  }
  if (found->status == model::CommentStatus::pending) throw Error(thread + " is a draft of a review, no conversation");
}

// Reuses a linked worktree on pr-<n>, or on the head branch when it holds the fetched
// head or an older commit of it (a branch of the same name may be the reviewer's own).
std::optional<PullWorktree> reusable_worktree(const git::GitChoice& choice, const std::vector<git::Worktree>& list,
                                              const std::string& branch, const review::PullRequestSummary& details,
                                              const std::string& head) {
  // Starts at 1 because git lists the main worktree first, and a review must not take that one
  // over.
  for (std::size_t i = 1; i < list.size(); ++i) {
    const auto& tree = list[i];
    // A worktree with a detached head has no branch to compare.
    if (!tree.branch) continue;
    // The `pr-<n>` name is enough by itself; the commit is not compared, so a worktree that is
    // behind or has commits of its own is reused as well.
    if (*tree.branch == branch) return PullWorktree{tree.path, *tree.branch};
    if (*tree.branch != details.head) continue;
    auto commit = git::commit_or_none(choice, tree.path, "HEAD");
    bool ours = false;
    try {
      // With the fetched head at C in A-B-C, a worktree at B or C is reused. One at D, built on B,
      // is not, since D is no ancestor of C. A failing check counts as no match and the search
      // goes on.
      ours = commit && (*commit == head || git::is_ancestor(choice, tree.path, *commit, head));
    } catch (const Error&) {
    }
    if (ours) return PullWorktree{tree.path, *tree.branch};
  }
  return std::nullopt;
}

std::string page_text(const std::string& title, const std::optional<std::filesystem::path>& parent,
                      const std::optional<review::PullRequestSummary>& pull, const std::string& repo,
                      const std::string& branch, const std::string& base, const std::optional<std::string>& thread) {
  std::string text = "---\ntitle: " + quote_front_matter_value(title) + "\n";
  // The file name alone is enough, because the new page is created in its parent's folder.
  if (parent) text += "parent: " + parent->filename().string() + "\n";
  if (pull) {
    text += "Review: pull\nPR: " + github::pull_url(pull->pull) + "\n";
  } else {
    text += "Review: branch\n";
  }
  text += "Repo: " + quote_front_matter_value(repo) + "\n";
  text += "Branch: " + quote_front_matter_value(branch) + "\n";
  text += "Base: " + quote_front_matter_value(base) + "\n";
  if (thread) text += "Conversation: " + quote_front_matter_value(*thread) + "\n";
  // The heading is markdown, not front matter: a line break there would only end it.
  std::string heading = title;
  for (auto& c : heading) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  text += "---\n\n# " + heading + "\n";
  return text;
}

}  // namespace

// Quotes a value only where YAML would misread it plain: `main` and `issue#1` stay as they are, an
// empty text becomes `""`, and `fix: a "b"` becomes `"fix: a \"b\""` because of the colon and
// space. A line break forces quotes too, as it would otherwise end the value and start another
// property.
std::string quote_front_matter_value(std::string_view text) {
  constexpr std::string_view leading = "!&*-?#|>@`'\"%{[ ";
  bool quote = text.empty() || leading.find(text.front()) != std::string_view::npos ||
               text.find(": ") != std::string_view::npos || text.find(" #") != std::string_view::npos ||
               text.ends_with(':') || text.find_first_of("\r\n") != std::string_view::npos;
  if (!quote) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    // Escapes matter only inside double quotes. A plain value such as `C:\repo` has returned above
    // with its backslash untouched.
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '"') {
      out += "\\\"";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

BranchScope branch_review_scope(const git::GitChoice& choice, const std::filesystem::path& folder,
                                const std::optional<std::string>& branch, const std::optional<std::string>& base) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) throw Error(folder.string() + " is no folder");
  auto top = git::repository_folders(choice, folder).top;
  BranchScope scope;
  // The page keeps the folder that was named, not the top of the repository, which serves only for
  // the git lookups.
  scope.repo = normal_absolute(folder);
  if (branch) {
    scope.branch = *branch;
  } else if (auto current = git::current_branch(choice, folder)) {
    scope.branch = *current;
  } else {
    throw Error(folder.string() + " has no branch checked out; name it with --branch");
  }
  // The result is dropped: the call is there to fail on an unknown branch. The page stores the
  // name, not the commit, so the review follows the branch as it moves.
  resolve_named(choice, top, scope.branch);
  if (base) {
    resolve_named(choice, top, *base);
    scope.base = *base;
  } else {
    // `origin/main` wins whenever it resolves, even if the local `main` is ahead. When neither
    // resolves, the error about `main` goes to the caller.
    try {
      git::resolve_commit(choice, top, "origin/main");
      scope.base = "origin/main";
    } catch (const Error&) {
      git::resolve_commit(choice, top, "main");
      scope.base = "main";
    }
  }
  return scope;
}

PullWorktree prepare_pull_worktree(const git::GitChoice& choice, const std::filesystem::path& folder,
                                   const review::PullRequestSummary& details) {
  auto top = git::repository_folders(choice, folder).top;
  std::string remote;
  try {
    remote = git::remote_url(choice, top, "origin");
  } catch (const Error&) {
    remote.clear();
  }
  if (remote.empty()) throw Error(top.string() + " has no remote origin");
  auto origin = github::github_repo_of_remote(remote);
  std::string wanted = details.pull.repo;
  // The wanted name is lowered before it is compared with the origin's, so `Acme/Tool` in a link
  // fits an origin read as `acme/tool`.
  for (auto& c : wanted) c = text::ascii_lower(c);
  if (!origin || *origin != wanted) {
    throw Error("the origin of " + top.string() + " is " + std::string(text::trim(remote)) + ", not " +
                details.pull.repo + "; name the clone of " + details.pull.repo + " with --repo");
  }
  // Must come before the head is resolved and a worktree looked for: both need the pull request's
  // ref in the local repository.
  review::fetch_pull_request_refs(choice, top, details.pull.number, details.base);
  const std::string head_ref = review::pull_request_ref(details.pull.number);
  const std::string branch = "pr-" + std::to_string(details.pull.number);
  auto list = git::git_worktree_list(choice, top);
  if (list.empty()) throw Error("git lists no worktree of " + top.string());
  std::string head = git::resolve_commit(choice, top, head_ref);
  if (auto reused = reusable_worktree(choice, list, branch, details, head)) return *reused;
  // Based on the main worktree, the first in the list, so new worktrees land in one place even
  // when `folder` is itself a linked one.
  auto worktree = list.front().path / ".claude" / "worktrees" / branch;
  std::error_code error;
  // Reaching this point means no listed worktree fitted, so a folder at this path is something
  // else and is not written into.
  if (fs::exists(worktree, error)) {
    throw Error(worktree.string() + " is there already, but no worktree of " + branch);
  }
  // An existing `pr-<n>` branch is kept with its commits rather than reset to the head. The full
  // `refs/heads/` name keeps a tag of the same name from being taken for it.
  if (!git::commit_or_none(choice, top, "refs/heads/" + branch)) git::git_create_branch(choice, top, branch, head_ref);
  git::git_worktree_add(choice, top, worktree, branch);
  return {normal_absolute(worktree), branch};
}

// Pull request 12 titled "Fix parser" gives "Review #12 Fix parser"; a branch `dev` gives "Review
// dev".
std::string default_review_title(const std::optional<review::PullRequestSummary>& pull, std::string_view branch) {
  if (pull) return "Review #" + std::to_string(pull->pull.number) + " " + pull->title;
  return "Review " + std::string(branch);
}

model::ReviewOpenResult handle_review_open(ServerState& state, const model::ReviewParams& params) {
  std::optional<review::PullRequestSummary> pull;
  if (params.pr) pull = review::pull_request_of_link(*params.pr);
  if (!params.repo) throw Error("review.open needs the repo");
  if (!params.repo->is_absolute()) throw Error(params.repo->string() + std::string(relative_tail));
  const std::filesystem::path repo = normal_absolute(*params.repo);
  auto document = find_document_copy(state, params.document);
  if (!document) throw Error("unknown document `" + params.document + "`");
  std::error_code error;
  if (document->format != "book" || !fs::is_directory(document->path, error)) {
    throw Error(document->id + " is no book folder");
  }
  if (params.thread) check_thread(state, *params.thread, *document);
  std::optional<std::filesystem::path> parent;
  // Looked up before the git work, so that an unknown parent fails before a worktree is made.
  if (params.parent) parent = get_book_page(state, document->id, *params.parent).entry.path;

  std::string written_repo, branch, base;
  model::ReviewOpenResult answer;
  if (pull) {
    auto worktree = prepare_pull_worktree(*state.features().git_choice.current(), repo, *pull);
    written_repo = worktree.folder.string();
    branch = worktree.branch;
    // The base is the remote's branch, so the diff does not depend on how old a local branch of
    // that name is.
    base = "origin/" + pull->base;
    answer.worktree = worktree.folder.string();
    answer.branch = worktree.branch;
  } else {
    auto scope = branch_review_scope(*state.features().git_choice.current(), repo, params.branch, params.base);
    written_repo = scope.repo.string();
    branch = scope.branch;
    base = scope.base;
  }
  std::filesystem::path folder = document->path;
  if (parent) folder = parent->has_parent_path() ? parent->parent_path() : document->path;
  std::string title = params.title ? *params.title : default_review_title(pull, branch);
  std::string text = page_text(title, parent, pull, written_repo, branch, base, params.thread);
  // Taken with an exclusive create: two reviews of one title get two pages.
  auto file = book::create_page_file(folder, book::slugify_title(title), text);
  // Taken from the file that was created, not from the title, since a second page of the same
  // title gets another name.
  std::string key = render::page_path_of_file(file, document->path);
  // Done only now because the conversation's context needs the key of a page that exists.
  if (params.thread) handle_comment_context(state, model::CommentContextParams{*params.thread, {key}, {}});
  answer.url = state.server_url() + "/d/" + document->id + "/p/" + key;
  // `key` is moved last, after the context and the address have read it.
  answer.page = std::move(key);
  answer.path = file.string();
  return answer;
}

}  // namespace zenip::server
