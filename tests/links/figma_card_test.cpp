// Figma cards through the stand-in curl (its configuration, with the token, on
// standard input), their pictures from the test's page server.
#include <gtest/gtest.h>

#include "core/error.hpp"
#include "core/json.hpp"
#include "links/link_fakes.hpp"
#include "links/link_images.hpp"
#include "links/page_server.hpp"
#include "links/unfurl.hpp"

namespace zenip::links {
namespace {

TEST(FigmaCards, ALayerAndAFileBecomeCardsWithTheirPictureKeptPerVersion) {
  testing::LinkFakes fakes;
  // Every path gets the same picture, so the number of paths asked is the number of picture
  // downloads.
  testing::PageServer server{[](const std::string&) {
    return testing::http_answer(200, "Content-Type: image/png\r\n", "PNG");
  }};
  // Any host name leads to loopback, and only this server's port is allowed. Both lambdas are
  // called during the lookups, so server and network must live as long as context, which keeps a
  // pointer to network.
  FetchNetwork network{
      [](const std::string&) { return std::vector{*read_ip_address("127.0.0.1")}; },
      [&](const IpAddress&, std::uint16_t port) { return port == server.port(); },
  };
  std::string image = "http://page.example.test:" + std::to_string(server.port()) + "/layer.png";
  zenip::testing::ScopedEnv picture("ZENIP_FAKE_FIGMA_IMAGE", image);
  zenip::testing::ScopedEnv token("FIGMA_TOKEN", "figd_secret");
  UnfurlContext context{&network, {}, {}};
  // The cache name is made from the file key, the layer and the time of the last change. A changed
  // layer therefore gets a new name and a new download instead of the old picture.
  std::string stem = link_image_name("figma:AbC123:1:2:2024-05-01T10:00:00Z");
  auto layer = unfurl_links(FigmaLink{"AbC123", "1:2"}, context);
  ASSERT_TRUE(layer) << layer.error();
  EXPECT_EQ(json::to_compact(record::to_value(*layer)),
            R"({"title":"Login","card":{"place":"Design","facts":[{"kind":"size","text":"1440 × 901"},)"
            R"({"kind":"time","text":"2024-05-01T10:00:00Z"}],"image":"/api/link-image/)" + stem + R"(.png"}})");
  ASSERT_TRUE(unfurl_links(FigmaLink{"AbC123", "1:2"}, context));
  auto file = unfurl_links(FigmaLink{"AbC123", std::nullopt}, context);
  ASSERT_TRUE(file) << file.error();
  EXPECT_EQ(file->title, "Design");
  EXPECT_EQ(file->card->place, "Design");
  // A link without a layer uses the file's version, "v1", in the name instead of a layer and a
  // time.
  EXPECT_EQ(file->card->image, "/api/link-image/" + link_image_name("figma:AbC123:v1") + ".png");
  auto log = zenip::testing::read_text(fakes.dir / "calls.log");
  std::size_t image_asks = 0;
  for (auto at = log.find("/v1/images/"); at != std::string::npos; at = log.find("/v1/images/", at + 1)) ++image_asks;
  EXPECT_EQ(image_asks, 1u);  // the second lookup found the kept picture
  // Three lookups make two downloads, one for the layer and one for the file. The file's picture
  // also needed no request to /v1/images/, since that count is 1.
  EXPECT_EQ(server.paths().size(), 2u);
  for (const auto& call : fakes.calls()) {
    if (call.starts_with("curl\t")) {
      EXPECT_EQ(call.find("figd_secret"), std::string::npos) << call;
    }
  }
}

TEST(FigmaCards, WithoutATokenFigmaLinksAreNotLookedUp) {
  testing::LinkFakes fakes;
  // Either variable may be set on the machine running the test, so both are cleared first.
  zenip::testing::ScopedEnv token("FIGMA_TOKEN", nullptr);
  zenip::testing::ScopedEnv key("FIGMA_API_KEY", nullptr);
  EXPECT_FALSE(kind_switched_on(FigmaLink{"AbC123", std::nullopt}));
  zenip::testing::ScopedEnv set("FIGMA_TOKEN", "figd_secret");
  // The answer changes within one process, so the variable must be read at the call and not
  // remembered from the first.
  EXPECT_TRUE(kind_switched_on(FigmaLink{"AbC123", std::nullopt}));
}

}  // namespace
}  // namespace zenip::links
