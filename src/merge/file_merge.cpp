/*
 * Merges three texts whose line ends may differ. The kinds of line end in each text are found
 * first, and when they agree the texts go to merge_texts as they are. Otherwise copies with every
 * "\r\n" made "\n" are merged, and the result, clashes included, is turned to "\r\n" if the text
 * on disk holds one.
 */
#include "merge/file_merge.hpp"

namespace zenip::merge {
namespace {

// Which line ends a text uses: any "\r\n", any "\n" without a "\r" before it.
struct LineEndMix {
  bool crlf = false;
  bool lf = false;
  bool operator==(const LineEndMix&) const = default;
};

// A text without a line feed sets neither flag and so equals only another such text. The scan
// stops once both flags are set, as nothing can change after that.
LineEndMix line_end_mix(std::string_view text) {
  LineEndMix mix;
  for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) {
    if (at > 0 && text[at - 1] == '\r') {
      mix.crlf = true;
    } else {
      mix.lf = true;
    }
    if (mix.crlf && mix.lf) break;
  }
  return mix;
}

}  // namespace

std::string with_lf_line_ends(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') continue;
    out.push_back(text[at]);
  }
  return out;
}

std::string with_crlf_line_ends(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t at = 0; at < text.size(); ++at) {
    // The look back is at the input, not at `out`, so a "\r\n" already there gets no second "\r".
    if (text[at] == '\n' && (at == 0 || text[at - 1] != '\r')) out.push_back('\r');
    out.push_back(text[at]);
  }
  return out;
}

MergeResult merge_file_texts(std::string_view base, std::string_view ours, std::string_view on_disk,
                             bool prefer_theirs) {
  const LineEndMix disk = line_end_mix(on_disk);
  if (line_end_mix(base) == disk && line_end_mix(ours) == disk) return merge_texts(base, ours, on_disk, prefer_theirs);
  MergeResult merged =
      merge_texts(with_lf_line_ends(base), with_lf_line_ends(ours), with_lf_line_ends(on_disk), prefer_theirs);
  if (!disk.crlf) return merged;
  merged.text = with_crlf_line_ends(merged.text);
  for (auto& conflict : merged.conflicts) {
    conflict.ours = with_crlf_line_ends(conflict.ours);
    conflict.theirs = with_crlf_line_ends(conflict.theirs);
  }
  return merged;
}

}  // namespace zenip::merge
