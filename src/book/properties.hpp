#pragma once
// The property catalogue of a book: every property that the book file declares or a
// page's front matter uses, once, with the kind the client edits it as and the values
// its menu offers first (the most used first). Built once per load, after the pages
// are ordered; views and the client read it.
#include <span>
#include <string>
#include <string_view>
#include <optional>
#include <vector>

#include "book/book_file.hpp"
#include "model/pages/book_outline.hpp"

namespace zenip::book {

// The six states a status property offers when the book file names no options.
inline constexpr std::string_view default_status_options[] = {"📝 Draft",           "🔨 In progress",
                                                             "💬 Needs feedback", "⛔ Blocked",
                                                             "👀 In review",      "✅ Done"};

// One declaration per property key (the name trimmed and lower-cased), the book file's
// entries first, then the keys in the order the pages (in book order) first use them.
// Never fails.
std::vector<model::PropertyDeclaration> build_property_declarations(std::span<const PropertyConfig> entries,
                                                                    const model::PageList& pages);

// The kind a property's name alone implies: status, agent, thread (also "threads" and
// "conversation"); none for any other name.
std::optional<model::PropertyKind> kind_from_property_name(std::string_view name);

// Whether the text, trimmed, reads as a calendar date "YYYY-MM-DD".
bool reads_as_date(std::string_view text);

}  // namespace zenip::book
