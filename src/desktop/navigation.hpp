#pragma once
// Where a page's navigation may go. Web addresses (and blob, data, about and the
// app's own scheme) stay in the web view; anything else is handed to the desktop's
// opener. Requests for new windows never make one: a page of the server (by either of
// its names, or its second address) loads in the same view, on the one local address
// the app uses; anything else goes to the opener.
#include <optional>
#include <string>
#include <string_view>

#include "desktop/address.hpp"
#include "desktop/windows_state.hpp"

namespace zenip::desktop {

// True: the web view navigates; false: it does not (the caller hands the address to
// `open_externally` first).
bool keep_navigation(std::string_view url);
// The update window keeps only http, https, data and about.
bool update_window_keeps(std::string_view url);

// `target` moved onto the server's local address when it belongs to the server; none
// when it does not or the link is not Ready.
std::optional<Url> server_address_for(const Url& target, const LinkSnapshot& link);

// Whether the desktop's opener may be given `url`: never file: addresses (a planted
// .desktop file would run a program) nor addresses that are no URL.
bool opener_allowed(std::string_view url);
// Starts `xdg-open url` detached and does not wait; failures are ignored. Refused
// addresses (opener_allowed) are dropped.
void open_externally(std::string_view url);

}  // namespace zenip::desktop
