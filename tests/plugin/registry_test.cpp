/*
 * Checks the registry from the bottom up: the fixed built-in records, the change stamp of a
 * folder, the plugins loaded from the installed folder, and the book plugins registered on top of
 * them. Tests where a stamp matters write their files first and then pin the times with set_time,
 * because a write moves a file's time to the present. A registry keeps what earlier
 * register_book_plugins calls put in, so the order of those calls is part of what is tested.
 * list_plugins, in contrast, must answer without changing the registry.
 */
#include "plugin/registry.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>

#include "core/record.hpp"
#include "plugin/builtin_blocks.hpp"
#include "plugin/change_stamp.hpp"
#include "support/scoped.hpp"

namespace zenip::plugin {
namespace {

using zenip::testing::TempDir;
using zenip::testing::write_text;

void manifest(const std::filesystem::path& dir, const std::string& body) { write_text(dir / "zenip-plugin.toml", body); }

// Sets a file's (or link's) last-write time, in milliseconds since 1970.
void set_time(const std::filesystem::path& path, std::int64_t millis) {
  // utimensat takes the access time first and the modification time second; both get the same
  // value.
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = millis / 1000;
  // The part below a second goes into nanoseconds: 3'000'123 gives 3000 seconds and 123'000'000
  // nanoseconds. A negative remainder would be refused, so millis must not lie before 1970.
  times[0].tv_nsec = times[1].tv_nsec = (millis % 1000) * 1'000'000;
  // Without AT_SYMLINK_NOFOLLOW the call would follow a link to its target and fail on a dangling
  // one. A failed ASSERT leaves only this helper: the test is marked failed, but its body goes on.
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

std::vector<std::string> ids_of(const model::PluginList& list) {
  std::vector<std::string> ids;
  for (const auto& entry : list.plugins) ids.push_back(entry.plugin.id);
  return ids;
}

TEST(Builtins, ElevenFixedRecordsInOrder) {
  auto records = builtin_block_descriptions();
  ASSERT_EQ(records.size(), 11u);
  std::vector<std::string> ids;
  for (const auto& record : records) {
    ids.push_back(record.id);
    EXPECT_TRUE(record.builtin && record.server) << record.id;
    EXPECT_FALSE(record.module || record.style || record.dir || record.version) << record.id;
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"mermaid", "figma", "github", "http", "questions", "view", "setup", "queue",
                                           "progress", "embed", "glossary"}));
  EXPECT_EQ(records[0].extensions, (std::vector<std::string>{"mmd", "mermaid"}));
  EXPECT_EQ(records[3].name, "REST client");
  // Looks for absent keys in the written form, so a list written out empty would fail too.
  auto glossary = record::to_value(records[10]).as_object();
  EXPECT_FALSE(glossary.contains("fences") || glossary.contains("extensions"));
  // A second call must give equal records, so nothing may depend on how often the function ran.
  EXPECT_EQ(records, builtin_block_descriptions());
}

// Entries that must not count get 9'000'000, above the others, so a single one wrongly visited
// would become the maximum and show in the result.
TEST(ChangeStamp, NewestTimeDownToThreeLevelsSkippingHiddenAndBuildFolders) {
  TempDir dir;
  write_text(dir / "a.txt", "");
  write_text(dir / "one" / "two" / "three" / "deep.txt", "");
  write_text(dir / "one" / "two" / "three" / "four" / "too-deep.txt", "");
  write_text(dir / ".git" / "hidden.txt", "");
  write_text(dir / "node_modules" / "dep.js", "");
  write_text(dir / "dist" / "main.js", "");
  // The target doesn't exist, so a time found for this entry can only be the link's own.
  std::filesystem::create_symlink("/nonexistent", dir / "link");
  set_time(dir / "a.txt", 1'000'000);
  set_time(dir / "one" / "two" / "three" / "deep.txt", 2'000'000);
  set_time(dir / "one" / "two" / "three" / "four" / "too-deep.txt", 9'000'000);
  set_time(dir / ".git" / "hidden.txt", 9'000'000);
  set_time(dir / "node_modules" / "dep.js", 9'000'000);
  set_time(dir / "dist" / "main.js", 9'000'000);
  set_time(dir / "link", 1'500'000);
  // Folders get the high time as well, which proves that a folder's own time doesn't count, even
  // for those that are walked.
  for (auto folder : {dir / "one", dir / "one" / "two", dir / "one" / "two" / "three",
                      dir / "one" / "two" / "three" / "four", dir / ".git", dir / "node_modules", dir / "dist"})
    set_time(folder, 9'000'000);
  // The candidates are a.txt with 1'000'000, the link with 1'500'000 and deep.txt, three folders
  // down, with 2'000'000. The file one folder deeper is out of reach.
  EXPECT_EQ(change_stamp(dir.path()), 2'000'000u);
  // Raising only the link makes it the newest entry, and the stamp keeps its 123 milliseconds.
  set_time(dir / "link", 3'000'123);
  EXPECT_EQ(change_stamp(dir.path()), 3'000'123u);
  // A missing folder gives 0 instead of an error, the same value as a folder in which everything
  // is skipped.
  EXPECT_EQ(change_stamp(dir / "missing"), 0u);
  TempDir only_hidden;
  write_text(only_hidden / "node_modules" / "x.js", "");
  write_text(only_hidden / ".cache" / "y", "");
  EXPECT_EQ(change_stamp(only_hidden.path()), 0u);
}

TEST(Registry, InstalledPluginsSortedWithProblemsAndTheLaterOfTwoIds) {
  TempDir home;
  const auto plugins = home / "plugins";
  manifest(plugins / "a-cards", "id = \"cards\"\n");
  manifest(plugins / "b-cards", "id = \"cards\"\nname = \"Later\"\n");
  manifest(plugins / "broken", "id = \"HTTP\"\n");
  // A folder without a manifest adds no problem: the two expected below are the replaced id and
  // the refused `HTTP`.
  std::filesystem::create_directories(plugins / "no-manifest");
  auto registry = load_plugin_registry(plugins);
  ASSERT_EQ(registry->problems.size(), 2u);
  // The warning names the winner first, then the folder it replaces. b-cards wins because it sorts
  // after a-cards.
  EXPECT_EQ(registry->problems[0].message,
            replaces_warning("cards", plugins / "b-cards", plugins / "a-cards"));
  EXPECT_EQ(registry->problems[0].severity, model::Severity::warning);
  EXPECT_NE(registry->problems[1].message.find("the id `HTTP` must be lower case"), std::string::npos);
  auto installed = registry->installed_entries();
  ASSERT_EQ(installed.size(), 1u);
  EXPECT_EQ(installed.at("cards").manifest.name, "Later");
  // A plugins folder that doesn't exist gives a usable registry with no problems.
  EXPECT_TRUE(load_plugin_registry(home / "none")->problems.empty());
}

TEST(Registry, RecordsCarryBrowserUrlsWithTheStamp) {
  TempDir dir;
  // The leading "./" must be stripped as often as it occurs: "././dist/ui.js" ends up as
  // "dist/ui.js" in the URL.
  manifest(dir / "kanban", "id = \"kanban\"\n[browser]\nmodule = \"././dist/ui.js\"\nstyle = \"./ui.css\"\n");
  // The manifest is the only file in the folder, so its time is the folder's stamp and reappears
  // after "?v=" in both URLs.
  set_time(dir / "kanban" / "zenip-plugin.toml", 1'700'000'000'123);
  auto entry = read_plugin_manifest(dir / "kanban");
  ASSERT_TRUE(entry);
  auto record = plugin_record(*entry);
  // The manifest gives no name, so the id stands in for it.
  EXPECT_EQ(record.name, "kanban");
  EXPECT_EQ(record.module, "/plugins/kanban/dist/ui.js?v=1700000000123");
  EXPECT_EQ(record.style, "/plugins/kanban/ui.css?v=1700000000123");
  EXPECT_FALSE(record.server);
  EXPECT_EQ(record.dir, dir / "kanban");
}

// The generation goes to 1 with the first registration and stays there for an unchanged folder. A
// new file under node_modules doesn't move it, as the stamp skips that folder. Only m.js, whose
// 2'000'000 exceeds the manifest's 1'000'000, takes it to 2.
TEST(Registry, GenerationMovesOnlyWhenABookPluginIsNewOrChanged) {
  TempDir dir;
  auto registry = load_plugin_registry(std::nullopt);
  manifest(dir / "book" / "cards", "id = \"cards\"\n[browser]\nmodule = \"m.js\"\n");
  set_time(dir / "book" / "cards" / "zenip-plugin.toml", 1'000'000);
  std::vector<model::Diagnostic> problems;
  register_book_plugins(*registry, {dir / "book" / "cards"}, problems);
  EXPECT_EQ(registry->generation_now(), 1u);
  register_book_plugins(*registry, {dir / "book" / "cards"}, problems);
  EXPECT_EQ(registry->generation_now(), 1u);
  write_text(dir / "book" / "cards" / "node_modules" / "x.js", "");
  register_book_plugins(*registry, {dir / "book" / "cards"}, problems);
  EXPECT_EQ(registry->generation_now(), 1u);
  write_text(dir / "book" / "cards" / "m.js", "");
  set_time(dir / "book" / "cards" / "m.js", 2'000'000);
  register_book_plugins(*registry, {dir / "book" / "cards"}, problems);
  EXPECT_EQ(registry->generation_now(), 2u);
  // Registering the same folder again must not be reported as one plugin replacing another.
  EXPECT_TRUE(problems.empty());
}

TEST(Registry, ABookSeesBuiltinsInstalledAndItsOwnButNotAnotherBooks) {
  TempDir dir;
  manifest(dir / "home" / "plugins" / "cards", "id = \"cards\"\nname = \"Installed\"\n");
  manifest(dir / "one" / "cards", "id = \"cards\"\nname = \"Book one\"\n");
  manifest(dir / "two" / "extra", "id = \"extra\"\n");
  auto registry = load_plugin_registry(dir / "home" / "plugins");
  std::vector<model::Diagnostic> problems;
  auto two = register_book_plugins(*registry, {dir / "two" / "extra"}, problems);
  auto one = register_book_plugins(*registry, {dir / "one" / "cards"}, problems);
  // Both calls append to the same list, yet only one problem results: `extra` clashes with
  // nothing, while book one's `cards` replaces the installed one.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].message, replaces_warning("cards", dir / "one" / "cards", dir / "home" / "plugins" / "cards"));
  // Eleven built-ins and the book's own `cards`, which takes the place of the installed plugin,
  // make 12. Book two gets the eleven, the installed `cards` and its own `extra`, which makes 13.
  ASSERT_EQ(one.size(), 12u);
  EXPECT_EQ(one[11].name, "Book one");
  ASSERT_EQ(two.size(), 13u);
  EXPECT_EQ(two[11].id, "cards");
  EXPECT_EQ(two[12].id, "extra");
  // Book one's plugin took the id everywhere for the route, but a block of book two
  // runs the installed one, and book one's never runs elsewhere.
  EXPECT_EQ(find_plugin(*registry, "cards")->manifest.name, "Book one");
  EXPECT_EQ(book_plugin_for(*registry, "cards", {dir / "two" / "extra"})->manifest.name, "Installed");
  EXPECT_EQ(book_plugin_for(*registry, "cards", {dir / "one" / "cards"})->manifest.name, "Book one");
  // `extra` is registered, but from book two's folder, so a lookup with book one's folders must
  // come back empty.
  EXPECT_FALSE(book_plugin_for(*registry, "extra", {dir / "one" / "cards"}));
}

TEST(Registry, ListingReadsTheBookAfreshAndMovesAReplacedIdToTheEnd) {
  TempDir dir;
  manifest(dir / "home" / "plugins" / "cards", "id = \"cards\"\n");
  manifest(dir / "home" / "plugins" / "zebra", "id = \"zebra\"\n");
  manifest(dir / "book" / "cards", "id = \"cards\"\nname = \"Mine\"\n");
  manifest(dir / "book" / "bad", "id = \"queue\"\n");
  auto registry = load_plugin_registry(dir / "home" / "plugins");
  auto list = list_plugins(*registry, {dir / "book" / "cards", dir / "book" / "bad"});
  auto ids = ids_of(list);
  ASSERT_EQ(ids.size(), 13u);
  // By name `cards` would come before `zebra`. The installed entry is dropped and the book's is
  // appended, so the eleven built-ins are followed by `zebra` and then `cards`.
  EXPECT_EQ(ids[11], "zebra");
  EXPECT_EQ(ids[12], "cards");
  EXPECT_EQ(list.plugins[12].origin, model::PluginOrigin::book);
  EXPECT_EQ(list.plugins[11].origin, model::PluginOrigin::installed);
  // Problems follow the order of the given folders, and the refused `queue` manifest doesn't keep
  // the rest from being listed.
  ASSERT_EQ(list.problems.size(), 2u);
  EXPECT_EQ(list.problems[0].message,
            replaces_warning("cards", dir / "book" / "cards", dir / "home" / "plugins" / "cards"));
  EXPECT_EQ(list.problems[1].message,
            (dir / "book" / "bad" / "zenip-plugin.toml").string() + ": `queue` is a built-in plugin");
  EXPECT_FALSE(registry->find("cards")->manifest.name);  // listing registers nothing
  auto written = record::to_value(list.plugins[12]).as_object();
  // Pins the key order of the written record, not just its content: origin comes before the
  // plugin's own fields.
  EXPECT_EQ(written.begin()->key(), "origin");
  EXPECT_EQ(written.at("origin"), "book");
  EXPECT_EQ(written.at("name"), "Mine");
}

}  // namespace
}  // namespace zenip::plugin
