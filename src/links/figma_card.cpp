// The card of a Figma file or layer through Figma's REST API (figma/rest.hpp), with
// its picture kept in the link-image cache under a name that changes with the file's
// version, so an unchanged file is never asked for its picture twice.
#include <cmath>

#include "core/error.hpp"
#include "figma/rest.hpp"
#include "links/card_summaries.hpp"
#include "links/card_text.hpp"
#include "links/cards.hpp"
#include "links/link_images.hpp"

namespace zenip::links {
namespace {

// Needs both sides as numbers and rounds each to a whole one: 120.4 by 79.5 gives "120 × 80". A
// document that is null gives none through json_at.
std::optional<std::string> layer_size(const json::value& node) {
  const auto& box = json_at(node, {"absoluteBoundingBox"});
  const auto& width = json_at(box, {"width"});
  const auto& height = json_at(box, {"height"});
  if (!width.is_number() || !height.is_number()) return std::nullopt;
  auto whole = [](const json::value& v) { return std::to_string(std::llround(v.to_number<double>())); };
  return whole(width) + " \u00d7 " + whole(height);
}

// A picture that could not be fetched or stored drops its reason here, so the card appears without
// it.
std::optional<std::string> picture_path(const std::expected<std::string, std::string>& stored) {
  if (!stored) return std::nullopt;
  return "/api/link-image/" + *stored;
}

}  // namespace

// A link with a layer asks for that node and has Figma draw it; a link to a file alone uses the
// file's thumbnail. An Error thrown on the way becomes the error text of the lookup, while a
// failed picture does not.
Lookup unfurl_figma(const FigmaLink& link, const UnfurlContext& context) {
  try {
    auto client = figma::make_figma_client();
    std::string base(figma::figma_api_base);
    std::string files = base + "/files/" + link.file_key;
    model::UnfurlResult result;
    model::LinkCard card;
    std::optional<std::string> title;
    if (link.node_id) {
      const std::string& node = *link.node_id;
      auto answer = figma::figma_get_json(client, files + "/nodes?ids=" + node + "&depth=3");
      // The answer keys its nodes by the id in colon form, such as "1:2", so the same string
      // serves in the request and in this search.
      const auto* nodes = json_at(answer, {"nodes"}).if_object();
      const json::value* found = nodes ? nodes->if_contains(node) : nullptr;
      static const json::value none;
      // An unknown node leaves a null document: title and size are then missing, but the card is
      // still built.
      const json::value& document = found ? json_at(*found, {"document"}) : none;
      title = figma_node_title(document);
      add_fact(card, "size", layer_size(document));
      auto version = json_text_at(answer, {"lastModified"});
      add_fact(card, "time", version);
      // The name holds file, node and modification time, so an edit to the file leads to a new
      // stem and thereby a new picture.
      std::string stem = link_image_name("figma:" + link.file_key + ":" + node + ":" + version.value_or(""));
      // Looking in the cache first saves the request that makes Figma render the layer, not just
      // the download.
      if (auto kept = find_link_image(stem)) {
        card.image = "/api/link-image/" + *kept;
      } else {
        auto images = figma::figma_get_json(client, base + "/images/" + link.file_key + "?ids=" + node + "&format=png&scale=1");
        const auto* map = json_at(images, {"images"}).if_object();
        const json::value* address = map ? map->if_contains(node) : nullptr;
        if (auto text = address ? json_text(*address) : std::nullopt) {
          card.image = picture_path(cache_link_image(*text, stem, *context.network));
        }
      }
      auto name = json_text_at(answer, {"name"});
      // The layer's title comes first and the file's name stands in for it; the place is the
      // file's name either way.
      result.title = title ? title : name;
      card.place = name;
    } else {
      auto answer = figma::figma_get_json(client, files + "?depth=1");
      auto version = json_text_at(answer, {"lastModified"});
      add_fact(card, "time", version);
      // The thumbnail's address came with the file, so no second API request is needed. The stem
      // has no node part, which keeps it apart from the pictures of layers.
      if (auto thumbnail = json_text_at(answer, {"thumbnailUrl"})) {
        std::string stem = link_image_name("figma:" + link.file_key + ":" + version.value_or(""));
        auto kept = find_link_image(stem);
        card.image = kept ? std::optional("/api/link-image/" + *kept)
                          : picture_path(cache_link_image(*thumbnail, stem, *context.network));
      }
      auto name = json_text_at(answer, {"name"});
      result.title = name;
      card.place = name;
    }
    result.card = std::move(card);
    return result;
  } catch (const Error& error) {
    return std::unexpected(error.message());
  }
}

}  // namespace zenip::links
