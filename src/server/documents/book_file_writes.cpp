/*
 * Folds the caller's text into whatever a book file holds now and replaces the file, with one lock
 * held from the read to the record, so two such writes cannot interleave. Announcing the edit is a
 * separate step through the state commit: it takes nothing from the write, so the caller decides
 * when it happens.
 */
#include "server/documents/book_file_writes.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <mutex>

#include "core/error.hpp"
#include "merge/file_merge.hpp"
#include "model/events/event_page.hpp"
#include "server/features.hpp"
#include "server/state/commit.hpp"
#include "server/documents/own_writes.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/state/saver.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {
namespace {

bool blank_text(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

std::string without_trailing_space(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return std::string(text);
}

std::string merged_file_text(std::string_view on_disk, std::string_view before, std::string_view text,
                             std::vector<merge::Conflict>& conflicts) {
  if (on_disk == before) return std::string(text);
  // A blank `before` gives a line merge nothing in common to work from, so the two texts are
  // stacked instead. With "A\n" on disk and "B" as `text`, the result is "A\n\nB".
  if (blank_text(before) && !blank_text(on_disk)) {
    if (blank_text(text) || text == on_disk) return std::string(on_disk);
    return fmt::format("{}\n\n{}", without_trailing_space(on_disk), text);
  }
  // The clashes are appended, so those the caller passed in stay first.
  auto merged = merge::merge_file_texts(before, text, on_disk, false);
  for (auto& conflict : merged.conflicts) conflicts.push_back(std::move(conflict));
  return std::move(merged.text);
}

}  // namespace

MergedWrite write_book_file_merged(ServerState& state, const std::filesystem::path& file, std::string_view before,
                                   std::string_view text, std::vector<merge::Conflict> conflicts,
                                   MergedWriteOptions options) {
  std::lock_guard writing(state.features().own_writes.lock);
  auto on_disk = read_utf8_file(file);
  if (!on_disk) throw Error(fmt::format("cannot read {}", file.string()));
  std::string result = merged_file_text(*on_disk, before, text, conflicts);
  // This comes before the comparison below: an edit that differs from a CRLF file only in its line
  // ends then counts as equal and causes no write.
  if (options.follow_file_line_ends && on_disk->find("\r\n") != std::string::npos)
    result = merge::with_crlf_line_ends(result);
  if (options.check) options.check(result);
  if (result != *on_disk) write_atomically(file, result);
  // Recorded after the write, so a write that throws leaves no entry behind.
  if (options.record) record_own_write(state.features().own_writes, file, *on_disk, result);
  return {std::move(result), std::move(conflicts)};
}

void commit_page_edit(ServerState& state, std::string_view page, std::string_view document_id,
                      const std::optional<std::string>& session_id, const std::filesystem::path& file) {
  commit_state_events(state, [&](Store&, ChangeList& changes) {
    changes.push(session_id, std::string(document_id), model::PageEdited{std::string(page), file});
  });
}

}  // namespace zenip::server
