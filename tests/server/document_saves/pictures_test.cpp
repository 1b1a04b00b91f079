// Pictures beside a page: the clean name, the free name taken exclusively, the Git LFS
// warning in real repositories, `page.image_copy` over POST /api/rpc (only pictures
// inside the book they come from) and the upload route POST /api/images/{document}.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>

#include "server/http/image_upload.hpp"
#include "server/http/query_record.hpp"

#include "core/error.hpp"
#include "core/record.hpp"
#include "server/document_saves/saving.hpp"
#include "saving_fixture.hpp"

namespace zenip::server::document_saves::testing {
namespace {

// place_page_picture with a git choice of the test's own, as a server passes its own.
PlacedPicture place_picture(const stdfs::path& folder, std::string_view name,
                            const std::optional<std::string>& media_type, std::string_view bytes) {
  // The cache lives for this one call, so this helper carries no choice over from one placement to
  // the next.
  git::GitChoiceCache choices;
  return place_page_picture(*choices.current(), folder, name, media_type, bytes);
}

TEST(PlacePagePicture, NamesThePictureCleanly) {
  struct Case {
    std::string name;
    std::optional<std::string> type;
    std::string file;
  };
  // Letters become lower case, beyond ASCII too, and blanks become dashes. Folders are cut off
  // with either kind of slash. Dashes at the start and dots before the extension go, but
  // underscores and inner dots stay. A stem with nothing left becomes `image`. `photo.heic` keeps
  // its ending and gets `.png` from the media type. The limit of 80 applies to the stem: 100
  // letters give 80 plus `.png`.
  const Case cases[] = {
      {"Screenshot 2024-05-01 at 10.00.00.PNG", std::nullopt, "screenshot-2024-05-01-at-10.00.00.png"},
      {"C:\\Users\\me\\\u00dcn\u00efcode Bild.JPEG", std::nullopt, "\u00fcn\u00efcode-bild.jpeg"},
      {"photo.heic", "image/png", "photo.heic.png"},
      {"\U0001F642.png", std::nullopt, "image.png"},
      {"--a__b..png", std::nullopt, "a__b.png"},
      {"a/b/../x.jpeg", std::nullopt, "x.jpeg"},
      {std::string(100, 'a') + ".png", std::nullopt, std::string(80, 'a') + ".png"},
  };
  // One folder serves all cases, so the expected names must differ from each other. A name used
  // twice would get a number and fail.
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto placed = place_picture(dir.path(), c.name, c.type, "bytes");
    EXPECT_EQ(placed.src, "images/" + c.file);
    EXPECT_EQ(placed.path, dir / "images" / c.file);
    EXPECT_EQ(read_text(placed.path), "bytes");
    EXPECT_EQ(placed.size, 5u);
  }
  // The text file comes without a media type. The SVG comes with a fitting one and is refused all
  // the same, so the type does not let it in.
  for (const auto& [name, type] : {std::pair{"notes.txt", std::optional<std::string>()},
                                   std::pair{"diagram.svg", std::optional<std::string>("image/svg+xml")}}) {
    try {
      place_picture(dir.path(), name, type, "x");
      // Reached only if nothing was thrown. The catch below is there to compare the message.
      ADD_FAILURE() << name << " was stored";
    } catch (const Error& error) {
      EXPECT_EQ(error.message(), fmt::format("`{}` is no picture zenip puts into a page", name));
    }
  }
}

// A name that is taken, even by a link to somewhere else, is never written through:
// the picture takes the next number.
TEST(PlacePagePicture, NeverWritesOverATakenName) {
  TempDir dir;
  stdfs::create_directories(dir / "images");
  write_text(dir / "images" / "shot.png", "old");
  // The link's target does not exist, so a check that follows links would take `shot-2.png` for
  // free, and writing there would create `elsewhere.png`.
  stdfs::create_symlink(dir / "elsewhere.png", dir / "images" / "shot-2.png");
  // `shot.png` is taken by a file and `shot-2.png` by the link, so the first picture gets 3. The
  // next call finds that one taken as well and gets 4.
  EXPECT_EQ(place_picture(dir.path(), "shot.png", std::nullopt, "new").src, "images/shot-3.png");
  EXPECT_EQ(place_picture(dir.path(), "shot.png", std::nullopt, "newer").src, "images/shot-4.png");
  EXPECT_EQ(read_text(dir / "images" / "shot.png"), "old");
  EXPECT_FALSE(stdfs::exists(dir / "elsewhere.png"));
}

// Returns void because the ASSERT macros demand it. A failure ends this function only, and the
// calling test goes on with the failure recorded.
void run_git(const stdfs::path& folder, const std::string& args) {
  const std::string command = "git -C '" + folder.string() + "' " + args + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(PlacePagePicture, WarnsOfLargePicturesGitLfsDoesNotKeep) {
  TempDir dir;
  // Set before any picture is placed and in force until the test ends, so the value in the
  // caller's environment plays no part.
  zenip::testing::ScopedEnv home("ZENIP_HOME", (dir / "zenip").string());
  // 2 × 1024 × 1024 bytes, shown as `2.0 MB`. This size still warns, while one byte less, tried
  // with `big.substr(1)` below, does not.
  const std::string big(2'097'152, 'x');
  const stdfs::path plain = dir / "plain";
  const stdfs::path lfs = dir / "lfs";
  const stdfs::path outside = dir / "outside";
  // `plain` is a repository without attributes, `lfs` one whose attributes cover `*.png`, and
  // `outside` no repository. Only the first gives a reason to warn.
  for (const auto& folder : {plain, lfs, outside}) stdfs::create_directories(folder);
  run_git(plain, "init -q");
  run_git(lfs, "init -q");
  write_text(lfs / ".gitattributes", "*.png filter=lfs diff=lfs merge=lfs -text\n");

  const auto warned = place_picture(plain, "big.png", std::nullopt, big);
  ASSERT_TRUE(warned.warning);
  EXPECT_EQ(*warned.warning, "2.0 MB and not in Git LFS: no pattern in .gitattributes covers `images/big.png`");
  // The suggested line is made for the picture's extension, not for the single file.
  EXPECT_EQ(warned.pattern, "*.png filter=lfs diff=lfs merge=lfs -text");
  // The answer names the picture, then the warning with the line that would cover it.
  EXPECT_EQ(json::to_compact(record::to_value(saved_picture(warned))),
            R"({"src":"images/big.png","path":)" + json::to_compact(json::value((plain / "images" / "big.png").string())) +
                R"(,"size":2097152,"warning":{"message":"2.0 MB and not in Git LFS: no pattern in .gitattributes covers `images/big.png`","pattern":"*.png filter=lfs diff=lfs merge=lfs -text"}})");
  // Without a warning the member is left out altogether, not sent as null.
  EXPECT_EQ(json::to_compact(record::to_value(saved_picture(place_picture(outside, "small.png", std::nullopt, "x")))),
            R"({"src":"images/small.png","path":)" +
                json::to_compact(json::value((outside / "images" / "small.png").string())) + R"(,"size":1})");
  EXPECT_FALSE(place_picture(plain, "small.png", std::nullopt, big.substr(1)).warning);
  EXPECT_FALSE(place_picture(lfs, "big.png", std::nullopt, big).warning);
  EXPECT_FALSE(place_picture(outside, "big.png", std::nullopt, big).warning);
}

class PagePictures : public SavingFixture {};

TEST_F(PagePictures, ImageCopyTakesOnlyPicturesOfTheBook) {
  open_book({{"plan", "# Plan\n\n![Shot](images/shot.png)\n"}, {"notes", "# Notes\n"}});
  stdfs::create_directories(book() / "images");
  write_text(book() / "images" / "shot.png", "picture bytes");
  write_text(book() / "images" / "diagram.svg", "<svg/>");
  write_text(dir_ / "secret.png", "not of the book");
  // The link's own path lies inside the book and only its target lies outside, so comparing path
  // texts would not be enough to refuse it.
  stdfs::create_symlink(dir_ / "secret.png", book() / "images" / "link.png");

  // Source and target share the folder `images`, where `shot.png` is already taken by the source
  // itself. The copy therefore becomes `shot-2.png`, and the source stays as it was.
  const auto copied = result("page.image_copy", {{"page", "notes"}, {"from", document_}, {"path", "images/shot.png"}});
  EXPECT_EQ(str(copied.at("src")), "images/shot-2.png");
  EXPECT_EQ(copied.at("size").to_number<int>(), 13);
  EXPECT_EQ(read_text(book() / "images" / "shot-2.png"), "picture bytes");
  EXPECT_EQ(read_text(book() / "images" / "shot.png"), "picture bytes");
  EXPECT_FALSE(copied.as_object().contains("warning"));

  // This file is in the book, so it is the kind of picture that is refused. The message names the
  // file without its folder.
  EXPECT_EQ(error("page.image_copy", {{"page", "notes"}, {"from", document_}, {"path", "images/diagram.svg"}}),
            "`diagram.svg` is no picture zenip puts into a page");
  // A step up, an absolute path, a link, a step up hidden behind a folder, and a file that does
  // not exist. All get the same message, so the answer does not tell whether something exists
  // outside the book.
  const std::vector<std::string> outside = {"../secret.png", (dir_ / "secret.png").string(), "images/link.png",
                                           "images/../../secret.png", "images/missing.png"};
  for (const auto& path : outside) {
    SCOPED_TRACE(path);
    EXPECT_EQ(error("page.image_copy", {{"page", "notes"}, {"from", document_}, {"path", path}}),
              document_ + " shows no picture `" + path + "`");
  }
  EXPECT_EQ(error("page.image_copy", {{"page", "nope"}, {"from", document_}, {"path", "images/shot.png"}}),
            document_ + " has no page `nope`");
  EXPECT_EQ(error("page.image_copy", {{"page", "notes"}, {"from", "d9"}, {"path", "images/shot.png"}}),
            "unknown document `d9`");
}

TEST_F(PagePictures, UploadRouteStoresThePastedPicture) {
  open_book({{"plan", "# Plan\n"}});
  // `query` goes into the address as it is, so callers have to encode it themselves, as with `%20`
  // for a blank.
  const auto upload = [&](const std::string& query, http::testing::Headers headers, const std::string& body) {
    return http::testing::send_request(server_.port(), "POST", "/api/images/" + document_ + "?" + query, headers, body);
  };
  const auto first = upload("page=plan&name=Shot%201.png", {{"content-type", "image/png"}}, "png bytes");
  EXPECT_EQ(first.status, 200u) << first.body;
  EXPECT_EQ(first.body, json::to_compact(json::object{
                            {"result", json::object{{"src", "images/shot-1.png"},
                                                    {"path", (book() / "images" / "shot-1.png").string()},
                                                    {"size", 9}}}}));
  // The same name again: the free number goes after the cleaned stem, so `shot-1` becomes
  // `shot-1-2` and not `shot-2`.
  const auto second = upload("page=plan&name=Shot%201.png", {{"content-type", "image/png"}}, "png bytes");
  EXPECT_NE(second.body.find("images/shot-1-2.png"), std::string::npos) << second.body;

  // The media type comes from the request's header. `heic` is not accepted as an ending, so `.jpg`
  // for `image/jpeg` is added to it.
  const auto typed = upload("page=plan&name=photo.heic", {{"content-type", "image/jpeg"}}, "x");
  EXPECT_NE(typed.body.find("images/photo.heic.jpg"), std::string::npos) << typed.body;
  const auto refused = upload("page=plan&name=notes.txt", {}, "x");
  EXPECT_EQ(refused.status, 400u);
  EXPECT_EQ(refused.body, R"({"error":{"code":"image","message":"`notes.txt` is no picture zenip puts into a page"}})");
  const auto no_page = upload("page=nope&name=a.png", {}, "x");
  EXPECT_EQ(no_page.body, R"({"error":{"code":"image","message":")" + document_ + R"( has no page `nope`"}})");
  // A query without `page` is refused, and so is one that names `name` twice; neither value is
  // picked over the other.
  EXPECT_EQ(upload("name=a.png", {}, "x").status, 400u);
  EXPECT_EQ(upload("page=plan&name=a.png&name=b.png", {}, "x").status, 400u);
}

// The upload's query comes from the page: random queries are read without failing,
// and a query that names `page` and `name` once each is never refused.
TEST(ImageUploadQuery, RandomQueriesReadWithoutFailing) {
  // The fixed seed gives the same sequence of queries in each run. How many are tried depends on
  // the machine, as the loop ends by time.
  std::mt19937 random(55);
  // The letters of both field names, the separators, and pieces of escapes, so that broken ones
  // such as `%&` come up too. There is no 6 or 7 in it, so no letter of `page` or `name` can be
  // written as an escape. That is why the loop may look for the plain words in a query that was
  // read.
  const std::string alphabet = "pagenm=&%2F+x0";
  // Zero is included, so the empty query is tried as well.
  std::uniform_int_distribution<std::size_t> length(0, 40);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (std::chrono::steady_clock::now() < until) {
    std::string query(length(random), ' ');
    for (char& c : query) c = alphabet[pick(random)];
    const auto read = http::read_query<http::ImageUploadQuery>(query);
    if (std::holds_alternative<http::ImageUploadQuery>(read)) {
      EXPECT_NE(query.find("page"), std::string::npos) << query;
      EXPECT_NE(query.find("name"), std::string::npos) << query;
    }
  }
  // `%2F` is read as a slash and `+` as a blank, and the unknown field `other` is ignored.
  const auto read = http::read_query<http::ImageUploadQuery>("page=a%2Fb&name=Shot+1.png&other=x");
  ASSERT_TRUE(std::holds_alternative<http::ImageUploadQuery>(read));
  EXPECT_EQ(std::get<http::ImageUploadQuery>(read).page, "a/b");
  EXPECT_EQ(std::get<http::ImageUploadQuery>(read).name, "Shot 1.png");
  // Returns `(read)` when a query is accepted, so a wrong acceptance shows up as a plain mismatch
  // and not as an exception from `std::get`.
  const auto refusal = [](std::string_view query) {
    auto read = http::read_query<http::ImageUploadQuery>(query);
    return std::holds_alternative<http::HttpResponse>(read) ? std::get<http::HttpResponse>(read).body : "(read)";
  };
  EXPECT_EQ(refusal("page=a"), "Failed to deserialize query string: missing field `name`");
  EXPECT_EQ(refusal("page=a&page=b&name=c"), "Failed to deserialize query string: duplicate field `page`");
}

// The pictures folder is where it really is: a link planted at `images` that leads out
// of the book is refused, and nothing lands outside.
TEST_F(PagePictures, UploadThroughAPlantedLinkIsRefused) {
  // `sub/page` keeps its pictures in `sub/images`, so the link planted there affects this page and
  // not `plan`.
  open_book({{"plan", "# Plan\n"}, {"sub/page", "# Page\n"}});
  stdfs::create_directories(dir_ / "outside");
  stdfs::create_symlink(dir_ / "outside", book() / "sub" / "images");
  const auto planted = http::testing::send_request(server_.port(), "POST",
                                                   "/api/images/" + document_ + "?page=sub%2Fpage&name=planted.png",
                                                   {{"content-type", "image/png"}}, "png bytes");
  EXPECT_EQ(planted.status, 400u) << planted.body;
  // The message gives the path of the link inside the book, not the place it leads to.
  EXPECT_EQ(planted.body, R"({"error":{"code":"image","message":")" + (book() / "sub" / "images").string() +
                              R"( lies outside the book"}})");
  // The status alone would not show a file written before the refusal, so the folder itself is
  // checked.
  EXPECT_TRUE(stdfs::is_empty(dir_ / "outside"));

  // A link that stays inside the book is followed: the picture lands where it leads.
  stdfs::create_directories(book() / "pictures");
  // Now `images` at the top of the book is the link, and `plan` is the page that uses it.
  stdfs::create_symlink(book() / "pictures", book() / "images");
  const auto inside = http::testing::send_request(server_.port(), "POST",
                                                  "/api/images/" + document_ + "?page=plan&name=inside.png",
                                                  {{"content-type", "image/png"}}, "png bytes");
  EXPECT_EQ(inside.status, 200u) << inside.body;
  EXPECT_EQ(read_text(book() / "pictures" / "inside.png"), "png bytes");
}

}  // namespace
}  // namespace zenip::server::document_saves::testing
