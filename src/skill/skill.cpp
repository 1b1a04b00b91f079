/*
 * Writes the skill's embedded texts to disk, refreshes or removes them, and fingerprints the
 * installed SKILL.md. Both install_skill and remove_skill take their folder from skill_path and
 * their file list from skill_files, so a page added to the table below is written and removed with
 * no further change. An install first decides whether the SKILL.md found there may be overwritten,
 * then writes the files that differ, then prunes stray pages. Nothing is remembered between calls:
 * the state is what the files on disk hold.
 */
#include "skill/skill.hpp"

#include <fmt/format.h>

#include <array>
#include <cstdlib>
#include <system_error>

#include "core/embedded.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/home_path.hpp"

namespace zenip::skill {

namespace {

// A name taken out of this table turns its installed file into a stray one, which the next prune
// deletes. A name added here needs an embedded text under "skill/", or embedded_text throws.
constexpr std::array<std::string_view, 20> reference_pages = {
    "reference/books.md",      "reference/code.md",       "reference/conversations.md",
    "reference/delegates.md",  "reference/diagrams.md",   "reference/editing.md",
    "reference/embeds-views.md", "reference/figma.md",    "reference/findings.md",
    "reference/http.md",       "reference/pictures-media.md", "reference/plugins.md",
    "reference/progress.md",   "reference/properties.md", "reference/questions.md",
    "reference/queues.md",     "reference/review.md",     "reference/sessions.md",
    "reference/settings.md",   "reference/watch.md",
};

// Every SKILL.md of ours begins so; one that does not was written by hand.
constexpr std::string_view front_matter_start = "---\nname: zenip\n";

std::string_view embedded_text(std::string_view name) {
  auto text = data::find_embedded("skill/" + std::string(name));
  if (!text) throw Error(fmt::format("the skill file {} is missing from this build", name));
  return *text;
}

// A file that cannot be read gives no value instead of an error, so callers treat it like one that
// is absent.
std::optional<std::string> read_quietly(const std::filesystem::path& path) {
  try {
    return fs::read_file(path);
  } catch (const Error&) {
    return std::nullopt;
  }
}

std::filesystem::path skill_folder() {
  std::filesystem::path path = skill_path();
  if (!path.has_parent_path()) throw Error(fmt::format("{} has no parent directory", path.string()));
  return path.parent_path();
}

// True when it wrote anything.
bool write_files(const std::filesystem::path& folder) {
  bool wrote = false;
  for (const auto& file : skill_files()) {
    const std::filesystem::path target = folder / file.name;
    // An empty optional equals no text, so a missing or unreadable file is written too. Skipping
    // equal files is what lets a second install report "Unchanged".
    if (read_quietly(target) == file.text) continue;
    with_context("creating " + target.parent_path().string(), [&] {
      std::error_code failed;
      fs::create_directories(target.parent_path(), failed);
      if (failed) throw Error(failed.message());
    });
    with_context("writing " + target.string(), [&] { fs::write_file_atomic(target, file.text); });
    wrote = true;
  }
  return wrote;
}

bool is_reference_page(const std::string& name) {
  for (auto page : reference_pages) {
    // Entries of the folder carry bare names: "books.md" is compared as "reference/books.md".
    if (page == "reference/" + name) return true;
  }
  return false;
}

// Removes the stray ".md" files of the reference folder; true when it removed any.
bool prune_reference_folder(const std::filesystem::path& folder) {
  std::error_code failed;
  const auto entries = fs::folder_entries(folder / "reference", failed);
  // A reference folder that cannot be listed has nothing to prune, which is no failure.
  if (failed) return false;
  bool removed = false;
  for (const auto& entry : entries) {
    const std::string name = entry.path().filename().string();
    std::error_code ignored;
    // Files without the ".md" ending and entries that are no regular files stay, even when they
    // are not ours.
    if (is_reference_page(name) || !name.ends_with(".md") || !entry.is_regular_file(ignored)) continue;
    with_context("removing " + entry.path().string(), [&] {
      std::error_code failure;
      fs::remove(entry.path(), failure);
      if (failure) throw Error(failure.message());
    });
    removed = true;
  }
  return removed;
}

SkillInstall install_one(const std::filesystem::path& folder, bool force) {
  const std::filesystem::path path = folder / "SKILL.md";
  const std::string_view ours = embedded_text("SKILL.md");
  auto existing = read_quietly(path);
  const bool fresh = !existing.has_value();
  // The opening lines alone decide: a SKILL.md that still begins with our front matter is
  // overwritten, whatever was changed below it. When this returns, the reference pages are left as
  // they are too.
  if (existing && !force && *existing != ours && !existing->starts_with(front_matter_start)) {
    return {"claude", path, SkillStatus::modified};
  }
  const bool wrote = write_files(folder);
  const bool removed = prune_reference_folder(folder);
  // The state before the write decides first: no readable SKILL.md gives installed, even if
  // reference pages were already there. Pruning alone is enough for updated.
  SkillStatus status = fresh ? SkillStatus::installed : (wrote || removed) ? SkillStatus::updated : SkillStatus::unchanged;
  return {"claude", path, status};
}

}  // namespace

std::string_view status_name(SkillStatus status) {
  switch (status) {
    case SkillStatus::installed: return "Installed";
    case SkillStatus::updated: return "Updated";
    case SkillStatus::unchanged: return "Unchanged";
    case SkillStatus::modified: return "Modified";
  }
  return "Unchanged";
}

std::vector<SkillFile> skill_files() {
  std::vector<SkillFile> files;
  for (auto page : reference_pages) files.push_back({page, embedded_text(page)});
  // SKILL.md comes last, so an install that fails at a reference page has not yet touched it.
  files.push_back({"SKILL.md", embedded_text("SKILL.md")});
  return files;
}

std::filesystem::path skill_path() {
  std::filesystem::path base;
  // An empty variable counts as unset, otherwise the skill would land in a path relative to the
  // working folder.
  if (const char* dir = std::getenv("CLAUDE_CONFIG_DIR"); dir != nullptr && *dir != '\0') {
    base = dir;
  } else {
    base = home_path::home_folder_or_fail() / ".claude";
  }
  return base / "skills" / "zenip" / "SKILL.md";
}

std::vector<SkillInstall> install_skill(std::size_t agents, bool force) {
  std::vector<SkillInstall> results;
  // The agents share one folder. With 2 agents and nothing installed, the first result is
  // installed and the second unchanged.
  for (std::size_t i = 0; i < std::max<std::size_t>(agents, 1); ++i) {
    results.push_back(install_one(skill_folder(), force));
  }
  return results;
}

void remove_skill() {
  const std::filesystem::path folder = skill_folder();
  for (const auto& file : skill_files()) {
    const std::filesystem::path target = folder / file.name;
    std::error_code ignored;
    if (!fs::exists(target, ignored) || fs::is_directory(target, ignored)) continue;
    with_context("removing " + target.string(), [&] {
      std::error_code failed;
      fs::remove(target, failed);
      if (failed) throw Error(failed.message());
    });
  }
  prune_reference_folder(folder);
  std::error_code ignored;
  // The inner folder has to go first, or the outer one could not be empty. A failure is ignored,
  // so files of the human's own keep their folder.
  fs::remove(folder / "reference", ignored);  // only when empty
  fs::remove(folder, ignored);
}

std::optional<std::pair<std::filesystem::path, std::string>> installed_skill_version(
    const model::AgentIdentity& identity) {
  // A kind, when there is one, decides alone; the label counts only without it.
  if (identity.kind ? *identity.kind != "claude" : identity.label != "Claude Code") return std::nullopt;
  try {
    const std::filesystem::path path = skill_path();
    const std::string bytes = fs::read_file(path);
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char byte : bytes) {
      hash ^= byte;
      hash *= 1099511628211ull;
    }
    // Padding to 16 digits keeps leading zeros, so the 7 digits are the hash's top 28 bits. An
    // empty file leaves the start value and gives "cbf29ce".
    return std::make_pair(path, fmt::format("{:016x}", hash).substr(0, 7));
  } catch (const Error&) {
    return std::nullopt;
  }
}

}  // namespace zenip::skill
