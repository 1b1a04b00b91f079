// What the server cannot save, said above the page, in a real browser against a real
// `zenip server run` whose journal is found damaged when it starts again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(StorageWarningInTheBrowser, ADamagedJournalKeptAsideIsSaidAboveThePage) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  auto book_folder = server.fixture_book();
  const std::string book = server.open(book_folder, "fixture");

  auto seen = run_browser_script("storage_warning.mjs", {server.url, book, ZENIP_BINARY, server.home().string()});
  expect_steps(seen, {
      {"saving", "true"},
      {"kept_aside", R"j({"kept_as":true,"at_byte":true})j"},
      {"fits_1400", "true"},
      {"fits_900", "true"},
      {"fits_390", "true"},
  });
}

}  // namespace
}  // namespace zenip::web::testing
