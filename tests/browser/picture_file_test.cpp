// The default picture's name, and the private folder it goes into: a link or another
// user's folder planted at its name is refused, and a picture never follows a link.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "browser/devtools_pipe.hpp"
#include "browser/picture_file.hpp"
#include "browser/render_job.hpp"
#include "core/error.hpp"
#include "support/patterns.hpp"
#include "support/scoped.hpp"

namespace zenip::browser {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

// Gives back the message of the Error that the step throws. A step that throws nothing yields "(no
// error)", so a refusal that failed to happen shows up as a readable mismatch. An exception of
// another type passes through and fails the test.
std::string error_of(const std::function<void()>& step) {
  try {
    step();
  } catch (const Error& error) {
    return error.message();
  }
  return "(no error)";
}

TEST(RenderOutputPath, NamesThePictureAfterTheDiagramAndItsWholePath) {
  TempDir tmp;
  ScopedEnv tmpdir("TMPDIR", tmp.path().string());
  const auto folder = tmp.path() / "zenip-renders";
  struct Case {
    std::string diagram;
    bool png;
    std::string stem;  // then "-", eight hex digits and the extension
  };
  // Only the last extension goes, so "a.b.mmd" keeps "a.b", while ".mmd" is all stem and stays
  // whole. Names that leave nothing usable, such as "..", "/" or bytes that are not UTF-8, become
  // "diagram".
  const std::vector<Case> cases = {
      {"a.b.mmd", false, "a.b"}, {".mmd", false, ".mmd"}, {"..", false, "diagram"},
      {"/", true, "diagram"},    {"x/\xff\xfe.mmd", true, "diagram"}, {"flow", true, "flow"},
  };
  for (const auto& c : cases) {
    auto path = render_output_path(c.diagram, c.png);
    EXPECT_EQ(path.parent_path(), folder) << c.diagram;
    // The stem becomes part of a pattern, so its dots are escaped; a bare dot would match any
    // character.
    EXPECT_TRUE(zenip::testing::matches_whole(path.filename().string(),
                                             zenip::testing::replace_matches(c.stem, "\\.", "\\.") + "-[0-9a-f]{8}\\." +
                                                 (c.png ? "png" : "svg")))
        << c.diagram << " gave " << path;
  }
  // The digits are the same for both formats, so they depend on the diagram's path and not on the
  // extension. The fixed value also holds the name steady from one run to the next.
  EXPECT_EQ(render_output_path("docs/flow.mmd", false), folder / "flow-6f2c4927.svg");
  EXPECT_EQ(render_output_path("docs/flow.mmd", true), folder / "flow-6f2c4927.png");
  EXPECT_NE(render_output_path("a/flow.mmd", false), render_output_path("b/flow.mmd", false));
  EXPECT_EQ(render_output_path("a/flow.mmd", false), render_output_path("a/flow.mmd", false));
}

TEST(PrivateFolder, IsCreatedNarrowedOrRefused) {
  TempDir tmp;
  const auto made = tmp / "made";
  ensure_private_folder(made);
  struct stat info {};
  ASSERT_EQ(::lstat(made.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700U);

  // The mode is set by chmod after creation, because the umask would narrow what create_directory
  // asks for.
  const auto wide = tmp / "wide";
  std::filesystem::create_directory(wide);
  ::chmod(wide.c_str(), 0777);
  ensure_private_folder(wide);
  ASSERT_EQ(::lstat(wide.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700U);

  // The link leads to a real folder, so a check that followed it would find nothing to refuse.
  std::filesystem::create_directory(tmp / "elsewhere");
  std::filesystem::create_directory_symlink(tmp / "elsewhere", tmp / "link");
  EXPECT_EQ(error_of([&] { ensure_private_folder(tmp / "link"); }), (tmp / "link").string() + " is a link, not a folder");

  testing::write_text(tmp / "file", "x");
  EXPECT_EQ(error_of([&] { ensure_private_folder(tmp / "file"); }), (tmp / "file").string() + " is not a folder");

  if (::geteuid() == 0) {  // only root can hand a folder to another user
    const auto foreign = tmp / "foreign";
    std::filesystem::create_directory(foreign);
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    EXPECT_EQ(error_of([&] { ensure_private_folder(foreign); }), foreign.string() + " belongs to another user");
  }
}

TEST(WritePicture, ReplacesALinkPlantedAtTheNameInsteadOfFollowingIt) {
  TempDir tmp;
  testing::write_text(tmp / "victim", "keep");
  std::filesystem::create_symlink(tmp / "victim", tmp / "picture.svg");
  write_picture(tmp / "picture.svg", "<svg/>");
  EXPECT_EQ(testing::read_text(tmp / "victim"), "keep");
  EXPECT_FALSE(std::filesystem::is_symlink(tmp / "picture.svg"));
  EXPECT_EQ(testing::read_text(tmp / "picture.svg"), "<svg/>");
}

TEST(DecodeBase64, DecodesPaddingAndRefusesTheRest) {
  EXPECT_EQ(decode_base64(""), "");
  EXPECT_EQ(decode_base64("aGk="), "hi");
  EXPECT_EQ(decode_base64("aGkh"), "hi!");
  EXPECT_EQ(decode_base64("aA=="), "h");
  // In order: a length that is not a multiple of four, padding before the end, a character outside
  // the alphabet, and more data after the padding.
  for (std::string bad : {"aGk", "a=Gk", "aG*k", "aA==aA=="}) {
    EXPECT_EQ(error_of([&] { decode_base64(bad); }), "the browser sent invalid base64") << bad;
  }
}

TEST(PngSize, ReadsTheHeader) {
  // The length is given because the literal holds zero bytes, at which it would otherwise end. The
  // width bytes 00 00 01 02 make 256 + 2 = 258, and the height byte 0x30 is 48.
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x01\x02\0\0\0\x30", 24);
  EXPECT_EQ(png_size(png), (std::pair<std::uint32_t, std::uint32_t>{258, 48}));
  EXPECT_EQ(png_size("not a png at all, not at all"), std::nullopt);
}

}  // namespace
}  // namespace zenip::browser
