#pragma once
// The reference of the rendering benchmarks: cmark-gfm's own parser and HTML writer on
// one page, with the extensions the renderer uses. Header only: each benchmark is one
// program built from one source file.
#include <benchmark/benchmark.h>
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <cstdlib>
#include <string_view>
#include <vector>

namespace zenip::bench {

// The table, strikethrough and task-list extensions, registered once.
inline std::vector<cmark_syntax_extension*> cmark_extensions() {
  cmark_gfm_core_extensions_ensure_registered();
  std::vector<cmark_syntax_extension*> extensions;
  for (const char* name : {"table", "strikethrough", "tasklist"}) extensions.push_back(cmark_find_syntax_extension(name));
  return extensions;
}

// Parses one page and writes its HTML, as cmark-gfm does on its own.
inline void cmark_gfm_html(std::string_view text, const std::vector<cmark_syntax_extension*>& extensions) {
  cmark_parser* parser = cmark_parser_new(CMARK_OPT_FOOTNOTES | CMARK_OPT_VALIDATE_UTF8);
  for (auto* e : extensions) cmark_parser_attach_syntax_extension(parser, e);
  cmark_parser_feed(parser, text.data(), text.size());
  cmark_node* doc = cmark_parser_finish(parser);
  char* html = cmark_render_html(doc, CMARK_OPT_FOOTNOTES, cmark_parser_get_syntax_extensions(parser));
  benchmark::DoNotOptimize(html);
  free(html);
  cmark_node_free(doc);
  cmark_parser_free(parser);
}

}  // namespace zenip::bench
