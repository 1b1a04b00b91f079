/*
 * Rewrites the text of a conversation into Markdown that reads well on GitHub.
 * conversation_markdown runs four passes in a fixed order, each over the result of the one before:
 * chips, pictures and links, mentions, references. chip_markdown takes an address apart and passes
 * it to github_chip or site_chip, which give a short text or link, or none for an address they do
 * not know. The passes share the MarkdownWriter: they read its context and mark places, and add to
 * its notes a sentence for each kind of change made.
 */
#include "github/markdown.hpp"

#include <algorithm>
#include <charconv>

#include "core/text.hpp"
#include "format/chars.hpp"

namespace zenip::github {
namespace {

constexpr std::string_view jira_cloud_suffix = ".atlassian.net";
constexpr std::string_view linear_host = "linear.app";
constexpr std::string_view figma_hosts[] = {"www.figma.com", "figma.com"};

constexpr std::string_view chips_note =
    "Chips become what they read in zenip: a file with its line as a link, #123 for a pull request, the key of a "
    "ticket.";
constexpr std::string_view pictures_note = "Pictures stay in zenip: GitHub takes no pictures through its API.";
constexpr std::string_view pull_links_note =
    "Links to pull requests and issues become the short form GitHub draws itself, #123.";
constexpr std::string_view links_note =
    "Links into the book and to places in zenip become their words; GitHub cannot open them.";
constexpr std::string_view mentions_note =
    "@ before an agent's name would mention a person on GitHub; the name goes without it.";
constexpr std::string_view references_note = "[1] becomes the place it points at.";

// Counts bytes from the lead byte alone. A stray continuation byte or an invalid lead counts as 1,
// so a walk over broken text still moves forward.
std::size_t utf8_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 1;
}

char32_t char_at(std::string_view text, std::size_t at) { return format::first_char(text.substr(at)); }

// The character that ends just before `at`; none at the start.
std::optional<char32_t> char_before(std::string_view text, std::size_t at) {
  // Steps back over at most three continuation bytes, as a UTF-8 character has no more than four
  // bytes.
  if (at == 0) return std::nullopt;
  std::size_t start = at - 1;
  while (start > 0 && at - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  return format::first_char(text.substr(start, at - start));
}

// Takes digits only: a sign, a space or an empty text gives none, and so does a number too large
// for the type. Leading zeros are accepted, so "007" gives 7.
template <class Number>
std::optional<Number> decimal(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  Number value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool is_repo_part(std::string_view part) {
  if (part.empty()) return false;
  return std::all_of(part.begin(), part.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
  });
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Keeps empty parts: "a//b" gives "a", "" and "b", and an empty text gives one empty part. The
// parts are views into `text`, so its characters must outlive them.
std::vector<std::string_view> split_every(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    const auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

std::string joined(const std::vector<std::string_view>& parts, std::size_t from, std::string_view separator) {
  std::string out;
  for (std::size_t i = from; i < parts.size(); ++i) {
    if (i > from) out += separator;
    out += parts[i];
  }
  return out;
}

std::string md_link(std::string_view text, std::string_view url) {
  return "[" + std::string(text) + "](" + std::string(url) + ")";
}

// Works on the parts of the path after the web address. "o/r/pull/12" has four parts and gives
// "#12" when "o/r" is the context's repository, else "o/r#12"; "o/r/commit/" with a full hash
// gives a link named by the first 7 digits. A path with further parts, such as
// "o/r/pull/12/files", matches no case and gives none, so the address stays as written.
std::optional<std::string> github_chip(std::string_view url, std::string_view base, std::string_view fragment,
                                       const MarkdownContext& context) {
  std::string_view path = base.substr(github_web_address.size());
  while (path.ends_with('/')) path.remove_suffix(1);
  const auto parts = split_every(path, '/');
  if (parts.size() < 2 || !is_repo_part(parts[0]) || !is_repo_part(parts[1])) return std::nullopt;
  const std::string name = std::string(parts[0]) + "/" + std::string(parts[1]);
  if (parts.size() == 2) return md_link(name, url);
  if (parts.size() == 4 && (parts[2] == "pull" || parts[2] == "issues")) {
    if (auto number = decimal<std::uint64_t>(parts[3])) {
      return name == context.repo ? "#" + std::to_string(*number) : name + "#" + std::to_string(*number);
    }
  }
  if (parts.size() == 4 && parts[2] == "commit" && is_commit_hash(parts[3])) return md_link(parts[3].substr(0, 7), url);
  if (parts.size() == 5 && parts[2] == "actions" && parts[3] == "runs") {
    if (auto number = decimal<std::uint64_t>(parts[4])) return md_link("Run " + std::to_string(*number), url);
  }
  if (parts.size() == 5 && parts[2] == "releases" && parts[3] == "tag") return md_link(percent_decode_text(parts[4]), url);
  // A branch name may itself hold "/", so everything after "blob" is joined again and
  // blob_link_chip decides where the path begins.
  if (parts.size() >= 4 && parts[2] == "blob") return blob_link_chip(name, joined(parts, 3, "/"), fragment, context);
  return std::nullopt;
}

std::optional<std::string> site_chip(std::string_view url, std::string_view base) {
  std::string_view rest = base.substr(8);
  const auto slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view host = rest.substr(0, slash);
  const auto parts = path_segments(rest.substr(slash + 1));
  // The suffix begins with a dot, so only a host with a name in front of ".atlassian.net" and no
  // port can match.
  if (host.ends_with(jira_cloud_suffix)) {
    if (parts.size() >= 2 && parts[0] == "browse" && is_ticket_key(parts[1])) return md_link(parts[1], url);
    const bool page = parts.size() >= 5 && parts[0] == "wiki" && parts[1] == "spaces" && parts[3] == "pages" &&
                      decimal<std::uint64_t>(parts[4]);
    if (page && parts.size() == 5) return md_link("Page " + parts[4], url);
    if (page) {
      std::string title = parts[5];
      // Plus signs are replaced before decoding, so an encoded "%2B" still comes out as a real
      // plus: "C%2B%2B+notes" reads "C++ notes".
      std::replace(title.begin(), title.end(), '+', ' ');
      return md_link(percent_decode_text(title), url);
    }
    return std::nullopt;
  }
  if (host == linear_host) {
    if (parts.size() >= 3 && parts[1] == "issue" && is_ticket_key(parts[2])) return md_link(parts[2], url);
    return std::nullopt;
  }
  if (host == figma_hosts[0] || host == figma_hosts[1]) {
    const bool kind = parts.size() >= 2 &&
                      (parts[0] == "file" || parts[0] == "proto" || parts[0] == "board" || parts[0] == "design");
    // A link without a title part gets the plain word "Figma"; with one, the third part is made
    // into the title.
    if (kind && parts.size() == 2) return md_link("Figma", url);
    if (kind) return md_link(figma_title_of_slug(parts[2]), url);
  }
  return std::nullopt;
}

bool is_url_end(char32_t c) {
  return format::is_white_space(c) || c == '<' || c == '>' || c == '(' || c == ')' || c == '[' || c == ']';
}

// Pass 1: chips in link form, in angle brackets and bare. The text is walked character
// by character, but only "[", "<" and "h" can start a chip: the characters between are
// copied as one run.
std::string chips_pass(MarkdownWriter& writer, std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  std::size_t run = 0;  // where the characters not copied yet begin
  // Copies from `run` up to `at`, so `at` must still stand at the start of the chip when this is
  // called. After a chip, `run` is set just behind the text it replaced.
  const auto flush = [&] { out.append(text, run, at - run); };
  while (at < text.size()) {
    const char lead = text[at];
    if (lead != '[' && lead != '<' && lead != 'h') {
      at += utf8_length(static_cast<unsigned char>(lead));
      continue;
    }
    const std::string_view rest = text.substr(at);
    if (lead == '[') {
      auto link = parse_inline_link(rest);
      if (!link) {
        ++at;
        continue;
      }
      std::optional<std::string> chip;
      // Only a link whose label repeats its target is a chip. A link with words of its own is
      // stepped over whole, so the address inside it is not found again as a bare one.
      if (link->label == link->target) chip = chip_markdown(writer, link->target);
      at += link->length;
      if (chip) {
        // `at` is already past the link here, so its length is taken off again to copy only what
        // stood before it.
        out.append(text, run, at - link->length - run);
        out += *chip;
        run = at;
      }
      continue;
    }
    if (lead == '<') {
      const auto close = rest.starts_with("<http") ? rest.find('>') : std::string_view::npos;
      if (close != std::string_view::npos && !format::holds_white_space(rest.substr(1, close - 1))) {
        if (auto chip = chip_markdown(writer, rest.substr(1, close - 1))) {
          flush();
          out += *chip;
          run = at + close + 1;
        }
        at += close + 1;
        continue;
      }
      ++at;
      continue;
    }
    if (rest.starts_with("http://") || rest.starts_with("https://")) {
      const auto before = char_before(text, at);
      // An address glued to a letter, digit or "/" is the tail of something longer and is left
      // alone.
      if (!before || !(format::is_alphanumeric(*before) || *before == '/')) {
        std::size_t end = 0;
        while (end < rest.size() && !is_url_end(char_at(rest, end))) end += utf8_length(rest[end]);
        std::string_view url = rest.substr(0, end);
        while (!url.empty() && std::string_view(".,!\"':;?").find(url.back()) != std::string_view::npos) {
          url.remove_suffix(1);
        }
        if (auto chip = chip_markdown(writer, url)) {
          flush();
          out += *chip;
          run = at + url.size();
        }
        at += url.size();
        if (!url.empty()) continue;
      }
    }
    ++at;  // "h" is one byte
  }
  // A character cut short at the end of the text can carry `at` past it, which would make the last
  // copy's length wrong.
  at = std::min(at, text.size());
  flush();
  return out;
}

// `matched` says whether the result counts; an empty string alone would not tell. The label has to
// be the number as written in the address or the address itself, so a link with words of its own,
// such as "[the fix](...)", is not shortened.
std::string pull_or_issue_short(std::string_view label, std::string_view target, const MarkdownContext& context,
                                bool& matched) {
  matched = false;
  if (!target.starts_with(github_web_address)) return {};
  const auto parts = split_every(target.substr(github_web_address.size()), '/');
  if (parts.size() != 4 || (parts[2] != "pull" && parts[2] != "issues")) return {};
  auto number = decimal<std::uint32_t>(parts[3]);
  if (!number) return {};
  if (label != "#" + std::string(parts[3]) && label != target) return {};
  matched = true;
  const std::string repo = std::string(parts[0]) + "/" + std::string(parts[1]);
  return repo == context.repo ? "#" + std::to_string(*number) : repo + "#" + std::to_string(*number);
}

// The text again, with each `mark` handed to `step` (the text before it already
// copied): `step` appends what the mark stands for and says where copying goes on.
template <class Step>
std::string rewrite_at_marks(std::string_view text, char mark, Step step) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const auto found = text.find(mark, at);
    if (found == std::string_view::npos) {
      out += text.substr(at);
      break;
    }
    out += text.substr(at, found - at);
    at = step(out, found);
  }
  return out;
}

// Pass 2: pictures and links.
std::string links_pass(MarkdownWriter& writer, std::string_view text) {
  return rewrite_at_marks(text, '[', [&](std::string& out, std::size_t open) -> std::size_t {
    auto link = parse_inline_link(text.substr(open));
    if (!link) {
      out += '[';
      return open + 1;
    }
    // The "!" before a picture was copied with the text in front of the "[", so it is taken back
    // out of `out`.
    if (open > 0 && text[open - 1] == '!') {
      if (!out.empty() && out.back() == '!') out.pop_back();
      out += "_(picture in zenip: " + std::string(link->label) + ")_";
      add_note(writer, pictures_note);
      return open + link->length;
    }
    bool pull = false;
    auto short_form = pull_or_issue_short(link->label, link->target, writer.context, pull);
    if (pull) {
      out += short_form;
      add_note(writer, pull_links_note);
    } else if (link->target.find("://") != std::string_view::npos || link->target.starts_with("mailto:")) {
      out += text.substr(open, link->length);
    } else {
      out += link->label;
      add_note(writer, links_note);
    }
    return open + link->length;
  });
}

bool is_name_char(char32_t c) { return format::is_alphanumeric(c) || c == '-' || c == '_'; }

// Pass 3: "@" before an agent's name.
std::string mentions_pass(MarkdownWriter& writer, std::string_view text) {
  return rewrite_at_marks(text, '@', [&](std::string& out, std::size_t sign) {
    std::size_t end = sign + 1;
    while (end < text.size() && is_name_char(char_at(text, end))) end += utf8_length(text[end]);
    const std::string_view name = text.substr(sign + 1, end - sign - 1);
    // The whole run of name characters has to equal an agent's name, so "@bob-2" is not taken for
    // an agent "bob". A letter or digit before the "@" means something like a mail address, which
    // keeps its sign.
    const auto before = char_before(text, sign);
    const auto& agents = writer.context.agent_names;
    if ((!before || !format::is_alphanumeric(*before)) && std::find(agents.begin(), agents.end(), name) != agents.end()) {
      out += name;
      add_note(writer, mentions_note);
    } else {
      out += text.substr(sign, end - sign);
    }
    return end;
  });
}

// The place "[N]" points at: the Nth of the reference places, else the mark N of the
// message; none for a number out of both.
std::optional<std::string> reference_place(const MarkdownWriter& writer, std::uint32_t number) {
  // `number` must be at least 1, as the place is read at number - 1; references_pass checks this.
  // With two places, 2 gives the second, and 3 is looked up among the marks.
  const auto& places = writer.context.reference_places;
  if (number <= places.size()) return places[number - 1];
  for (const auto& [mark, where] : writer.mark_places) {
    if (mark == number) return where;
  }
  return std::nullopt;
}

// Pass 4: "[N]" to the place it points at.
std::string references_pass(MarkdownWriter& writer, std::string_view text) {
  return rewrite_at_marks(text, '[', [&](std::string& out, std::size_t open) {
    const auto close = text.find(']', open + 1);
    if (close == std::string_view::npos) {
      out += '[';
      return open + 1;
    }
    auto number = decimal<std::uint32_t>(text.substr(open + 1, close - open - 1));
    // "[1](" begins a link, whose label must not be replaced by a place.
    const bool link = close + 1 < text.size() && text[close + 1] == '(';
    std::optional<std::string> place;
    if (number && *number >= 1 && !link) place = reference_place(writer, *number);
    if (!place) {
      out += '[';
      return open + 1;
    }
    out += "(" + *place + ")";
    add_note(writer, references_note);
    return close + 1;
  });
}

}  // namespace

// Each note is kept once, in the order of first use, however often its change happens.
void add_note(MarkdownWriter& writer, std::string_view note) {
  if (std::find(writer.notes.begin(), writer.notes.end(), note) == writer.notes.end()) writer.notes.emplace_back(note);
}

// The order matters. Chips come first because the link pass would leave an address repeated as its
// own label untouched. References come last, so a place put in for "[1]" is not itself searched
// for links or mentions.
std::string conversation_markdown(MarkdownWriter& writer, std::string_view text) {
  // A pass over a text without its mark would copy it unchanged: skip it.
  auto out = chips_pass(writer, text);
  if (out.find('[') != std::string::npos) out = links_pass(writer, out);
  if (out.find('@') != std::string::npos) out = mentions_pass(writer, out);
  if (out.find('[') != std::string::npos) out = references_pass(writer, out);
  return out;
}

std::optional<std::string> chip_markdown(MarkdownWriter& writer, std::string_view url) {
  // The fragment is cut off before the query, so a "?" inside the fragment does no harm: "a?b#c?d"
  // gives the base "a" and the fragment "c?d". The chip still links to the full `url` where it
  // needs one.
  const auto hash = url.find('#');
  const std::string_view fragment = hash == std::string_view::npos ? std::string_view() : url.substr(hash + 1);
  std::string_view base = url.substr(0, hash);
  base = base.substr(0, base.find('?'));
  std::optional<std::string> chip;
  if (base.starts_with(github_web_address) && base.size() > github_web_address.size()) {
    chip = github_chip(url, base, fragment, writer.context);
  } else if (base.starts_with("https://")) {
    chip = site_chip(url, base);
  }
  if (chip) add_note(writer, chips_note);
  return chip;
}

// The label may hold no brackets, and the target ends at the first ")". In "[a](b)" the "](" is at
// 2 and the ")" at 5, so the target is the 1 character from 4 and the length is 6, counting both
// ends.
std::optional<InlineLink> parse_inline_link(std::string_view text) {
  if (!text.starts_with('[')) return std::nullopt;
  const auto middle = text.find("](");
  if (middle == std::string_view::npos) return std::nullopt;
  const auto label = text.substr(1, middle - 1);
  if (label.find_first_of("[]") != std::string_view::npos) return std::nullopt;
  const auto close = text.find(')', middle + 2);
  if (close == std::string_view::npos) return std::nullopt;
  return InlineLink{label, text.substr(middle + 2, close - middle - 2), close + 1};
}

// Divides "<ref>/<path>" and names the link by the file and its lines. With the branches "feat"
// and "feat/x", "feat/x/src/a.cpp" is the file "src/a.cpp" on "feat/x"; with no known branch that
// fits, the ref ends at the first slash. The fragment "L3-L5" then gives the text "a.cpp:3-5".
std::optional<std::string> blob_link_chip(std::string_view name, std::string_view rest, std::string_view fragment,
                                          const MarkdownContext& context) {
  std::optional<std::string_view> ref;
  std::string_view path;
  if (name == context.repo) {
    // The longest branch the rest begins with (of equal ones, the first).
    for (const auto& branch : context.branches) {
      if (ref && branch.size() <= ref->size()) continue;
      // The slash must follow the branch directly, so "main" does not match "mainline/a.cpp".
      if (rest.size() > branch.size() && rest.starts_with(branch) && rest[branch.size()] == '/') {
        ref = rest.substr(0, branch.size());
        path = rest.substr(branch.size() + 1);
      }
    }
  }
  if (!ref) {
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    ref = rest.substr(0, slash);
    path = rest.substr(slash + 1);
  }
  const auto last = path.rfind('/');
  const std::string file = percent_decode_text(last == std::string_view::npos ? path : path.substr(last + 1));
  std::string text = file;
  if (auto lines = parse_line_anchor(fragment)) {
    text += ":" + std::to_string(lines->first);
    if (lines->first != lines->second) text += "-" + std::to_string(lines->second);
  }
  std::string commit(*ref);
  // A full id needs no lookup. For any other ref the link is tied to the commit it names now, so
  // the lines still fit after the branch moves; when no commit is found the ref stays in the
  // address.
  const bool full_id = ref->size() == 40 && std::all_of(ref->begin(), ref->end(), is_hex);
  if (!full_id && context.commit_of_ref) {
    if (auto found = context.commit_of_ref(name, *ref)) commit = *found;
  }
  std::string target = std::string(github_web_address) + std::string(name) + "/blob/" + commit + "/" + std::string(path);
  if (!fragment.empty()) target += "#" + std::string(fragment);
  return md_link(text, target);
}

// "AB_2-17" is a key. "ab-17", "2A-17" and "AB-17-1" are not: the project begins with a capital,
// and everything after the first dash must be digits.
bool is_ticket_key(std::string_view text) {
  const auto dash = text.find('-');
  if (dash == std::string_view::npos) return false;
  const auto project = text.substr(0, dash);
  const auto number = text.substr(dash + 1);
  if (project.empty() || project.front() < 'A' || project.front() > 'Z') return false;
  const bool project_ok = std::all_of(project.begin(), project.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
  return project_ok && !number.empty() && std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_commit_hash(std::string_view text) {
  return text.size() >= 7 && text.size() <= 40 && std::all_of(text.begin(), text.end(), is_hex);
}

// "L10" gives (10, 10) and "L10-L20" gives (10, 20). A second part without its own "L", as in
// "L10-20", or a column, as in "L10C3", gives none. The order of the two numbers is not checked.
std::optional<std::pair<std::uint32_t, std::uint32_t>> parse_line_anchor(std::string_view text) {
  const auto dash = text.find('-');
  const auto line_of = [](std::string_view part) -> std::optional<std::uint32_t> {
    if (!part.starts_with('L')) return std::nullopt;
    return decimal<std::uint32_t>(part.substr(1));
  };
  auto start = line_of(text.substr(0, dash));
  if (!start) return std::nullopt;
  if (dash == std::string_view::npos) return std::make_pair(*start, *start);
  auto end = line_of(text.substr(dash + 1));
  if (!end) return std::nullopt;
  return std::make_pair(*start, *end);
}

std::string percent_decode_text(std::string_view text) {
  std::string out;
  // Called only on characters that is_hex accepted, so "4" gives 4 and both "f" and "F" give 15.
  const auto value = [](char c) { return c <= '9' ? c - '0' : text::ascii_lower(c) - 'a' + 10; };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && is_hex(text[i + 1]) && is_hex(text[i + 2])) {
      out += static_cast<char>(value(text[i + 1]) * 16 + value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  // Decoded bytes that are not valid UTF-8, as from a lone "%FF", are dropped in favour of the
  // text as it came.
  return text::is_valid_utf8(out) ? out : std::string(text);
}

std::vector<std::string> path_segments(std::string_view path) {
  std::vector<std::string> parts;
  for (auto part : split_every(path, '/')) {
    // Empty parts are left out, so doubled or trailing slashes do not shift the positions
    // site_chip counts on.
    if (!part.empty()) parts.emplace_back(part);
  }
  return parts;
}

std::string figma_title_of_slug(std::string_view text) {
  // Decoding comes first, so an encoded dash becomes a space like a plain one: "My-Design%2Dv2"
  // reads "My Design v2".
  auto title = percent_decode_text(text);
  std::replace(title.begin(), title.end(), '-', ' ');
  return title;
}

}  // namespace zenip::github
