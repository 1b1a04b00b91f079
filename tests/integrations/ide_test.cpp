/*
 * Checks the way from an editor's name in the settings to the command that opens a file in it. A
 * text is resolved to a name, a bundle identifier or a path; the choice for a project kind then
 * takes the first editor found on the machine, and the command is built from what was found. Most
 * tests do this on a made-up desktop in a temporary folder, which the code sees only through
 * environment variables. The last ones start real shell scripts, to check how failures are
 * reported and that a launcher can go on running.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/error.hpp"
#include "core/base64.hpp"
#include "ide/ide.hpp"
#include "ide/linux_editors.hpp"
#include "support/eventually.hpp"
#include "support/scoped.hpp"

namespace zenip::ide {
namespace {

using zenip::testing::ScopedEnv;
using zenip::testing::TempDir;

// A Linux desktop: programs on PATH, `.desktop` entries and the hicolor icon theme in
// the XDG data folders, nothing else of the machine's own.
class LinuxDesktop {
 public:
  // Makes an executable file in the one folder on PATH. The helpers return the path they wrote, so
  // a test can compare it with what the search gives back.
  std::filesystem::path program(const std::string& name) {
    zenip::testing::write_program(dir_ / "bin" / name, "#!/bin/sh\n");
    return dir_ / "bin" / name;
  }
  // Writes below the folder that XDG_DATA_HOME names, where desktop entries are searched for in
  // "applications".
  std::filesystem::path entry(const std::string& id, const std::string& body) {
    zenip::testing::write_text(dir_ / "data/applications" / id, body);
    return dir_ / "data/applications" / id;
  }
  // Icons go below the folder of XDG_DATA_DIRS instead, so a test that uses both an entry and an
  // icon covers both variables.
  std::filesystem::path theme_icon(const std::string& size, const std::string& name, const std::string& bytes) {
    zenip::testing::write_text(dir_ / "share/icons/hicolor" / size / "apps" / (name + ".png"), bytes);
    return dir_ / "share/icons/hicolor" / size / "apps" / (name + ".png");
  }
  std::filesystem::path path(const std::string& sub) const { return dir_ / sub; }
  // No application folders are given. Editors can then be found only through PATH and the desktop
  // entries.
  integrations::AppLookup lookup() const { return {dir_ / "icons", std::nullopt}; }

 private:
  // Must stay the first member: the variables below take their values from this folder while they
  // are constructed, and members are built in the order of their declaration. They are also
  // destroyed before the folder is.
  TempDir dir_;
  // PATH holds this single folder, so an editor installed on the machine cannot slip into a
  // result.
  ScopedEnv path_{"PATH", (dir_ / "bin").string()};
  ScopedEnv data_home_{"XDG_DATA_HOME", (dir_ / "data").string()};
  ScopedEnv data_dirs_{"XDG_DATA_DIRS", (dir_ / "share").string()};
};

TEST(ResolveEditor, Texts) {
  ScopedEnv home("HOME", "/home/ann");
  struct Case {
    std::string text;
    EditorChoice choice;
  };
  // Names and commands match in any case, identifiers only exactly: com.jetbrains.goland is known
  // as GoLand, while com.jetbrains.GOLAND stays an unknown identifier and serves as its own name.
  // A text with a slash or an .app ending is a path; it gets no bundle, and its name is the last
  // part without the ending.
  const std::vector<Case> cases{
      {"code", {"VS Code", "com.microsoft.VSCode", std::nullopt}},
      {"CODE", {"VS Code", "com.microsoft.VSCode", std::nullopt}},
      {"visual studio code", {"VS Code", "com.microsoft.VSCode", std::nullopt}},
      {"intellij idea", {"IntelliJ IDEA", "com.jetbrains.intellij", std::nullopt}},
      {"com.jetbrains.goland", {"GoLand", "com.jetbrains.goland", std::nullopt}},
      {"com.jetbrains.GOLAND", {"com.jetbrains.GOLAND", "com.jetbrains.GOLAND", std::nullopt}},
      {"org.example.Editor", {"org.example.Editor", "org.example.Editor", std::nullopt}},
      {"dev.zed.Zed", {"Zed", "dev.zed.Zed", std::nullopt}},
      {"zed", {"Zed", "dev.zed.Zed", std::nullopt}},
      {"vscodium", {"VSCodium", "com.vscodium", std::nullopt}},
      // The Linux commands of the known editors.
      {"idea", {"IntelliJ IDEA", "com.jetbrains.intellij", std::nullopt}},
      {"codium", {"VSCodium", "com.vscodium", std::nullopt}},
      {"pycharm-community", {"PyCharm CE", "com.jetbrains.pycharm.ce", std::nullopt}},
      {"/usr/bin/zed", {"zed", std::nullopt, "/usr/bin/zed"}},
      {"~/.local/share/applications/cursor.desktop",
       {"cursor", std::nullopt, "/home/ann/.local/share/applications/cursor.desktop"}},
      {"~/Applications/Foo.app", {"Foo", std::nullopt, "/home/ann/Applications/Foo.app"}},
      {"/Apps/Bar Baz.app", {"Bar Baz", std::nullopt, "/Apps/Bar Baz.app"}},
      {"Qux.app", {"Qux", std::nullopt, "Qux.app"}},
      {"", {"", "", std::nullopt}},
  };
  for (const auto& c : cases) EXPECT_EQ(resolve_editor(c.text), c.choice) << c.text;
}

// Without a home an editor's "~/" stands for an empty home: the rest of the path is
// the application, not a folder "~" below the working folder.
TEST(ResolveEditor, ATildeWithoutAHomeLeavesTheRest) {
  // The cast is needed because the element type of the list cannot be deduced from a string
  // literal and a bare nullptr.
  for (const char* home : {"", static_cast<const char*>(nullptr)}) {
    ScopedEnv unset("HOME", home);
    EXPECT_EQ(resolve_editor("~/Applications/Foo.app"), (EditorChoice{"Foo", std::nullopt, "Applications/Foo.app"}));
  }
}

// One project kind with the editors installed for it and the expected choice. When found is false,
// chosen is the editor that was wanted and no application goes with it. instead_of names the
// wanted editor only when another one took its place.
struct ChoiceCase {
  std::string name;
  std::vector<std::string> installed;  // editor names from the table
  std::string kind;
  config::EditorsConfig editors;
  std::string chosen;
  bool found;
  std::optional<std::string> instead_of;
};

// Finds the identifier in the table of known editors. A name that is not in the table comes back
// unchanged.
std::string bundle_of(const std::string& name) {
  for (const auto& row : known_editors()) {
    if (row.name == name) return std::string(row.bundle);
  }
  return name;
}

// The editor's Linux command, the first of its row.
std::string command_of(const std::string& name) {
  // An editor without a Linux row has no command, which gives an empty string.
  const LinuxEditor* editor = linux_editor_of_bundle(bundle_of(name));
  return editor == nullptr ? std::string() : std::string(editor->commands.front());
}

TEST(EditorInfo, Choice) {
  // The second field is the default editor, the third maps single kinds to editors.
  config::EditorsConfig webstorm_default{std::nullopt, "WebStorm", {}};
  // An entry for the kind comes first, and after it the default or the kind's own list. Take rust
  // with WebStorm as the default and WebStorm, IntelliJ IDEA and VS Code installed: the default
  // does not count for rust, RustRover is wanted but absent, IntelliJ IDEA is next in the list, so
  // it is chosen and instead_of says RustRover. With nothing installed the wanted editor is
  // reported itself and instead_of stays empty.
  const std::vector<ChoiceCase> cases{
      {"rust ignores the default", {"WebStorm", "RustRover"}, "rust", webstorm_default, "RustRover", true, {}},
      {"rust falls back to IntelliJ", {"WebStorm", "IntelliJ IDEA", "VS Code"}, "rust", webstorm_default,
       "IntelliJ IDEA", true, "RustRover"},
      {"rust falls back to VS Code", {"VS Code"}, "rust", {}, "VS Code", true, "RustRover"},
      {"node takes the default", {"WebStorm", "VS Code"}, "node", webstorm_default, "WebStorm", true, {}},
      {"node without its default installed", {"VS Code"}, "node", webstorm_default, "VS Code", true, "WebStorm"},
      {"python with nothing installed", {}, "python", {}, "PyCharm", false, {}},
      {"kinds names code in any case", {"VS Code", "PyCharm"}, "python",
       {std::nullopt, std::nullopt, {{"python", "Code"}}}, "VS Code", true, {}},
      {"kinds comes before the kind's own list", {"GoLand", "IntelliJ IDEA"}, "maven",
       {std::nullopt, "IntelliJ IDEA", {{"maven", "goland"}}}, "GoLand", true, {}},
      // An identifier of no known editor names no command: nothing is found for it.
      {"kinds names an unknown bundle", {"VS Code"}, "go",
       {std::nullopt, std::nullopt, {{"go", "org.example.Editor"}}}, "VS Code", true, "org.example.Editor"},
      {"any kind falls back to VS Code's kin and Zed", {"Zed"}, "rust", {}, "Zed", true, "RustRover"},
      {"android", {"Android Studio", "IntelliJ IDEA"}, "android", {}, "Android Studio", true, {}},
      {"gradle prefers IntelliJ CE over Android Studio", {"IntelliJ IDEA CE", "Android Studio"}, "gradle", {},
       "IntelliJ IDEA CE", true, "IntelliJ IDEA"},
  };
  for (const auto& c : cases) {
    // Each case gets a new desktop, so programs of an earlier case cannot be found in a later one.
    LinuxDesktop desktop;
    for (const auto& name : c.installed) desktop.program(command_of(name));
    EditorInfo info = editor_info(desktop.lookup(), c.kind, c.editors);
    EXPECT_EQ(info.name, c.chosen) << c.name;
    EXPECT_EQ(info.bundle, bundle_of(c.chosen)) << c.name;
    EXPECT_EQ(info.app.has_value(), c.found) << c.name;
    // Without an application there is no path to compare.
    if (c.found) {
      EXPECT_EQ(info.app, desktop.path("bin") / command_of(c.chosen)) << c.name;
    }
    EXPECT_EQ(info.instead_of, c.instead_of) << c.name;
    EXPECT_FALSE(info.icon) << c.name;  // no icon in the theme
  }
}

// An application bundle named in the settings is taken as it is: nothing reads its
// property list or makes its icon, and opening it starts nothing.
TEST(EditorInfo, ABundleFromTheSettingsIsTakenUnread) {
  LinuxDesktop desktop;
  const auto app = desktop.path("Applications/Foo.app");
  zenip::testing::write_text(app / "Contents/Info.plist", R"({"CFBundleIdentifier":"com.example.foo","CFBundleIconFile":"icon"})");
  zenip::testing::write_text(app / "Contents/Resources/icon.icns", "icns");
  // The home is the desktop's own folder, so "~/Applications/Foo.app" leads to the bundle written
  // above.
  ScopedEnv home("HOME", desktop.path("").string());
  EditorInfo info = editor_info(desktop.lookup(), "node", {std::nullopt, "~/Applications/Foo.app", {}});
  // The name comes from the path. The property list names com.example.foo, so an empty bundle
  // shows that its identifier was not taken over.
  EXPECT_EQ(info.name, "Foo");
  EXPECT_FALSE(info.bundle);
  EXPECT_EQ(info.app, app);
  EXPECT_FALSE(info.instead_of);
  EXPECT_FALSE(info.icon);
  EXPECT_FALSE(std::filesystem::exists(desktop.path("icons")));

  // A path that is no folder is passed over.
  EditorInfo missing = editor_info(desktop.lookup(), "node", {std::nullopt, "~/Applications/Gone.app", {}});
  // The name still comes from the path, so a message can say which editor is absent.
  EXPECT_EQ(missing.name, "Gone");
  EXPECT_FALSE(missing.app);
  EXPECT_FALSE(missing.bundle);
}

// Bundles in the lookup's folders, and the other platform's index of them, find
// nothing: neither is asked, even with programs of those names on PATH.
TEST(FindApp, OnlyTheEditorsLinuxForms) {
  LinuxDesktop desktop;
  zenip::testing::write_text(desktop.path("Applications/Code.app/Contents/Info.plist"),
                             R"({"CFBundleIdentifier":"com.microsoft.VSCode"})");
  // Both programs print the path of a bundle that exists, so an answer taken from them would turn
  // the empty results below into a path.
  for (const char* program : {"mdfind", "plutil"}) {
    zenip::testing::write_program(desktop.path("bin") / program,
                                  "#!/bin/sh\necho " + desktop.path("Applications/Code.app").string() + "\ntouch '" +
                                      desktop.path(std::string(program) + ".ran").string() + "'\n");
  }
  integrations::AppLookup with_folders{desktop.path("icons"), std::vector<std::filesystem::path>{desktop.path("Applications")}};
  EXPECT_EQ(find_app(with_folders, "com.microsoft.VSCode"), std::nullopt);
  EXPECT_EQ(find_app(desktop.lookup(), "com.microsoft.VSCode"), std::nullopt);
  EXPECT_EQ(find_app(desktop.lookup(), "com.example.unknown"), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(desktop.path("mdfind.ran")));
  EXPECT_FALSE(std::filesystem::exists(desktop.path("plutil.ran")));
  // The choice follows the same rule: with only the bundle around, python reports PyCharm as
  // wanted but not found.
  EditorInfo info = editor_info(with_folders, "python", {});
  EXPECT_EQ(info.name, "PyCharm");
  EXPECT_EQ(info.bundle, "com.jetbrains.pycharm");
  EXPECT_FALSE(info.app);

  // The same lookup now succeeds, which shows that the identifier is known and that only a Linux
  // form of the editor had been lacking.
  const auto code = desktop.program("code");
  EXPECT_EQ(find_app(with_folders, "com.microsoft.VSCode"), code);
}

// A bundle other than VS Code's fails as the missing opener of bundles does.
TEST(OpenCommand, Forms) {
  for (const EditorInfo& bundle : {EditorInfo{"IntelliJ IDEA", "com.jetbrains.intellij", "/Apps/IntelliJ IDEA.app", {}, {}},
                                   EditorInfo{"Foo", std::nullopt, "/Apps/Foo.app", {}, {}}}) {
    try {
      editor_open_command(bundle, "/work/proj", "/work/proj/src/A.java", 12);
      // Records the failure and goes on, so the second bundle is still tried. FAIL would leave the
      // test here.
      ADD_FAILURE() << bundle.name;
    } catch (const Error& error) {
      // The chain runs from the outer step to its cause, so the order of the two texts matters.
      EXPECT_EQ(error.chain(), (std::vector<std::string>{"starting open", "open: command not found"})) << bundle.name;
    }
  }

  TempDir dir;
  std::filesystem::create_directories(dir / "first/code");  // a folder named code does not count
  zenip::testing::write_program(dir / "second/code", "#!/bin/sh\n");
  EditorInfo vscode{"VS Code", "com.microsoft.VSCode", "/Apps/Code.app", std::nullopt, std::nullopt};
  {
    ScopedEnv path("PATH", (dir / "first").string() + ":" + (dir / "second").string());
    // VS Code is the exception among bundles, since it has a command line program. The one on PATH
    // is used, and the search goes past the folder of that name to the second entry. The line is
    // joined to the file, as in /p/f.rs:3.
    EXPECT_EQ(editor_open_command(vscode, "/p", "/p/f.rs", 3).argv,
              (std::vector<std::string>{(dir / "second/code").string(), "/p", "-g", "/p/f.rs:3"}));
  }
  // With no program left on PATH, the command is put together from the bundle's path and the place
  // of the launcher inside it. Without a line the file stands alone, with no colon after it.
  ScopedEnv path("PATH", (dir / "first").string());
  EXPECT_EQ(editor_open_command(vscode, "/p", "/p/f.rs", std::nullopt).argv,
            (std::vector<std::string>{"/Apps/Code.app/Contents/Resources/app/bin/code", "/p", "-g", "/p/f.rs"}));

  // An editor that was chosen but not found has no path to start, so building its command fails
  // with a message meant for the user.
  EditorInfo missing{"PyCharm", "com.jetbrains.pycharm", std::nullopt, std::nullopt, std::nullopt};
  try {
    editor_open_command(missing, "/p", "/p/f.py", 1);
    FAIL();
  } catch (const Error& error) {
    EXPECT_EQ(error.message(), "PyCharm is not installed");
  }
}

TEST(RunChecked, Failures) {
  process::Command ok;
  ok.argv = {"/bin/sh", "-c", "echo fine"};
  EXPECT_EQ(run_checked(ok).stdout_text, "fine\n");

  // A program that starts but ends with an error is reported by its name and its error output,
  // with the blanks around that text trimmed.
  process::Command failing;
  failing.argv = {"/bin/sh", "-c", "echo '  no such file  ' >&2; exit 1"};
  try {
    run_checked(failing);
    FAIL();
  } catch (const Error& error) {
    EXPECT_EQ(error.message(), "/bin/sh failed: no such file");
  }

  // A program that cannot start at all gives a different error, with the attempted start as the
  // first link. The cause behind it is not compared.
  process::Command missing;
  missing.argv = {"/no/such/editor"};
  try {
    run_checked(missing);
    FAIL();
  } catch (const Error& error) {
    EXPECT_EQ(error.chain().at(0), "starting /no/such/editor");
  }

  // The opener of bundles is the other platform's; this platform's `open` is never
  // started for one.
  TempDir dir;
  zenip::testing::write_program(dir / "open", "#!/bin/sh\ntouch '" + (dir / "ran").string() + "'\n");
  // The bundle exists as a folder, so the error below does not come from a missing path.
  std::filesystem::create_directories(dir / "Foo.app");
  ScopedEnv path("PATH", dir.path().string());
  EXPECT_THROW(open_in_editor({"Foo", std::nullopt, dir / "Foo.app", {}, {}}, dir.path(), dir / "f", 1), Error);
  EXPECT_FALSE(std::filesystem::exists(dir / "ran"));
}

// The expected form of an icon: its bytes inside a data URL. The bytes are taken over as they are,
// so the tests can use plain words in place of images.
std::string png_url(const std::string& bytes) { return "data:image/png;base64," + base64::encode(bytes); }

TEST(LinuxEditors, FoundByCommandOrDesktopEntry) {
  {
    // With no settings node wants VS Code. Only its relative VSCodium is installed, so that one is
    // chosen and instead_of keeps the wanted name.
    LinuxDesktop desktop;
    auto codium = desktop.program("codium");
    EditorInfo info = editor_info(desktop.lookup(), "node", {});
    EXPECT_EQ(info.name, "VSCodium");
    EXPECT_EQ(info.app, codium);
    EXPECT_EQ(info.instead_of, "VS Code");
    EXPECT_FALSE(info.icon);  // no icon anywhere
  }
  {
    LinuxDesktop desktop;
    auto code = desktop.program("code");
    // The editor is found by its command, yet its icon comes from this entry. "vscode" is no path,
    // so it is looked up in the theme, where the 64x64 picture is preferred to the 32x32 one.
    desktop.entry("code.desktop", "[Desktop Entry]\nName=Visual Studio Code\nExec=/usr/share/code/code %F\nIcon=vscode\n");
    desktop.theme_icon("32x32", "vscode", "small");
    desktop.theme_icon("64x64", "vscode", "right size");
    EditorInfo info = editor_info(desktop.lookup(), "go", {});
    EXPECT_EQ(info.name, "VS Code");
    EXPECT_EQ(info.app, code);  // the command comes before the entry
    EXPECT_FALSE(info.instead_of);
    EXPECT_EQ(info.icon, png_url("right size"));
  }
  {
    LinuxDesktop desktop;
    zenip::testing::write_text(desktop.path("opt/rr.png"), "rust rover");
    // An absolute icon path is read directly, without the theme. The Exec line of the second group
    // belongs to an action and must not replace the one of the entry.
    auto entry = desktop.entry("jetbrains-rustrover.desktop",
                               "[Desktop Entry]\nName=RustRover\nIcon=" + desktop.path("opt/rr.png").string() +
                                   "\nExec=\"/opt/Rust Rover/bin/rustrover.sh\" %f\n[Desktop Action new]\nExec=x\n");
    // The command of a later choice is on PATH as well. The entry of the preferred RustRover still
    // wins, because each editor is tried in all its forms before the next one.
    desktop.program("idea");
    EditorInfo info = editor_info(desktop.lookup(), "rust", {});
    EXPECT_EQ(info.name, "RustRover");
    // For an editor found by its entry the application is the entry file. The program to start is
    // read from it when the command is built.
    EXPECT_EQ(info.app, entry);
    EXPECT_EQ(info.icon, png_url("rust rover"));
  }
  {
    LinuxDesktop desktop;
    desktop.entry("jetbrains-pycharm.desktop", "[Desktop Entry]\nName=PyCharm\n");  // no Exec: no editor
    EditorInfo info = editor_info(desktop.lookup(), "python", {});
    EXPECT_EQ(info.name, "PyCharm");
    EXPECT_FALSE(info.app);
  }
  {
    // The settings name an editor by its Linux command, or by the path of its program.
    LinuxDesktop desktop;
    auto idea = desktop.program("idea");
    auto zed = desktop.program("zed");
    EXPECT_EQ(editor_info(desktop.lookup(), "node", {std::nullopt, "idea", {}}).app, idea);
    // A path skips the table of known editors, so the name is that of the file, "zed", and not
    // "Zed".
    EditorInfo by_path = editor_info(desktop.lookup(), "node", {std::nullopt, zed.string(), {}});
    EXPECT_EQ(by_path.name, "zed");
    EXPECT_EQ(by_path.app, zed);
  }
}

TEST(LinuxEditors, DesktopEntryExecWords) {
  LinuxDesktop desktop;
  // Seen by the parser, the quotes keep "/opt/My Editor/bin/ed" together as one word, a backslash
  // before a quote inside quotes leaves the plain quote, and %% becomes a single percent sign. %U
  // and %f stand for files and are dropped, since the caller adds its own paths.
  auto entry = desktop.entry("odd.desktop",
                             "[Desktop Entry]\nExec=\"/opt/My Editor/bin/ed\" --flag \"a\\\"b\" 100%% %U %f\nIcon=odd\n");
  auto read = read_desktop_entry(entry);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->exec, (std::vector<std::string>{"/opt/My Editor/bin/ed", "--flag", "a\"b", "100%"}));
  EXPECT_EQ(read->icon, "odd");
  // An entry that does not exist gives an empty result, not an error.
  EXPECT_FALSE(read_desktop_entry(desktop.path("data/applications/none.desktop")));
}

TEST(OpenCommand, LinuxForms) {
  LinuxDesktop desktop;
  auto code = desktop.program("code").string();
  auto idea = desktop.program("idea").string();
  auto zed = desktop.program("zed").string();
  auto cursor = desktop.program("cursor").string();
  // This Exec starts another program that in turn runs the editor. All its words must be kept in
  // front of the project and the file, or the wrong program would get them.
  auto flatpak = desktop.entry("dev.zed.Zed.desktop",
                               "[Desktop Entry]\nExec=/usr/bin/flatpak run --command=zed dev.zed.Zed %U\n");
  auto jetbrains = desktop.entry("jetbrains-goland.desktop", "[Desktop Entry]\nExec=/opt/goland/bin/goland.sh %f\n");
  struct Case {
    EditorInfo info;
    std::optional<std::uint64_t> line;
    std::vector<std::string> argv;
  };
  const std::vector<Case> cases{
      {{"VS Code", "com.microsoft.VSCode", code, {}, {}}, 3, {code, "/p", "-g", "/p/f.rs:3"}},
      {{"VS Code", "com.microsoft.VSCode", code, {}, {}}, std::nullopt, {code, "/p", "-g", "/p/f.rs"}},
      {{"IntelliJ IDEA", "com.jetbrains.intellij", idea, {}, {}}, 12, {idea, "/p", "--line", "12", "/p/f.rs"}},
      {{"IntelliJ IDEA", "com.jetbrains.intellij", idea, {}, {}}, std::nullopt, {idea, "/p", "/p/f.rs"}},
      {{"Zed", "dev.zed.Zed", zed, {}, {}}, 5, {zed, "/p", "/p/f.rs:5"}},
      {{"Zed", "dev.zed.Zed", flatpak, {}, {}},
       5,
       {"/usr/bin/flatpak", "run", "--command=zed", "dev.zed.Zed", "/p", "/p/f.rs:5"}},
      {{"GoLand", "com.jetbrains.goland", jetbrains, {}, {}}, 7, {"/opt/goland/bin/goland.sh", "/p", "--line", "7", "/p/f.rs"}},
      // A program the settings name by path: its form by its name.
      {{"cursor", std::nullopt, cursor, {}, {}}, 4, {cursor, "/p", "-g", "/p/f.rs:4"}},
  };
  for (const auto& c : cases) {
    process::Command command = editor_open_command(c.info, "/p", "/p/f.rs", c.line);
    EXPECT_EQ(command.argv, c.argv) << c.info.name << " " << c.info.app->string();
    EXPECT_EQ(command.cwd, std::filesystem::path("/p"));
    // Changing the folder of a process does not change this variable, so it is set beside the
    // working folder to keep the two in agreement.
    EXPECT_EQ(command.env.at("PWD"), "/p");
  }
}

// A JetBrains launcher runs the IDE itself when none runs: it is left running and the
// call comes back at once; a launcher that cannot start is still the call's failure.
TEST(OpenInEditor, AJetBrainsLauncherIsLeftRunning) {
  LinuxDesktop desktop;
  const auto root = desktop.path("proj");
  std::filesystem::create_directories(root);
  const auto started = desktop.path("started");
  const auto release = desktop.path("release");
  const auto ended = desktop.path("ended");
  // Runs until the test releases it (a minute at most), like an IDE that stays open.
  zenip::testing::write_program(desktop.path("bin/idea"),
                                "#!/bin/sh\nPATH=/usr/bin:/bin\necho \"$@\" > '" + started.string() + "'\ni=0\nwhile [ ! -e '" +
                                    release.string() + "' ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done\ntouch '" +
                                    ended.string() + "'\n");
  EditorInfo idea{"IntelliJ IDEA", "com.jetbrains.intellij", desktop.path("bin/idea"), {}, {}};
  const auto before = std::chrono::steady_clock::now();
  open_in_editor(idea, root, root / "f.rs", 2);
  // The script waits about a minute unless it is released, so a call that waited for its end could
  // not come back within 30 seconds. The wide margin keeps a slow machine from failing the test.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));
  EXPECT_FALSE(std::filesystem::exists(ended));
  // The script runs on its own once the call is back, so its output has to be waited for. The
  // shell creates the file before it writes the text, which is why the content is part of the
  // condition and not compared afterwards.
  EXPECT_TRUE(zenip::testing::eventually([&] {
    return std::filesystem::exists(started) &&
           zenip::testing::read_text(started) == root.string() + " --line 2 " + (root / "f.rs").string() + "\n";
  }));
  // Lets the script finish, and waits until it has, before the desktop and its folder go away.
  zenip::testing::write_text(release, "");
  EXPECT_TRUE(zenip::testing::eventually([&] { return std::filesystem::exists(ended); }));

  // Leaving a launcher to itself must not hide that it never started: the entry is readable, but
  // the program it names does not exist.
  auto broken = desktop.entry("jetbrains-idea.desktop", "[Desktop Entry]\nExec=/nonexistent/idea.sh %f\n");
  EditorInfo missing{"IntelliJ IDEA", "com.jetbrains.intellij", broken, {}, {}};
  EXPECT_THROW(open_in_editor(missing, root, root / "f.rs", 2), Error);
}

TEST(Base64, Padding) {
  // Three bytes become four characters, and a shorter rest is filled up with "=": one byte gives
  // two characters and two signs, two bytes give three characters and one.
  EXPECT_EQ(base64::encode(""), "");
  EXPECT_EQ(base64::encode("f"), "Zg==");
  EXPECT_EQ(base64::encode("fo"), "Zm8=");
  EXPECT_EQ(base64::encode("foo"), "Zm9v");
  // Bytes above 7F are negative where char is signed, so they show whether the encoder treats them
  // as unsigned. FF FE FD splits into the six-bit values 63, 63, 59 and 61, which are "//79"; the
  // remaining FC gives 63 and 0, which are "/A" before the padding.
  EXPECT_EQ(base64::encode("\xff\xfe\xfd\xfc"), "//79/A==");
}

}  // namespace
}  // namespace zenip::ide
