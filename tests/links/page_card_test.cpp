// Cards of ordinary web pages, fetched from the test's own server through made-up
// names, with their pictures kept in the link-image cache of a fresh home.
#include <gtest/gtest.h>

#include "core/error.hpp"
#include "core/json.hpp"
#include "links/link_fakes.hpp"
#include "links/link_images.hpp"
#include "links/page_server.hpp"
#include "links/unfurl.hpp"

namespace zenip::links {
namespace {

using testing::http_answer;

std::string page_answer(const std::string& path) {
  // The blank og:title must not win over the title element, and the relative og:image has to be
  // resolved against the page's address. The description is 299 + 1 + 200 = 500 characters long,
  // with its only space exactly at position 300, where the text is cut.
  if (path == "/article") {
    return http_answer(200, "Content-Type: text/html; charset=utf-8\r\n",
                       "<head><title>Plain title</title><meta property='og:title' content='  '>"
                       "<meta property='og:image' content='/img/card.png'>"
                       "<meta name='description' content='" + std::string(299, 'd') + " " + std::string(200, 'e') +
                           "'></head>");
  }
  if (path == "/img/card.png") return http_answer(200, "Content-Type: image/png\r\n", "PNG");
  // The article names no icon, so this usual path is tried; its 404 must not fail the whole card.
  if (path == "/favicon.ico") return http_answer(404, "", "");
  if (path == "/docs/report.pdf") return http_answer(200, "Content-Type: application/pdf\r\n", "%PDF");
  if (path == "/avif") return http_answer(200, "Content-Type: image/avif\r\n", "AVIF");
  return http_answer(404, "", "");
}

// The fixture's members depend on each other: context points to network, and network's policy
// reads the port of server through this. fakes comes first, so the fresh home is in place before
// anything else is built and is taken down last.
class PageCards : public ::testing::Test {
 protected:
  testing::LinkFakes fakes;
  testing::PageServer server{page_answer};
  FetchNetwork network{
      [](const std::string& host) -> std::vector<IpAddress> {
        if (host.ends_with("page.example.test")) return {*read_ip_address("127.0.0.1")};
        throw Error(host + " is unknown here");
      },
      [this](const IpAddress& address, std::uint16_t port) {
        return address == *read_ip_address("127.0.0.1") && port == server.port();
      },
  };
  UnfurlContext context{&network, {}, {}};
  std::string at(std::string_view host, std::string_view path) {
    return "http://" + std::string(host) + ":" + std::to_string(server.port()) + std::string(path);
  }
};

TEST_F(PageCards, AnHtmlPageGivesTitleSiteDescriptionAndPicture) {
  auto got = unfurl_links(Page{at("www.page.example.test", "/article")}, context);
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(got->title, "Plain title");
  ASSERT_TRUE(got->card);
  EXPECT_EQ(got->card->place, "page.example.test");
  EXPECT_EQ(got->card->body, std::string(299, 'd') + "\u2026");
  std::string stem = link_image_name(at("www.page.example.test", "/img/card.png"));
  EXPECT_EQ(got->card->image, "/api/link-image/" + stem + ".png");
  EXPECT_FALSE(got->card->icon);  // the favicon answered 404: left out
  EXPECT_EQ(find_link_image(stem), stem + ".png");
  // Kept: a second lookup does not fetch the picture again.
  ASSERT_TRUE(unfurl_links(Page{at("www.page.example.test", "/article")}, context));
  auto paths = server.paths();
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "/img/card.png"), 1);
}

TEST_F(PageCards, AnyOtherDocumentIsNamedByItsFile) {
  auto got = unfurl_links(Page{at("page.example.test", "/docs/report.pdf")}, context);
  ASSERT_TRUE(got) << got.error();
  // Comparing the whole JSON also shows that no image, icon, body or facts were added. The title
  // is the last segment of the path.
  EXPECT_EQ(json::to_compact(record::to_value(*got)),
            R"({"title":"report.pdf","card":{"place":"page.example.test"}})");
}

TEST_F(PageCards, OnlyPicturesAreKept) {
  // image/avif starts with "image/" and is still refused, so that prefix alone does not make a
  // picture worth keeping. After the refusal nothing may be found under the name passed in.
  auto got = cache_link_image(at("page.example.test", "/avif"), "00000000000000aa", network);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), at("page.example.test", "/avif") + " is no picture but image/avif");
  EXPECT_FALSE(find_link_image("00000000000000aa"));
}

}  // namespace
}  // namespace zenip::links
