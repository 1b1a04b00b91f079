// The card of an ordinary web page: title, site, description, picture and icon from
// its head, or the file's name for anything that is no HTML page.
#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include "core/text.hpp"
#include "links/card_text.hpp"
#include "links/cards.hpp"
#include "links/link_images.hpp"
#include "links/page_fetch.hpp"
#include "links/page_preview.hpp"

namespace zenip::links {
namespace {

// Gives nothing when the address does not parse or has no host; the card then has a place only if
// the page names its site.
std::optional<std::string> place_of(std::string_view address) {
  auto parsed = boost::urls::parse_uri(address);
  if (!parsed || !parsed->has_authority() || parsed->encoded_host().empty()) return std::nullopt;
  return std::string(strip_www(std::string_view(parsed->encoded_host())));
}

std::optional<std::string> resolve_against(const boost::urls::url_view& base, std::string_view reference) {
  auto parsed = boost::urls::parse_uri_reference(reference);
  if (!parsed) return std::nullopt;
  boost::urls::url resolved;
  if (!boost::urls::resolve(base, *parsed, resolved)) return std::nullopt;
  return std::string(resolved.buffer());
}

// A picture that cannot be stored leaves its field empty instead of failing the whole card.
std::optional<std::string> cached_picture(const std::optional<std::string>& address, const UnfurlContext& context) {
  if (!address) return std::nullopt;
  auto stored = cache_link_image(*address, link_image_name(*address), *context.network);
  if (!stored) return std::nullopt;
  return "/api/link-image/" + *stored;
}

std::string last_piece(std::string_view address) {
  std::string_view last;
  std::size_t start = 0;
  while (start <= address.size()) {
    std::size_t end = address.find('/', start);
    if (end == std::string_view::npos) end = address.size();
    if (end > start) last = address.substr(start, end - start);
    start = end + 1;
  }
  return std::string(last);
}

}  // namespace

Lookup unfurl_page(const Page& page, const UnfurlContext& context) {
  auto fetched = fetch_link_preview(page.url, page_limit, *context.network);
  if (!fetched) return std::unexpected(fetched.error());
  model::UnfurlResult result;
  model::LinkCard card;
  auto place = place_of(fetched->address);
  const std::string& type = fetched->content_type;
  // Matched as a prefix because parameters such as "; charset=utf-8" may follow; the fetch has
  // already lowered the case. A missing type is empty and so takes this branch too.
  if (!type.starts_with("text/html") && !type.starts_with("application/xhtml")) {
    std::string title = last_piece(fetched->address);
    if (!title.empty()) result.title = title;
    card.place = place;
    result.card = std::move(card);
    return result;
  }
  // The body may have been cut at page_limit in the middle of a character, so it need not be valid
  // UTF-8.
  auto preview = read_page_preview(text::from_utf8_lossy(fetched->body));
  // References count from the address after redirects, not from page.url, which may be on another
  // host.
  auto base = boost::urls::parse_uri(fetched->address);
  if (!base) return std::unexpected(fetched->address + ": " + base.error().message());
  std::optional<std::string> picture;
  if (auto meta = page_meta(preview, {"og:image", "og:image:url", "twitter:image"})) picture = resolve_against(*base, *meta);
  card.image = cached_picture(picture, context);
  std::optional<std::string> icon;
  if (preview.icon) icon = resolve_against(*base, *preview.icon);
  // Used when the page names no icon or its reference does not resolve, not when the named icon
  // fails to download.
  if (!icon) icon = resolve_against(*base, "/favicon.ico");
  card.icon = cached_picture(icon, context);
  auto title = page_meta(preview, {"og:title", "twitter:title"});
  if (!title && preview.title) title = std::string(text::trim(*preview.title));
  if (title && !title->empty()) result.title = title;
  auto site = page_meta(preview, {"og:site_name"});
  card.place = site ? site : place;
  if (auto description = page_meta(preview, {"og:description", "twitter:description", "description"})) {
    card.body = shorten_description(*description, 300);
  }
  result.card = std::move(card);
  return result;
}

}  // namespace zenip::links
