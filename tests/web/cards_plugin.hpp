#pragma once
// The browser tests' "cards" plugin, at tools/cards of a book the book's zenip.toml
// names: its server half is the stand-in of tests/fakes/plugin, its browser half draws
// one card an item, each card a part named by the item's key.
#include <filesystem>
#include <fstream>
#include <string>

namespace zenip::web::testing {

struct CardsPlugin {
  std::string card_text = "item.label";  // the JavaScript expression a card shows
  std::string manifest_extra;            // lines after `module` in zenip-plugin.toml
  std::string style;                     // browser.css, named in the manifest when given
};

inline void write_cards_plugin(const std::filesystem::path& book, const CardsPlugin& cards = {}) {
  const auto plugin = book / "tools" / "cards";
  std::filesystem::create_directories(plugin);
  std::ofstream(book / "zenip.toml") << "plugins = [\"tools/cards\"]\n";
  std::ofstream(plugin / "zenip-plugin.toml")
      << "id = \"cards\"\nfences = [\"cards\"]\n[server]\ncommand = [\"/usr/bin/python3\", \""
      << (std::filesystem::path(ZENIP_FAKES_DIR) / "plugin" / "stand-in.py").string()
      << "\"]\n[browser]\nmodule = \"browser.js\"\n"
      << (cards.style.empty() ? "" : "style = \"browser.css\"\n") << cards.manifest_extra;
  std::ofstream(plugin / "browser.js")
      << "export function mount(host, block) {\n"
         "  const list = document.createElement('div');\n"
         "  list.className = 'cards-mounted';\n"
         "  for (const item of block.data.items) {\n"
         "    const card = document.createElement('div');\n"
         "    card.className = 'cards-card';\n"
         "    card.setAttribute('data-zenip-part', item.key);\n"
         "    card.textContent = " << cards.card_text << ";\n"
         "    list.append(card);\n"
         "  }\n"
         "  host.replaceChildren(list);\n"
         "  return { update() {} };\n"
         "}\n";
  if (!cards.style.empty()) std::ofstream(plugin / "browser.css") << cards.style;
}

}  // namespace zenip::web::testing
