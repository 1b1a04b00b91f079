// `zenip render` end to end: the real program starts a real server, Debian's Chromium
// draws on the server's drawing page, and the picture lands in this user's
// zenip-renders folder (or --out). One home and one server for the whole suite.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <memory>
#include <optional>

#include "browser/render_job.hpp"
#include "core/json.hpp"
#include "core/process.hpp"
#include "support/eventually.hpp"
#include "support/patterns.hpp"
#include "support/scoped.hpp"
#include "support/server_harness.hpp"

namespace zenip {
namespace {

using testing::TempDir;
using testing::write_text;

// Runs the built program against one shared temporary directory and compares its JSON, its error
// objects and the picture files it writes. The suite setup writes the input drawings, and each
// test then calls zenip(), which fixes the environment so that home, temporary folder and runtime
// folder lie inside that directory. Successful runs are read from stdout, failed ones through
// render_error_of() from stderr. The teardown has to stop the server before the directory goes
// away, because the server's home is in it.
class RenderCommand : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The server the first render starts in the background must end well (server_harness).
    zenip::testing::adopt_background_servers();
    // Comes before any call of zenip(), which builds its paths from this directory.
    dir_ = std::make_unique<TempDir>();
    std::filesystem::create_directories(*dir_ / "tmp");
    write_text(*dir_ / "flow.mmd", "flowchart TD\n  A[Start] --> B{Choice}\n  B --> C[One]\n  B --> D[Two]\n");
    // The fault is on the second line, which the test of broken drawings expects to find as ":2: "
    // after the path.
    write_text(*dir_ / "broken.mmd", "flowchart TD\n  A --> B --> ;;\n");
    write_text(*dir_ / "book" / "index.md", "# A book\n");
    write_text(*dir_ / "sized.svg",
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120\" height=\"80\">"
               "<rect data-zenip-part=\"box\" x=\"10\" y=\"10\" width=\"100\" height=\"60\" fill=\"#c33\"/></svg>\n");
    // States no width or height, only a viewBox, from which the expected size of 60 by 30 follows.
    write_text(*dir_ / "boxed.svg",
               "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 60 30\"><circle cx=\"30\" cy=\"15\" r=\"10\"/></svg>\n");
    write_text(*dir_ / "unsized.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><circle cx=\"5\" cy=\"5\" r=\"4\"/></svg>\n");
  }
  static void TearDownTestSuite() {
    zenip::testing::stop_background_server(*dir_ / "home", [] { zenip({"server", "stop"}); });
    // Stopping may take a moment, so the status is asked again until it reports no running server;
    // only then is the directory removed.
    zenip::testing::eventually(
        [&] { return zenip({"server", "status"}).stdout_text == "zenip server: not running\n"; });
    dir_.reset();
  }

  static process::Result zenip(std::vector<std::string> args, std::map<std::string, std::optional<std::string>> env = {}) {
    process::Command command;
    command.argv = {ZENIP_BINARY};
    command.argv.insert(command.argv.end(), args.begin(), args.end());
    command.env["ZENIP_HOME"] = (*dir_ / "home").string();
    command.env["HOME"] = dir_->path().string();
    command.env["TMPDIR"] = (*dir_ / "tmp").string();
    command.env["ZENIP_PORT"] = "0";
    command.env["ZENIP_NO_BROWSER"] = "1";
    command.env["ZENIP_BROWSER"] = std::nullopt;
    command.env["XDG_RUNTIME_DIR"] = (*dir_ / "run").string();
    // The caller's entries go in after the defaults above, so a test can replace one, as the
    // planted link test does with TMPDIR.
    for (auto& [name, value] : env) command.env[name] = value;
    command.cwd = dir_->path();
    command.timeout = std::chrono::seconds(90);
    return process::run(command);
  }

  // Uses EXPECT, so the caller still gets a value when a check fails. Text that is not JSON gives
  // null, which is why callers assert is_object() before they reach into the error.
  static json::value render_error_of(const process::Result& result) {
    EXPECT_NE(result.exit_code, 0);
    EXPECT_EQ(result.stdout_text, "");
    return json::parse_or_null(result.stderr_text);
  }

  // Static because the suite setup and teardown run without a fixture object, and each test gets a
  // new one.
  static std::unique_ptr<TempDir> dir_;
};
std::unique_ptr<TempDir> RenderCommand::dir_;

TEST_F(RenderCommand, AnSvgGoesToThePrivateRendersFolderAndPrintsTheTenKeys) {
  auto run = zenip({"render", "flow.mmd", "--as", "svg", "--theme", "light"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  json::value printed = json::parse(run.stdout_text);
  std::vector<std::string> keys;
  // The keys are gathered in printed order, so the comparison below fixes their order as well as
  // their names.
  for (const auto& member : printed.as_object()) keys.emplace_back(member.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"path", "kind", "output", "format", "theme", "width", "height", "image",
                                            "scale", "browser"}));
  const auto folder = *dir_ / "tmp" / "zenip-renders";
  const std::string output(printed.at("output").as_string());
  EXPECT_EQ(std::filesystem::path(output).parent_path(), folder);
  EXPECT_TRUE(zenip::testing::matches_whole(std::filesystem::path(output).filename().string(), "flow-[0-9a-f]{8}\\.svg"))
      << output;
  EXPECT_EQ(printed.at("path"), json::value((*dir_ / "flow.mmd").string()));
  EXPECT_EQ(printed.at("kind"), "flowchart");
  EXPECT_EQ(printed.at("format"), "svg");
  EXPECT_EQ(printed.at("theme"), "light");
  // Only a lower bound, since the exact size comes from the layout the browser computes.
  EXPECT_GT(printed.at("width").to_number<double>(), 20);
  EXPECT_GT(printed.at("height").to_number<double>(), 20);
  // The drawing's size is written as whole numbers, "370", never "370.0".
  for (const char* key : {"width", "height"}) {
    // A number written as 370.0 would parse as a double and fail both tests.
    EXPECT_TRUE(printed.at(key).is_uint64() || printed.at(key).is_int64()) << key << " in " << run.stdout_text;
  }
  EXPECT_EQ(printed.at("browser"), "/usr/bin/chromium");
  std::string svg = testing::read_text(output);
  EXPECT_TRUE(svg.starts_with("<svg")) << svg.substr(0, 80);
  EXPECT_NE(svg.find("Start"), std::string::npos);
  EXPECT_NE(svg.find("xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
  // lstat does not follow links, so the mode read is that of the entry itself.
  struct stat info {};
  ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
  // The mask drops the file type bits and keeps the permission bits, setuid, setgid and sticky
  // included. 0700 leaves access to the owner alone.
  EXPECT_EQ(info.st_mode & 07777, 0700U);
}

TEST_F(RenderCommand, APngAtScaleTwoHasTwiceThePixels) {
  auto one = zenip({"render", "flow.mmd", "--out", "one.png"});
  ASSERT_EQ(one.exit_code, 0) << one.stderr_text;
  // The upper-case ending must still select PNG, as no --as is given. The dark theme must not
  // change the size.
  auto two = zenip({"render", "flow.mmd", "--out", "two.PNG", "--scale", "2", "--theme", "dark"});
  ASSERT_EQ(two.exit_code, 0) << two.stderr_text;
  auto size_one = browser::png_size(testing::read_text(*dir_ / "one.png"));
  auto size_two = browser::png_size(testing::read_text(*dir_ / "two.PNG"));
  ASSERT_TRUE(size_one && size_two);
  // Exact doubling, with no rounding allowed: 370 pixels at scale 1 must become 740 here.
  EXPECT_EQ(size_two->first, 2 * size_one->first);
  EXPECT_EQ(size_two->second, 2 * size_one->second);
  json::value printed = json::parse(two.stdout_text);
  EXPECT_EQ(printed.at("format"), "png");
  EXPECT_EQ(printed.at("output"), json::value((*dir_ / "two.PNG").string()));
  EXPECT_EQ(printed.at("image").at("width").to_number<std::uint32_t>(), size_two->first);
  EXPECT_EQ(printed.at("scale").to_number<double>(), 2.0);
  // At scale 1 the stated width equals the pixel width, so this ties the printed number to the
  // file.
  EXPECT_EQ(json::parse(one.stdout_text).at("width").to_number<double>(), double(size_one->first));
}

// A picture file is drawn as the pages show it: an SVG render writes the picture as it
// is, a PNG has its stated size times the scale, and a picture that states no size of
// its own prints no picture size for an SVG.
TEST_F(RenderCommand, AnSvgPictureFileIsDrawnAtItsStatedSize) {
  struct Case {
    std::string file;
    std::vector<std::string> options;
    double width, height;
    // Empty means that the printed JSON must have no "image" key at all.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> image;
  };
  const std::vector<Case> cases = {
      {"sized.svg", {"--as", "svg"}, 120, 80, std::pair{120U, 80U}},
      {"sized.svg", {"--out", "sized.png", "--scale", "2"}, 120, 80, std::pair{240U, 160U}},
      {"boxed.svg", {"--out", "boxed.png"}, 60, 30, std::pair{60U, 30U}},
      {"unsized.svg", {"--as", "svg"}, 0, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file + " " + c.options.front());
    std::vector<std::string> args = {"render", c.file};
    args.insert(args.end(), c.options.begin(), c.options.end());
    auto run = zenip(args);
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    json::value printed = json::parse(run.stdout_text);
    const std::string output(printed.at("output").as_string());
    // if_contains gives a null pointer for a missing key, where at() would throw.
    const auto* image = printed.as_object().if_contains("image");
    if (!c.image) {
      EXPECT_EQ(image, nullptr) << run.stdout_text;
      // The zeros in the table are not compared for this case: a width is still printed and has to
      // be positive.
      EXPECT_GT(printed.at("width").to_number<double>(), 0);
      EXPECT_EQ(testing::read_text(output), testing::read_text(*dir_ / c.file));
      continue;
    }
    // The scale leaves these alone: sized.svg at scale 2 prints 120 by 80, while its image is 240
    // by 160.
    EXPECT_EQ(printed.at("width").to_number<double>(), c.width);
    EXPECT_EQ(printed.at("height").to_number<double>(), c.height);
    ASSERT_NE(image, nullptr) << run.stdout_text;
    EXPECT_EQ(image->at("width").to_number<std::uint32_t>(), c.image->first);
    EXPECT_EQ(image->at("height").to_number<std::uint32_t>(), c.image->second);
    if (printed.at("format") == "png") {
      EXPECT_EQ(browser::png_size(testing::read_text(output)), c.image);
    } else {
      // The SVG output must equal the source file byte for byte.
      EXPECT_EQ(testing::read_text(output), testing::read_text(*dir_ / c.file));
    }
  }
}

TEST_F(RenderCommand, TheChecksFailBeforeAnyBrowserIsStarted) {
  struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::optional<std::string>> env;
    // Left empty where the case checks only the message.
    std::string code;
    std::string message;
  };
  const std::string no_browser =
      "rendering needs Chrome, Chromium, Edge or Brave and none was found. Pass --browser <executable> or set "
      "ZENIP_BROWSER";
  // The scales lie just outside the range on either side, 4.01 above 4 and 0.2 below 0.25. The
  // last case points PATH at a folder that holds no browser, so the search finds none.
  const std::vector<Case> cases = {
      {{"render", "flow.mmd", "--scale", "4.01"}, {}, "", "--scale takes a value from 0.25 to 4, got 4.01"},
      {{"render", "flow.mmd", "--scale", "0.2"}, {}, "", "--scale takes a value from 0.25 to 4, got 0.2"},
      {{"render", "flow.mmd", "--out", "flow.gif"}, {}, "",
       "cannot tell the image format from flow.gif, name it .png or .svg or pass --as"},
      {{"render", "book"}, {}, "not_a_diagram", "render draws one diagram file; pass the .mmd a page embeds"},
      {{"render", "flow.mmd"}, {{"PATH", (*dir_ / "tmp").string()}}, "no_browser", no_browser},
  };
  for (const auto& c : cases) {
    auto run = zenip(c.args, c.env);
    json::value error = render_error_of(run);
    ASSERT_TRUE(error.is_object()) << run.stderr_text;
    EXPECT_EQ(error.at("error").at("message"), json::value(c.message)) << run.stderr_text;
    if (!c.code.empty()) {
      EXPECT_EQ(error.at("error").at("code"), json::value(c.code)) << run.stderr_text;
    }
  }
  // Kept out of the table because its message is compared by its start only, the path and line
  // number, and its error also carries a report.
  auto broken = zenip({"render", "broken.mmd"});
  json::value error = render_error_of(broken);
  ASSERT_TRUE(error.is_object()) << broken.stderr_text;
  EXPECT_EQ(error.at("error").at("code"), "does_not_render");
  EXPECT_EQ(error.at("error").at("report").at("ok"), false);
  EXPECT_TRUE(error.at("error").at("message").as_string().starts_with((*dir_ / "broken.mmd").string() + ":2: "))
      << broken.stderr_text;
}

TEST_F(RenderCommand, AScaleAtEitherEndPassesAndAMissingBrowserProgramIsReported) {
  // The lower bound itself is accepted, where 0.2 was refused.
  auto quarter = zenip({"render", "flow.mmd", "--scale", "0.25", "--out", "q.png"});
  EXPECT_EQ(quarter.exit_code, 0) << quarter.stderr_text;
  // A browser named by hand is not looked for elsewhere: the failed start is reported with the
  // path as given and the system's text for a missing file.
  auto missing = zenip({"render", "flow.mmd", "--browser", (*dir_ / "no-such-browser").string()});
  json::value error = render_error_of(missing);
  ASSERT_TRUE(error.is_object()) << missing.stderr_text;
  EXPECT_EQ(error.at("error").at("message"),
            json::value("starting " + (*dir_ / "no-such-browser").string() + ": No such file or directory"));
}

TEST_F(RenderCommand, ALinkPlantedAsTheRendersFolderIsRefused) {
  // A directory of its own, because the shared tmp may already hold a real zenip-renders folder
  // from an earlier test, and the link could not be created over it.
  TempDir other;
  std::filesystem::create_directories(other / "tmp");
  std::filesystem::create_directory(other / "target");
  // The link leads to an existing, writable folder, so following it would work; the refusal must
  // come from noticing the link.
  std::filesystem::create_directory_symlink(other / "target", other / "tmp" / "zenip-renders");
  auto run = zenip({"render", "flow.mmd"}, {{"TMPDIR", (other / "tmp").string()}});
  json::value error = render_error_of(run);
  ASSERT_TRUE(error.is_object()) << run.stderr_text;
  EXPECT_EQ(error.at("error").at("message"),
            json::value((other / "tmp" / "zenip-renders").string() + " is a link, not a folder"));
  // Still empty, so nothing was written through the link before the error.
  EXPECT_TRUE(std::filesystem::is_empty(other / "target"));
}

}  // namespace
}  // namespace zenip
