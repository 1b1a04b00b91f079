// Paragraphs holding a single picture, rendered in a real book folder: diagram files,
// request files, players, pictures with checksums, and targets that must not be read
// (devices, FIFOs, huge files).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/text.hpp"
#include "format/format.hpp"
#include "render/block_pass.hpp"
#include "render/picture_block.hpp"
#include "render_test_support.hpp"
#include "support/scoped.hpp"

namespace zenip::render {
namespace {

namespace stdfs = std::filesystem;
using zenip::testing::TempDir;
using zenip::testing::write_text;

// A book at `dir` whose page `page` (relative) holds `text`, its picture checksums kept
// in `pictures` when given.
RenderedPage render_in_book(const TempDir& dir, std::string_view text, const std::string& page = "page.md",
                            PictureChecksums* pictures = nullptr) {
  // Built on the first call and reused by the later ones. The page source only points to it, so it
  // must not go away while a page is being read.
  static const auto formats = format::diagram_formats();
  PageSource s;
  s.text = text;
  s.file_path = dir.path() / page;
  s.root = dir.path();
  s.document = "d3";
  s.is_diagram_extension = test_is_diagram_extension;
  s.formats = &formats;
  // With null here a rendering keeps no checksums between calls and works them out from the file
  // each time.
  s.picture_checksums = pictures;
  return read_columns(s);
}

// A failed count is recorded with EXPECT, as ASSERT cannot be used in a function that returns a
// value. The empty page gets a default block so that front() is not called on an empty vector;
// with several blocks the first one is returned beside the failure.
model::PageBlock only_block(const RenderedPage& page) {
  EXPECT_EQ(page.blocks.size(), 1u);
  return page.blocks.empty() ? model::PageBlock{} : page.blocks.front();
}

// None of the targets exist in the folder, so the kind has to come from the written target and not
// from what the file holds.
TEST(PictureBlock, KindFollowsTheTarget) {
  TempDir dir;
  struct Case {
    std::string_view markdown;
    model::BlockKind want;
  };
  // The extension counts in any case and without a query or fragment: `a.opus#t=1` is audio,
  // `film/schnitt.mp4?t=3` is video. A web address can still be audio, but diagrams and requests
  // need a path relative to the page, so the remote, the absolute and the `mailto:` targets fall
  // back to image. A picture stays alone beside trailing blanks or a code span holding just a
  // space; a word, a link or a second picture makes the whole an ordinary paragraph.
  for (const auto& c : std::vector<Case>{
           {"![Prozesse und Threads](architektur.mmd)", model::BlockKind::diagram},
           {"![x](a.MERMAID)", model::BlockKind::diagram},
           {"![Log in](api/login.http)", model::BlockKind::plugin},
           {"![](x.REST)", model::BlockKind::plugin},
           {"![Helmut, Erzähler](audio/helmut.MP3)", model::BlockKind::audio},
           {"![](a.opus#t=1)", model::BlockKind::audio},
           {"![Erster Schnitt](film/schnitt.mp4?t=3)", model::BlockKind::video},
           {"![](a.webm)", model::BlockKind::video},
           {"![Config](images/config.png)", model::BlockKind::image},
           {"![](noextension)", model::BlockKind::image},
           {"![](https://example.com/a.mp3)", model::BlockKind::audio},
           {"![](https://example.com/a.mmd)", model::BlockKind::image},
           {"![](/abs/a.mmd)", model::BlockKind::image},
           {"![](mailto:a.http)", model::BlockKind::image},
           {"![x](a.png)  \n", model::BlockKind::image},
           {"![x](a.png) ` `", model::BlockKind::image},
           {"see ![x](a.mmd) here", model::BlockKind::paragraph},
           {"![a](a.png) ![b](b.png)", model::BlockKind::paragraph},
           {"![a](a.png) [l](b.md)", model::BlockKind::paragraph},
           {"![a](a.png) *x*", model::BlockKind::paragraph},
           {"plain words", model::BlockKind::paragraph},
       })
    EXPECT_EQ(only_block(render_in_book(dir, c.markdown)).kind, c.want) << c.markdown;
}

// Ids are worked out from the page's folder: from `kapitel/`, `architektur.mmd` becomes
// `kapitel/architektur.mmd` and `../bilder/plan.svg` becomes `bilder/plan.svg`. Neither file is
// created, so a diagram is listed without its file being there.
TEST(PictureBlock, DiagramFileIsNamedByItsBookPath) {
  TempDir dir;
  auto page = render_in_book(dir, "![Prozesse und Threads](architektur.mmd)\n\n![](../bilder/plan.svg)\n",
                             "kapitel/seite.md");
  ASSERT_EQ(page.diagrams.size(), 2u);
  EXPECT_EQ(page.diagrams[0].id, "kapitel/architektur.mmd");
  EXPECT_EQ(page.diagrams[0].title, "Prozesse und Threads");
  EXPECT_EQ(page.diagrams[0].path, dir.path() / "kapitel/architektur.mmd");
  // Block and diagram refer to each other: the diagram holds the block's key, the block holds the
  // diagram's id.
  EXPECT_EQ(page.diagrams[0].block, page.blocks[0].key);
  EXPECT_EQ(page.blocks[0].diagram, "kapitel/architektur.mmd");
  EXPECT_EQ(page.diagrams[1].id, "bilder/plan.svg");
  // An empty description leaves the id as the title.
  EXPECT_EQ(page.diagrams[1].title, "bilder/plan.svg");
  EXPECT_EQ(page.diagrams[1].line, 3u);
  // Diagram files are reported through `diagrams` and are not repeated among the shown files.
  EXPECT_TRUE(page.shown_files.empty());
}

// A link to a diagram file leads to its figure where the page shows it, before the
// figure or after, and else to the file itself: no figure, no element, a dead anchor.
TEST(PictureBlock, ALinkToADiagramFileLeadsToItsFigureOnlyWhereThePageShowsIt) {
  TempDir dir;
  auto page = render_in_book(dir,
                             "See [the flow](flow.mmd) and [the detail](detail.svg).\n\n"
                             "![The flow](./flow.mmd)\n\n"
                             "- a list item, no figure: ![](listed.svg)\n\n"
                             "Again [the flow](flow.mmd), [the list's](listed.svg) and [the plan](../plan.svg).\n",
                             "part/page.md");
  // The picture inside the list item does not count, as only a paragraph holding nothing but the
  // picture becomes a figure.
  ASSERT_EQ(page.diagrams.size(), 1u);
  // Paragraph, figure, list, paragraph: the last text is therefore block 3. ASSERT guards the
  // indexing below.
  ASSERT_EQ(page.blocks.size(), 4u);
  const std::string& first = page.blocks[0].html;
  // The anchor is the book path with its slash and dot turned into dashes, `part/flow.mmd` to
  // `part-flow-mmd`. The link writes `flow.mmd` and the picture `./flow.mmd`, yet both mean the
  // same file. The figure comes after this paragraph, so the href depends on a later block.
  EXPECT_NE(first.find(R"(href="#figure-part-flow-mmd")"), std::string::npos) << first;
  EXPECT_NE(first.find(R"(href="/api/file/d3/part/detail.svg")"), std::string::npos) << first;
  const std::string& last = page.blocks[3].html;
  EXPECT_NE(last.find(R"(href="#figure-part-flow-mmd")"), std::string::npos) << last;
  EXPECT_NE(last.find(R"(href="/api/file/d3/part/listed.svg")"), std::string::npos) << last;
  // `../plan.svg` from `part/` lands in the book's root, so no folder is left in the address.
  EXPECT_NE(last.find(R"(href="/api/file/d3/plan.svg")"), std::string::npos) << last;
}

TEST(PictureBlock, RequestFileBecomesAnHttpBlock) {
  TempDir dir;
  write_text(dir / "api/login.http", "POST https://example.com/login\n");
  auto block = only_block(render_in_book(dir, "![Log in](api/login.http)"));
  ASSERT_TRUE(block.plugin);
  EXPECT_EQ(block.plugin->plugin, "http");
  EXPECT_EQ(block.plugin->lang, "http");
  EXPECT_EQ(block.plugin->source, "POST https://example.com/login\n");
  EXPECT_EQ(block.text, block.plugin->source);
  // The checksum covers the content of the request file and not the markdown, so an edit to the
  // file changes it while the page's text stays the same.
  EXPECT_EQ(block.checksum, text::fnv1a64_hex(block.plugin->source));
  EXPECT_EQ(json::to_compact(*block.plugin->data), R"({"file":"api/login.http","title":"Log in"})");
  EXPECT_FALSE(block.plugin->error);
}

// The page lies in `a/`, so `zero.http` means `a/zero.http`, and `../../outside.rest` climbs one
// folder above the root. The messages name the target as the page writes it, not as it was
// resolved.
TEST(PictureBlock, UnusableRequestFilesKeepTheirBlockWithAReason) {
  TempDir dir;
  stdfs::create_directories(dir / "a");
  // The name has the right extension, but the link leads to a device, so the check has to look at
  // what the link points to.
  stdfs::create_symlink("/dev/zero", dir / "a/zero.http");
  // The byte E9 opens a three-byte sequence in UTF-8, and the line feed after it breaks that
  // sequence.
  write_text(dir / "a/latin.http", "GET /caf\xe9\n");
  struct Case {
    std::string_view markdown;
    // Just the start is compared: the first row ends after the colon and leaves the reason that
    // follows open.
    std::string error_start;
  };
  for (const auto& c : std::vector<Case>{
           {"![Log in](api/login.http)", "cannot read api/login.http: "},
           {"![](../../outside.rest)", "../../outside.rest is outside the book"},
           {"![](zero.http)", "cannot read zero.http: not a regular file"},
           {"![](latin.http)", "cannot read latin.http: the file is not UTF-8 text"},
       }) {
    auto block = only_block(render_in_book(dir, c.markdown, "a/page.md"));
    ASSERT_TRUE(block.plugin) << c.markdown;
    ASSERT_TRUE(block.plugin->error) << c.markdown;
    EXPECT_TRUE(block.plugin->error->starts_with(c.error_start)) << *block.plugin->error;
    EXPECT_EQ(block.plugin->source, "");
    // The starting value of 64-bit FNV-1a, which is what the hash gives when no byte is fed in.
    // The block has a checksum even though its file could not be used.
    EXPECT_EQ(block.checksum, "cbf29ce484222325");
  }
}

TEST(PictureBlock, PictureChecksumFollowsTheFile) {
  TempDir dir;
  PictureChecksums pictures;
  const stdfs::path picture = dir / "images/config.png";
  write_text(picture, "first");
  // Kept so that the rewritten file can be given the same time further down.
  const auto first_time = stdfs::last_write_time(picture);
  auto first = only_block(render_in_book(dir, "![Config](images/config.png)", "page.md", &pictures));
  EXPECT_EQ(first.checksum, text::fnv1a64_hex("first"));
  auto page = render_in_book(dir, "![Config](images/config.png)", "page.md", &pictures);
  // The file is listed here too, although its checksum may come from the table.
  EXPECT_EQ(page.shown_files, std::vector<stdfs::path>{picture});
  EXPECT_EQ(only_block(page).checksum, first.checksum);
  // Same length and time: the kept checksum answers, where a rendering without the table
  // reads the file.
  write_text(picture, "other");
  // `first` and `other` are both five bytes long, so with the old time put back the table sees no
  // difference.
  stdfs::last_write_time(picture, first_time);
  EXPECT_EQ(only_block(render_in_book(dir, "![Config](images/config.png)", "page.md", &pictures)).checksum,
            first.checksum);
  EXPECT_EQ(only_block(render_in_book(dir, "![Config](images/config.png)")).checksum, text::fnv1a64_hex("other"));
  stdfs::last_write_time(picture, first_time + std::chrono::seconds(5));  // same length: the time tells
  EXPECT_EQ(only_block(render_in_book(dir, "![Config](images/config.png)", "page.md", &pictures)).checksum,
            text::fnv1a64_hex("other"));
}

// Renderings on several threads share the cache; each gets the file's checksum.
TEST(PictureBlock, ChecksumCacheIsSharedAcrossThreads) {
  TempDir dir;
  write_text(dir / "shared.png", std::string(100000, 'p'));
  const std::string want = text::fnv1a64_hex(std::string(100000, 'p'));
  // Sized before the threads start, so each writes its own element and the vector never
  // reallocates under them.
  std::vector<std::optional<std::string>> got(8);
  PictureChecksums pictures;
  {
    // A jthread joins when it is destroyed, so the end of this scope waits for all of them before
    // `got` is read. The table is declared outside and outlives them.
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < got.size(); ++i)
      threads.emplace_back([&, i] { got[i] = picture_checksum(pictures, dir / "shared.png"); });
  }
  for (const auto& g : got) EXPECT_EQ(g, want);
}

TEST(PictureBlock, MissingAndWebPicturesGetNoChecksum) {
  TempDir dir;
  auto missing = render_in_book(dir, "![](gone.png)");
  // A missing local picture is quiet: no checksum and no diagnostic, but its path still counts as
  // shown. A web picture has no path to list.
  EXPECT_FALSE(only_block(missing).checksum);
  EXPECT_EQ(missing.shown_files.size(), 1u);
  EXPECT_TRUE(missing.diagnostics.empty());
  auto web = render_in_book(dir, "![](https://example.com/a.png)");
  EXPECT_FALSE(only_block(web).checksum);
  EXPECT_TRUE(web.shown_files.empty());
}

// Devices, FIFOs and huge files are refused without reading them; the page renders
// with a warning. A FIFO would block a plain read forever, /dev/zero never ends.
TEST(PictureBlock, TargetsThatAreNoPlainFilesAreRefused) {
  TempDir dir;
  // Without the FIFO the first row would meet a missing file, which gives no warning, so the test
  // stops here if it cannot be made.
  ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
  stdfs::create_symlink("/dev/zero", dir / "zero.png");
  {
    // The temporary stream closes at the end of this statement, before the file is resized.
    std::ofstream(dir / "huge.png").put('x');
    stdfs::resize_file(dir / "huge.png", picture_read_limit + 1);  // sparse: costs no disk
  }
  struct Case {
    std::string_view markdown;
    std::string warning;
  };
  // The third row leaves the book through `..` steps; steps beyond the file system's root stay at
  // the root, so it reaches the device from a temporary folder that is not nested deeper than the
  // steps go.
  for (const auto& c : std::vector<Case>{
           {"![](pipe.png)", "the picture `pipe.png` was not read: not a regular file"},
           {"![](zero.png)", "the picture `zero.png` was not read: not a regular file"},
           {"![](../../../../../../../../dev/zero)", "the picture `../../../../../../../../dev/zero` was not read: "
                                                     "not a regular file"},
           {"![](huge.png)", "the picture `huge.png` was not read: larger than " +
                                 std::to_string(picture_read_limit) + " bytes"},
       }) {
    auto page = render_in_book(dir, c.markdown);
    auto block = only_block(page);
    EXPECT_EQ(block.kind, model::BlockKind::image) << c.markdown;
    EXPECT_FALSE(block.checksum) << c.markdown;
    ASSERT_EQ(page.diagnostics.size(), 1u) << c.markdown;
    EXPECT_EQ(page.diagnostics[0].message, c.warning);
    EXPECT_EQ(page.diagnostics[0].severity, model::Severity::warning);
    EXPECT_EQ(page.diagnostics[0].line, 1u);
  }
  std::string refusal;
  PictureChecksums pictures;
  // Called directly, the function hands its reason to the caller through the last argument, which
  // may be left out.
  EXPECT_FALSE(picture_checksum(pictures, "/dev/zero", &refusal));
  EXPECT_EQ(refusal, "not a regular file");
}

// Posters are added from the least preferred up, and each new one takes over: jpeg, then jpg, then
// png. The query `?t=3` plays no part in the search for the name.
TEST(PictureBlock, VideoPosterIsFoundBesideIt) {
  TempDir dir;
  write_text(dir / "film/schnitt.mp4", "v");
  const std::string md = "![Erster Schnitt](film/schnitt.mp4?t=3)";
  EXPECT_FALSE(only_block(render_in_book(dir, md)).poster);
  stdfs::create_directories(dir / "film/schnitt.webp");  // a folder is no poster
  EXPECT_FALSE(only_block(render_in_book(dir, md)).poster);
  write_text(dir / "film/schnitt.jpeg", "j");
  EXPECT_EQ(only_block(render_in_book(dir, md)).poster, "/api/file/d3/film/schnitt.jpeg");
  write_text(dir / "film/schnitt.jpg", "j");
  EXPECT_EQ(only_block(render_in_book(dir, md)).poster, "/api/file/d3/film/schnitt.jpg");
  write_text(dir / "film/schnitt.png", "p");
  auto page = render_in_book(dir, md);
  EXPECT_EQ(only_block(page).poster, "/api/file/d3/film/schnitt.png");
  EXPECT_FALSE(only_block(page).checksum);
  // The function takes the path without its extension and gives a path on disk, where the block
  // holds an address for the reader.
  EXPECT_EQ(video_poster(dir / "film/schnitt"), dir / "film/schnitt.png");
}

// Emphasis keeps its words, while the code span is dropped with its content. The blanks on both
// sides of it remain, hence the two spaces in the title; blanks at the ends are trimmed.
TEST(PictureBlock, SinglePictureTakesTheTrimmedDescription) {
  TempDir dir;
  auto page = render_in_book(dir, "![  *Prozesse* und `x` Threads ](a.mmd)");
  ASSERT_EQ(page.diagrams.size(), 1u);
  EXPECT_EQ(page.diagrams[0].title, "Prozesse und  Threads");
}

}  // namespace
}  // namespace zenip::render
