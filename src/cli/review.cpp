// `review`: the review of a branch, or of a colleague's pull request, as a page.
#include "cli/arms.hpp"
#include "cli/families.hpp"
#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"
#include "model/catalogue/methods.hpp"

namespace zenip::cli {

// The ids declared here are the ones parse_review_command takes. `pr` excludes `branch` and `base`
// here and nowhere else in this code: the parser copies all three without comparing them, so
// dropping the conflict would let a mixed request through.
CommandDef build_review() {
  return family(
      "review",
      "Review a branch before its pull request: a page that shows the branch's changes as a diff, with comments "
      "on lines",
      {
          command("open",
                  "Write a review page for a branch into a book: front matter with `Review: branch`, `Repo`, "
                  "`Branch` and `Base`, and its heading. zenip shows the branch's changes below the page's text. "
                  "With `--pr`, a review of a colleague's pull request",
                  {
                      Arg::positional("document").required(),
                      Arg::option("repo").kind(ValueKind::Path).help(
                          "The folder the branch is checked out in. Defaults to the directory you run zenip in"),
                      Arg::option("branch").help("Defaults to the branch checked out in the repo"),
                      Arg::option("base").help(
                          "What the branch is compared with, `git diff Base...Branch`. Defaults to "
                          "`origin/main`, or `main` without it"),
                      Arg::option("parent").help("The page of the work the review belongs under"),
                      Arg::option("title").help("Defaults to `Review <branch>`"),
                      Arg::option("thread").help(
                          "The conversation every comment on lines of the review goes into, usually the one you "
                          "work in: `c570`. Without it, zenip starts one at the first comment on lines, "
                          "\"Review <branch>\""),
                      Arg::option("pr").value_name("LINK").conflicts_with({"branch", "base"}).help(
                          "A colleague's pull request, by its link: the page says `Review: pull`, and the pull "
                          "request gets a worktree of its own in the clone `--repo` names, "
                          "`.claude/worktrees/pr-<n>`. Comments on its lines go out at once, the verdict is "
                          "given on GitHub"),
                  }),
          command("show",
                  "Print a review as JSON: branch, base and head, the commits, every file with its hunks, what is "
                  "not committed, what changed since the last review, and the comments on lines with where they "
                  "stand now: every message of the review's conversation, which `conversation` names, and the "
                  "open conversations of their own from older reviews",
                  {Arg::positional("document").required(), Arg::positional("page").required()}),
      });
}

// Copies the typed values into one of two records and fills in no defaults. Those the help
// promises for branch, base or title are not worked out here: an option left out stays empty.
ReviewCommand parse_review_command(Matches& matches) {
  Matches m = take_subcommand(matches);
  if (m.name == "open") {
    review::Open open;
    open.document = take_text(m, "document");
    // Kept as typed for now; review_params makes it absolute when the request is built.
    open.repo = take_optional_path(m, "repo");
    open.branch = take_optional(m, "branch");
    open.base = take_optional(m, "base");
    open.parent = take_optional(m, "parent");
    open.title = take_optional(m, "title");
    open.thread = take_optional(m, "thread");
    open.pr = take_optional(m, "pr");
    return open;
  }
  if (m.name == "show") {
    review::Show show;
    show.document = take_text(m, "document");
    show.page = take_text(m, "page");
    return show;
  }
  // The function ends without a return, so this call must throw or exit. It is reached when
  // build_review declares a subcommand that has no branch above.
  unknown_subcommand(m.name);
}

namespace arms {

namespace {

// `--repo` made absolute and canonical; without it the working folder as the system
// reports it.
std::string review_repo_text(const std::optional<std::filesystem::path>& repo) {
  // A relative path has its meaning in this process's working folder, which the server receiving
  // the request need not share.
  if (repo) return absolute_text(*repo);
  std::error_code error;
  std::filesystem::path cwd = fs::current_path(error);
  // A working folder can be unreadable, for example when it was deleted under the shell. The
  // request is then given up instead of going out with an empty repo.
  if (error) throw Error("reading the current directory: " + error.message());
  std::string text = cwd.native();
  // File names on Linux may hold any bytes, but JSON text has to be valid Unicode, so a folder
  // name that is not UTF-8 is refused here.
  if (!text::is_valid_utf8(text)) throw Error("path contains invalid UTF-8 characters");
  return text;
}

}  // namespace

// Works for exactly two alternatives: anything that is not Open is sent as review_show. A third
// one needs its own case here and in review_params.
std::string_view review_method(const ReviewCommand& command) {
  return std::holds_alternative<review::Open>(command) ? methods::review_open.name : methods::review_show.name;
}

json::value review_params(const ReviewCommand& command) {
  if (const auto* open = std::get_if<review::Open>(&command)) {
    // All eight keys are present in every open request, with text_or_null standing in for options
    // left out. repo is the exception: it always carries a path, so `review open notes` run in
    // /work/app sends /work/app.
    return json::object{{"document", open->document},          {"repo", review_repo_text(open->repo)},
                        {"branch", text_or_null(open->branch)}, {"base", text_or_null(open->base)},
                        {"parent", text_or_null(open->parent)}, {"title", text_or_null(open->title)},
                        {"thread", text_or_null(open->thread)}, {"pr", text_or_null(open->pr)}};
  }
  // std::get throws std::bad_variant_access if the command is neither Open nor Show, so a new
  // alternative cannot pass for a show by accident.
  const auto& show = std::get<review::Show>(command);
  return json::object{{"document", show.document}, {"page", show.page}};
}

// The parameters are built before send_and_print is entered, so an error about the working folder
// comes up with nothing sent.
void run_review(client::ServerConnection& connection, const ReviewCommand& command) {
  send_and_print(connection, review_method(command), review_params(command));
}

}  // namespace arms

}  // namespace zenip::cli
