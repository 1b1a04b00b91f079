/*
 * Splits an embed body into `key: value` lines and reads it in two ways, once leniently into a
 * reference and once strictly into findings. The lenient reader passes over lines it does not
 * know, so a misspelt key shows up only among the findings. The strict one checks keys and modes
 * itself, then calls the lenient one to judge `src`, so both agree on the page and anchor the body
 * names.
 */
#include "render/embed_reference.hpp"

#include <fmt/format.h>

#include "core/text.hpp"

namespace zenip::render {

namespace {

// The body's lines, split at LF with a CR before it (or at the end) dropped.
std::vector<std::string_view> embed_body_lines(std::string_view body) {
  return text::split_lines_without_cr(body);
}

// Trimmed, every leading and trailing quote of either kind removed, trimmed again.
std::string_view clean_embed_value(std::string_view value) {
  value = text::trim(value);
  while (!value.empty() && (value.front() == '"' || value.front() == '\'')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == '"' || value.back() == '\'')) value.remove_suffix(1);
  return text::trim(value);
}

}  // namespace

std::optional<EmbedReference> read_embed_reference(std::string_view body) {
  EmbedReference reference;
  for (std::string_view line : embed_body_lines(body)) {
    // Only the first colon splits, so `title: Part 2: Setup` keeps the value `Part 2: Setup`.
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view key = text::trim(line.substr(0, colon));
    std::string_view value = clean_embed_value(line.substr(colon + 1));
    if (key == "src") {
      std::size_t hash = value.find('#');
      reference.page = std::string(text::trim(value.substr(0, hash)));
      // A later `src` replaces the earlier one whole: after `a.md#x`, a line `src: b.md` must not
      // keep the anchor `x`.
      reference.anchor.reset();
      if (hash != std::string_view::npos) {
        std::string_view anchor = text::trim(value.substr(hash + 1));
        if (!anchor.empty()) reference.anchor = std::string(anchor);
      }
    } else if (key == "mode") {
      reference.read = value == "read";
    } else if (key == "title") {
      reference.title = value.empty() ? std::nullopt : std::optional<std::string>(value);
    }
  }
  // Tested after the loop, since a later `src` that is empty or just `#id` blanks a page read
  // before it.
  if (reference.page.empty()) return std::nullopt;
  return reference;
}

std::vector<EmbedFinding> parse_block_reference(std::string_view body) {
  std::vector<EmbedFinding> findings;
  const auto lines = embed_body_lines(body);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Taken from the index before blank and `#` lines are skipped, so the number matches the body
    // as written.
    const auto number = static_cast<std::uint32_t>(i + 1);
    std::string_view line = text::trim(lines[i]);
    if (line.empty() || line.starts_with('#')) continue;
    std::size_t colon = line.find(':');
    // A line without a colon gets the empty key and so is reported as unknown.
    std::string_view key = colon == std::string_view::npos ? std::string_view() : text::trim(line.substr(0, colon));
    if (key != "src" && key != "mode" && key != "title") {
      findings.push_back(
          {fmt::format("`{}` is no key of an embed block, it takes `src`, `mode` and `title`", line), number});
      continue;
    }
    if (key == "mode") {
      std::string_view mode = clean_embed_value(line.substr(colon + 1));
      if (mode != "read" && mode != "write") {
        findings.push_back({fmt::format("mode is `read` or `write`, not `{}`", mode), number});
      }
    }
  }
  // `src` is judged on the final reference rather than line by line, so its finding carries no
  // line number.
  auto reference = read_embed_reference(body);
  if (!reference) {
    findings.push_back({"name the block to show, `src: page.md#id`", std::nullopt});
  } else if (!reference->anchor) {
    findings.push_back({fmt::format("name a block or a heading after `#`, `src: {}#id`", reference->page), std::nullopt});
  }
  return findings;
}

}  // namespace zenip::render
