// Loading a pulled Figma file: the three files, their warnings, and the cache that
// notices a changed file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "figma/loader.hpp"
#include "figma/settings_files.hpp"
#include "figma_fixture.hpp"

namespace zenip::figma {
namespace {

using testing::FigmaHome;

// Sets a file's last-write time `seconds` later than it was, so the loader sees a change
// however coarse the file system's clock.
void touch_later(const stdfs::path& path, int seconds = 2) {
  // Counts from the file's own time, not from the present, so repeated calls keep moving it
  // forward.
  stdfs::last_write_time(path, stdfs::last_write_time(path) + std::chrono::seconds(seconds));
}

using FigmaLoader = FigmaHome;

// The pointers are compared, not the contents: an unchanged file must give back the very same
// record, so callers share it instead of each reading the three files again.
TEST_F(FigmaLoader, LoadsTheThreeFilesAndSharesTheRecordWhileNothingChanged) {
  auto first = load_figma_settings(files, "AbC123");
  ASSERT_TRUE(first) << first.error();
  const auto& file = **first;
  EXPECT_EQ(file.settings.name, "Kit");
  EXPECT_EQ(file.settings.background, "color/surface/base");
  ASSERT_EQ(file.settings.fonts.size(), 2u);
  EXPECT_EQ(file.settings.fonts[0].settings, "\"opsz\" 16");
  ASSERT_EQ(file.text_styles.size(), 2u);
  EXPECT_EQ(file.text_styles[1].weight, 400.0);
  EXPECT_EQ(file.text_styles[0].line_height, "150%");
  EXPECT_TRUE(file.warnings.empty());
  EXPECT_EQ(file.variables.size(), 6u);
  auto second = load_figma_settings(files, "AbC123");
  ASSERT_TRUE(second);
  EXPECT_EQ(first->get(), second->get());

  fs::write_file_atomic(pulled() / "figma.toml", "name = \"Kit 2\"\n");
  touch_later(pulled() / "figma.toml");
  auto third = load_figma_settings(files, "AbC123");
  ASSERT_TRUE(third);
  // `first` still holds the old record, so its address cannot be reused and a different pointer
  // really means a new load.
  EXPECT_NE(third->get(), first->get());
  EXPECT_EQ((*third)->settings.name, "Kit 2");
}

// One misspelled field discards the whole `figma.toml`, even its valid name, which is why the
// settings equal the defaults. The load itself still succeeds, since only the variables are
// essential to it.
TEST_F(FigmaLoader, BrokenSettingsFilesAreIgnoredWithWarningsTomlFirst) {
  fs::write_file_atomic(pulled() / "figma.toml", "name = \"Kit\"\n[[fonts]]\nfamily = \"Inter\"\nfiel = \"x\"\n");
  fs::write_file_atomic(pulled() / "text-styles.json", R"([{"name":null}])");
  auto loaded = load_figma_settings(files, "AbC123");
  ASSERT_TRUE(loaded) << loaded.error();
  const auto& file = **loaded;
  EXPECT_EQ(file.settings, Settings{});
  EXPECT_TRUE(file.text_styles.empty());
  // Warnings come in a fixed order. The one for the settings starts with the full path, the one
  // for the styles with the bare file name.
  ASSERT_EQ(file.warnings.size(), 2u);
  EXPECT_TRUE(file.warnings[0].starts_with((pulled() / "figma.toml").string() + " was ignored: ")) << file.warnings[0];
  EXPECT_NE(file.warnings[0].find("unknown field `fiel`"), std::string::npos) << file.warnings[0];
  EXPECT_TRUE(file.warnings[1].starts_with("text-styles.json was ignored: ")) << file.warnings[1];
}

TEST_F(FigmaLoader, SettingsAndStylesReadStrictlyWhereTheyMust) {
  struct Case {
    const char* toml;
    bool reads;
  };
  // Empty tables are fine, and fonts may be an inline array as well as `[[fonts]]` tables. A font
  // without a file, a mode that is not a string and an unknown key each make the whole text fail.
  const Case cases[] = {
      {"name = \"x\"\n[modes]\n[aliases]\n", true},
      {"fonts = [{family = \"A\", file = \"a\"}, {family = \"B\", file = \"b\"}]\n", true},
      {"[[fonts]]\nfamily = \"A\"\n", false},
      {"[modes]\nTheme = 1\n", false},
      {"colour = \"x\"\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.toml);
    EXPECT_EQ(read_settings_text(c.toml).has_value(), c.reads);
  }
  // Styles are read more loosely than settings: an unknown field is skipped and a null family
  // counts as absent. A list of objects, each with a name, is still required.
  auto styles = read_text_styles_text(R"([{"name":"A","family":null,"weight":400,"extra":1}])");
  ASSERT_TRUE(styles);
  EXPECT_FALSE((*styles)[0].family);
  EXPECT_EQ((*styles)[0].weight, 400.0);
  EXPECT_FALSE(read_text_styles_text(R"({"name":"A"})"));
  EXPECT_FALSE(read_text_styles_text(R"(["A"])"));
  EXPECT_FALSE(read_text_styles_text(R"([{"node":"1"}])"));
}

TEST_F(FigmaLoader, MissingVariablesAndKeysThatNameNoFolderAreNotPulled) {
  // Spelled out in full once, so that the checks below can rely on `not_pulled_text` for the
  // wording.
  const std::string not_pulled = "the variables of Figma file Nope are not pulled yet: zenip figma pull Nope";
  EXPECT_EQ(load_figma_settings(files, "Nope").error(), not_pulled);
  // These keys are empty, name the folder itself or its parent, or hold a separator character.
  // They get the same answer as a key that was never pulled.
  for (const char* key : {"..", ".", "", "a/b", "a:b"}) {
    EXPECT_EQ(load_figma_settings(files, key).error(), not_pulled_text(key)) << key;
  }
  // Loads once first, so the record is already cached when the file goes away. Removing the file
  // must still be noticed.
  ASSERT_TRUE(load_figma_settings(files, "AbC123"));
  stdfs::remove(pulled() / "variables.json");
  EXPECT_EQ(load_figma_settings(files, "AbC123").error(), not_pulled_text("AbC123"));
  // The object takes 13 characters and the space is the 14th, so the stray `x` stands at column
  // 15.
  fs::write_file_atomic(pulled() / "variables.json", "{\"meta\":null} x");
  EXPECT_EQ(load_figma_settings(files, "AbC123").error(),
            (pulled() / "variables.json").string() + " is not JSON: trailing characters at line 1 column 15");
  // Valid JSON without `meta` is a different failure from text that cannot be parsed, and has its
  // own message.
  fs::write_file_atomic(pulled() / "variables.json", "{}");
  EXPECT_EQ(load_figma_settings(files, "AbC123").error(), "the variables of AbC123 have no `meta`");
}

}  // namespace
}  // namespace zenip::figma
