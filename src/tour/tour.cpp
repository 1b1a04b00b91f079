/*
 * Writes a sample project from embedded files into one folder and gives it a git repository with a
 * main commit and one branch. create_tour stops early when a real `.git` folder is there, while
 * reset_tour deletes the folder first; both then go through write_tour. The work files are written
 * before the repository, so a run cut off among them leaves no `.git` folder and the next
 * create_tour writes again. The contents come from the same lookup that tour_file offers to other
 * code.
 */
#include "tour/tour.hpp"

#include <sys/stat.h>

#include <array>
#include <string>
#include <system_error>

#include "core/embedded.hpp"
#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "git/builtin_repository_writer.hpp"
#include "settings/home.hpp"
#include "settings/home_files.hpp"

namespace zenip::tour {
namespace {

namespace stdfs = std::filesystem;

// This order is used for writing and for the list of files in the first commit. A path added here
// needs an embedded file under "tour/", or write_tour fails and removes the folder.
constexpr std::array<std::string_view, 23> file_order = {
    "GUIDE.md",
    "book/01-welcome.md",
    "book/02-agents.md",
    "book/03-connect.md",
    "book/04-hello.md",
    "book/05-pages.md",
    "book/06-comments.md",
    "book/07-diagrams.md",
    "book/08-questions.md",
    "book/09-boards.md",
    "book/10-embedding.md",
    "book/11-http.md",
    "book/12-review.md",
    "book/13-progress.md",
    "book/14-search.md",
    "book/15-delegates.md",
    "book/board/ask-a-question.md",
    "book/board/read-a-page.md",
    "book/board/try-a-view.md",
    "book/zenip.toml",
    "book/index.md",
    "src/greeting.js",
    "tests/run.sh",
};

// The one file the branch changes, as it stands there.
constexpr std::string_view changed_file = "src/greeting.js";

// Embedded names use "/", so "book\index.md" is looked up as "book/index.md".
std::string slashes(std::string_view path) {
  std::string out(path);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

std::string_view contents_of(std::string_view path) {
  auto contents = tour_file(path);
  if (!contents) throw Error("an embedded tour file", Error(std::string(path) + " is missing from this build"));
  return *contents;
}

// Decides both the mode on disk and the flag in the commit, so that the two agree and git sees no
// mode change.
bool is_executable(std::string_view path) { return path.ends_with(".sh"); }

// A real `.git` folder (a file or link of that name does not count).
bool holds_repository(const stdfs::path& folder) {
  struct stat info {};
  // lstat looks at the entry itself; stat would follow a link and accept the folder behind it. A
  // missing `.git` gives false.
  return os::lstat((folder / ".git").c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void remove_tree(const stdfs::path& folder) {
  std::error_code error;
  fs::remove_all(folder, error);
  if (error) throw Error("removing " + folder.string(), Error(error.message()));
}

void write_work_file(const stdfs::path& folder, std::string_view path, std::string_view contents) {
  const stdfs::path target = folder / path;
  fs::create_dirs(target.parent_path());
  const unsigned mode = is_executable(path) ? 0755 : 0644;
  try {
    // A fresh tour has no files yet: each is created in place, in one step.
    if (fs::create_new_file(target, contents, mode)) return;
  } catch (const Error& failure) {
    // Takes just the last message of the failure's chain, the cause, and puts it under this
    // function's own "writing" line.
    throw Error("writing " + target.string(), Error(failure.chain().back()));
  }
  fs::ReplaceOptions options;
  options.mode = mode;
  options.exact_mode = false;  // as any new file: the umask narrows it
  options.flush = false;       // a sample project, written again by a reset
  // A value returned here is the failure; an empty result means the file was replaced.
  if (auto failure = fs::replace_file(target, contents, options)) {
    throw Error("writing " + target.string(), Error::from_errno(failure->error_number));
  }
}

void write_files_and_repository(const stdfs::path& folder) {
  fs::create_dirs(folder);
  // A `.git` that is no folder would send the new repository elsewhere.
  struct stat info {};
  if (os::lstat((folder / ".git").c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) fs::remove_file(folder / ".git");
  git::FirstCommit main{{}, "The zenip tour"};
  for (std::string_view path : file_order) {
    const std::string_view contents = contents_of(path);
    write_work_file(folder, path, contents);
    // The commit gets the same contents and flag as the file just written, so the work files match
    // main.
    main.files.push_back({std::string(path), contents, is_executable(path)});
  }
  const std::string change_name = "tour-change/" + std::string(changed_file);
  const auto changed = data::find_embedded(change_name);
  if (!changed) throw Error("an embedded tour file", Error(change_name + " is missing from this build"));
  // The changed text goes into the branch's commit alone; the folder keeps main's version of the
  // file. The false is the executable flag, as the path does not end in ".sh".
  git::BranchCommit branch{std::string(tour_branch), {{std::string(changed_file), *changed, false}},
                           "Greet in one more language"};
  git::write_new_repository(folder, main, {branch});
}

TourResult result_for(const stdfs::path& folder, bool created) {
  return {folder, folder / "book", std::string(tour_branch), created};
}

}  // namespace

json::value tour_result_json(const TourResult& result) {
  return json::object{{"path", result.path.string()},
                      {"book", result.book.string()},
                      {"branch", result.branch},
                      {"created", result.created}};
}

stdfs::path tour_dir() { return settings::home_folder() / settings::home_files::tour; }

std::span<const std::string_view> tour_file_paths() { return file_order; }

// Looks in the embedded data and not in file_order, so a path gives nothing when no such file is
// built in.
std::optional<std::string_view> tour_file(std::string_view path) {
  return data::find_embedded("tour/" + slashes(path));
}

void write_tour(const stdfs::path& folder) {
  try {
    write_files_and_repository(folder);
  } catch (...) {
    // An error of the clean-up is dropped so that the caller gets the first failure, rethrown with
    // its own type. The removal takes the whole folder, including what stood in it before the
    // call.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    throw;
  }
}

TourResult create_tour() {
  const stdfs::path folder = tour_dir();
  if (holds_repository(folder)) return result_for(folder, false);
  write_tour(folder);
  return result_for(folder, true);
}

TourResult reset_tour() {
  const stdfs::path folder = tour_dir();
  // The folder goes without a look at its `.git`, so ticked tasks and other changes in it are
  // lost.
  remove_tree(folder);
  write_tour(folder);
  return result_for(folder, true);
}

}  // namespace zenip::tour
