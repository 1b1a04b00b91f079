// Navigation kept in the web view or handed to the desktop's opener, and addresses of
// the server moved onto its one local address.
#include <gtest/gtest.h>

#include "desktop/navigation.hpp"

namespace zenip::desktop {
namespace {

TEST(Navigation, KeepsWebAddressesAndHandsOutTheRest) {
  struct Case {
    std::string url;
    bool kept;
    bool update_window;
  };
  // The update window keeps less than the main view: `blob:` addresses and the built-in page are
  // kept by the view but not by it. The last three rows are kept by neither.
  const Case cases[] = {
      {"http://127.0.0.1:4488/d/1", true, true},
      {"https://example.com/", true, true},
      {"blob:http://127.0.0.1:4488/5a1", true, false},
      {"data:text/plain,hi", true, true},
      {"about:blank", true, true},
      {std::string(builtin_page_url), true, false},
      {"mailto:a@example.com", false, false},
      {"vscode://file/x", false, false},
      {"file:///etc/passwd", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(keep_navigation(c.url), c.kept) << c.url;
    EXPECT_EQ(update_window_keeps(c.url), c.update_window) << c.url;
  }
  // The opener has a filter of its own, so an address the view does not keep is not automatically
  // handed out: `mailto:` passes, while `file:` and text that is no URL do not.
  EXPECT_TRUE(opener_allowed("mailto:a@example.com"));
  EXPECT_FALSE(opener_allowed("file:///home/u/evil.desktop"));
  EXPECT_FALSE(opener_allowed("not a url"));
}

TEST(Navigation, MapsTheServersAddressesOntoItsLocalUrl) {
  // The local address carries a query and a fragment on purpose: `?old=1#top` must show up in none
  // of the mapped results. The second address is another one of the same server, which is why
  // zenip.test:8080 maps as well.
  LinkSnapshot ready{ServerReady{*parse_absolute("http://127.0.0.1:4488/?old=1#top")},
                     *parse_absolute("http://zenip.test:8080/")};
  struct Case {
    std::string target;
    std::optional<std::string> mapped;
  };
  // Scheme, host and port are replaced and the rest comes from the target, so `/d/1?q=2#c`
  // survives whole. Port 4489 is not the server's and gives nothing.
  const Case cases[] = {
      {"http://localhost:4488/d/1", "http://127.0.0.1:4488/d/1"},
      {"http://localhost:4489/d/1", std::nullopt},
      {"https://localhost:4488/d/1?q=2#c", "http://127.0.0.1:4488/d/1?q=2#c"},  // scheme not compared for localhost
      {"http://127.0.0.1:4488/x", "http://127.0.0.1:4488/x"},
      {"http://zenip.test:8080/d/2#c1", "http://127.0.0.1:4488/d/2#c1"},
      {"https://example.com/d/1", std::nullopt},
  };
  for (const auto& c : cases) {
    auto mapped = server_address_for(*parse_absolute(c.target), ready);
    // Presence is compared first and ends the test on a mismatch, so `c.mapped` holds a value when
    // it is dereferenced below.
    ASSERT_EQ(mapped.has_value(), c.mapped.has_value()) << c.target;
    if (mapped) {
      EXPECT_EQ(mapped->buffer(), *c.mapped);
    }
  }
  // Without a ready server there is no address to map onto, so even a target that mapped above
  // gives nothing.
  LinkSnapshot starting{ServerStarting{}, std::nullopt};
  EXPECT_FALSE(server_address_for(*parse_absolute("http://127.0.0.1:4488/d/1"), starting));
  LinkSnapshot failed{ServerFailed{"no"}, std::nullopt};
  EXPECT_FALSE(server_address_for(*parse_absolute("http://127.0.0.1:4488/d/1"), failed));
}

TEST(Windows, NumbersWindowsAndRemembersFocusAndTheLastDocument) {
  Windows windows;
  EXPECT_EQ(windows.next_window().first, "window-1");
  EXPECT_EQ(windows.next_window().first, "window-2");
  windows.focused("window-2");
  // Focus on `update` is not recorded, so window-2 stays the remembered window.
  windows.focused("update");
  EXPECT_EQ(windows.focused_label(), "window-2");
  EXPECT_EQ(pick_current_window(windows.focused_label(), {"window-1", "window-2"}), "window-2");
  // The remembered label wins only while it is in the list. Here window-2 is gone, so window-1 is
  // taken and `update` passed over; on its own, `update` gives nothing.
  EXPECT_EQ(pick_current_window(windows.focused_label(), {"update", "window-1"}), "window-1");
  EXPECT_EQ(pick_current_window(windows.focused_label(), {"update"}), std::nullopt);
  windows.close_requested("http://127.0.0.1:4488/d/7/page");
  windows.close_requested("http://127.0.0.1:4488/settings");
  windows.close_requested(builtin_page_url);
  // Of the three closings only the first is at a document's address. The settings page and the
  // built-in page must leave it remembered.
  EXPECT_EQ(windows.closed_document()->buffer(), "http://127.0.0.1:4488/d/7/page");
  EXPECT_FALSE(windows.known_server_url());
  windows.set_ready(*parse_absolute("http://127.0.0.1:4488/"), std::nullopt);
  EXPECT_EQ(windows.known_server_url()->buffer(), "http://127.0.0.1:4488/");
  // A failure drops the address that set_ready recorded, so callers cannot go on using a server
  // that is gone.
  windows.set_failed("gone");
  EXPECT_FALSE(windows.known_server_url());
}

}  // namespace
}  // namespace zenip::desktop
