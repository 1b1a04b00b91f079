/*
 * Turns link targets written in Markdown pages into file paths, page ids and site addresses, and
 * names files relative to a book's root. A target is decoded, joined to its page's folder by text
 * alone, then given a diagram, page or file address. Many steps have a shortcut that works on
 * plain text, guarded by plain_segments, and a general route over std::filesystem parts; both must
 * give the same result, so a change to one rule belongs in both. No function here looks at the
 * disk: whether a page exists is answered from the lookups the caller passes in.
 */
#include "render/page_paths.hpp"

#include <array>

#include "core/text.hpp"
#include "render/markdown_events.hpp"
#include "render/slug.hpp"

namespace zenip::render {

namespace {

std::vector<std::string> path_texts(const std::filesystem::path& p) {
  std::vector<std::string> out;
  for (const auto& part : p) {
    const std::string& native = part.native();
    if (native.empty()) continue;  // the empty name after a trailing "/"
    // An absolute path yields "/" as its first part: "/book/a.md" gives "/", "book", "a.md".
    // relative_components counts on that when it compares or drops parts.
    out.push_back(text::from_utf8_lossy(native));
  }
  return out;
}

// The characters a path segment may hold as they are; "@" stays for "@up".
constexpr std::array<bool, 256> segment_keeps = [] {
  std::array<bool, 256> keeps{};
  for (int c = 'a'; c <= 'z'; ++c) keeps[static_cast<std::size_t>(c)] = true;
  for (int c = 'A'; c <= 'Z'; ++c) keeps[static_cast<std::size_t>(c)] = true;
  for (int c = '0'; c <= '9'; ++c) keeps[static_cast<std::size_t>(c)] = true;
  // "/", "%", "?" and "#" are absent because they would change how an address is split or decoded.
  // The cast to unsigned char keeps the index from going negative.
  for (char c : std::string_view("-._~@!$()*+,;=:")) keeps[static_cast<unsigned char>(c)] = true;
  return keeps;
}();

// Copies the runs of kept characters whole: most segments keep them all.
void append_segment(std::string& out, std::string_view segment) {
  static const char* hex = "0123456789ABCDEF";
  std::size_t from = 0;
  // Traced with "a b": at i = 1 the run "a" is copied, the space (0x20) becomes "%20" from its
  // high and low four bits, and "b" follows after the loop. Bytes from 0x80 up are escaped one by
  // one, so a UTF-8 letter becomes several escapes.
  for (std::size_t i = 0; i < segment.size(); ++i) {
    auto c = static_cast<unsigned char>(segment[i]);
    if (segment_keeps[c]) continue;
    out.append(segment.data() + from, i - from);
    from = i + 1;
    out += '%';
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  out.append(segment.data() + from, segment.size() - from);
}

// A "/"-joined text with each segment encoded.
void append_segments(std::string& out, std::string_view slash_path) {
  std::size_t at = 0;
  while (true) {
    // Splitting before encoding keeps the separators: append_segment would turn a "/" into "%2F".
    std::size_t slash = slash_path.find('/', at);
    append_segment(out, slash_path.substr(at, slash == std::string_view::npos ? std::string_view::npos : slash - at));
    if (slash == std::string_view::npos) return;
    out += '/';
    at = slash + 1;
  }
}

// Compares whole parts, so "/bookshelf" does not lie under "/book". Empty parts are skipped on
// both sides, as in path_texts, so that relative_components can drop as many parts as the base
// has.
bool has_leading_part(const std::filesystem::path& path, const std::filesystem::path& base) {
  auto p = path.begin();
  for (auto b = base.begin(); b != base.end(); ++b) {
    if (b->native().empty()) continue;
    while (p != path.end() && p->native().empty()) ++p;
    if (p == path.end() || *p != *b) return false;
    ++p;
  }
  return true;
}

std::string join_slash(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) {
    if (!out.empty()) out += '/';
    out += part;
  }
  return out;
}

// The extension of a path's file name (after its last ".", which is not the first
// character); empty when none.
std::string_view name_extension(std::string_view name) {
  std::size_t dot = name.rfind('.');
  // ".md" has no extension and "a.tar.gz" has "gz".
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

// Whether a "/"-separated text has no empty, "." or ".." segment: joining it needs no
// lexical work.
bool plain_segments(std::string_view text) {
  // A leading or trailing "/" makes an empty segment and so fails; callers strip the first "/" of
  // an absolute path before they ask.
  if (text.empty()) return false;
  std::size_t at = 0;
  while (true) {
    std::size_t slash = text.find('/', at);
    std::string_view seg = text.substr(at, slash == std::string_view::npos ? std::string_view::npos : slash - at);
    if (seg.empty() || seg == "." || seg == "..") return false;
    if (slash == std::string_view::npos) return true;
    at = slash + 1;
  }
}

// The part of `path` below `base` when both are plain texts and `path` lies under it.
std::optional<std::string_view> plain_rest(std::string_view p, std::string_view b) {
  // The byte after the base must be "/", with at least one more behind it: for the base "/book",
  // "/book/part/a.md" gives "part/a.md", while "/bookshelf/a.md" and "/book/" give none. None
  // means "take the general route", not "outside the base".
  if (b.empty() || b.back() == '/' || p.size() <= b.size() + 1 || p.compare(0, b.size(), b) != 0 || p[b.size()] != '/')
    return std::nullopt;
  std::string_view rest = p.substr(b.size() + 1);
  if (!plain_segments(rest) || !plain_segments(b.substr(b.front() == '/' ? 1 : 0))) return std::nullopt;
  return rest;
}
// The result is a view into the path's own text, so the path must outlive it.
std::optional<std::string_view> plain_rest(const std::filesystem::path& path, const std::filesystem::path& base) {
  return plain_rest(std::string_view(path.native()), std::string_view(base.native()));
}

// A link target up to its "#" as the file path it names, decoded; none when it names
// no file (see resolve_link_path).
std::optional<std::string> decoded_local_target(std::string_view target) {
  // A bare "#top" leaves nothing before the "#" and so names no file.
  std::string_view rest = target.substr(0, target.find('#'));
  if (rest.empty() || rest.front() == '/' || rest.find("://") != std::string_view::npos || rest.starts_with("mailto:") ||
      rest.starts_with("data:") || rest.starts_with("branch:"))
    return std::nullopt;
  // The "#" was cut off before decoding, so an escaped "%23" stays part of the file name. The
  // checks below run again on the decoded text because "%2Fetc" passes the first one and becomes
  // "/etc".
  std::string decoded = rest.find('%') == std::string_view::npos
                            ? (text::is_valid_utf8(rest) ? std::string(rest) : text::from_utf8_lossy(rest))
                            : percent_decode_link(rest);
  // Absolute once decoded, or holding a byte no file name may hold: no file of the book.
  if (decoded.empty() || decoded.front() == '/' || decoded.find('\0') != std::string::npos) return std::nullopt;
  return decoded;
}

// The folder joined with a decoded relative target, as text.
std::string joined_text(const std::filesystem::path& folder, const std::string& relative) {
  const std::string& f = folder.native();
  if (!f.empty() && f.back() != '/' && plain_segments(relative) && plain_segments(std::string_view(f).substr(f.front() == '/' ? 1 : 0)))
    return f + "/" + relative;
  return join_lexically(folder, std::filesystem::path(relative)).native();
}

// The common link, rewritten without the general path work: a relative ASCII target
// naming a page ("intro.md", "part/intro.md#top") with nothing to decode and no step
// up, from a page whose folder lies plainly in the book. The address is the one the
// general rules give; none when the link is not of that kind.
std::optional<LinkRewrite> rewrite_plain_page_link(std::string_view target, const LinkPlace& place) {
  // With linked files present, a file may have an id that does not follow from its place in the
  // book; the general rules look that up first.
  if (place.lookups && !place.lookups->linked_files.empty()) return std::nullopt;
  std::size_t hash = target.find('#');
  std::string_view rest = target.substr(0, hash);
  // A last segment longer than ".md" itself.
  if (rest.size() < 4 || rest.front() == '/' || !rest.ends_with(".md") || rest[rest.size() - 4] == '/')
    return std::nullopt;
  // The bytes that take a target off the common path: one look-up each.
  static constexpr auto uncommon = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c) table[c] = c <= 0x20 || c >= 0x7F || c == '%' || c == ':' || c == '\\';
    return table;
  }();
  for (char ch : rest) {
    if (uncommon[static_cast<unsigned char>(ch)]) return std::nullopt;
  }
  if (!plain_segments(rest)) return std::nullopt;
  // Declared outside the condition because the reference below may point into it. A folder handed
  // in by the caller is taken as it is, so it must have been worked out from the same page folder,
  // root and diagram test.
  std::optional<PageLinkFolder> worked_out;
  if (!place.folder) worked_out = page_link_folder(place.page_folder, place.root, place.is_diagram_extension);
  const PageLinkFolder& folder = place.folder ? *place.folder : *worked_out;
  if (!folder.plain_below) return std::nullopt;
  const std::string& below = *folder.plain_below;
  std::string id;
  id.reserve(below.size() + rest.size());
  // Empty means the page lies in the root itself, and the id then takes no leading "/".
  if (!below.empty()) {
    id.append(below);
    id += '/';
  }
  id.append(rest.substr(0, rest.size() - 3));
  // The caller wants the kind alone, so the address stays empty; the question is still noted
  // through knows_page_id.
  if (!place.address) {
    bool known = knows_page_id(place, std::move(id));
    return LinkRewrite{known ? LinkRewrite::Kind::address : LinkRewrite::Kind::missing_page, {}};
  }
  std::string address = "/d/";
  // An estimate: escapes in the document name or folder may outgrow it, at the cost of another
  // allocation.
  address.reserve(16 + place.document.size() + id.size() + (target.size() - rest.size()));
  append_segment(address, place.document);
  address += "/p/";
  append_segments(address, id);
  // The fragment is copied as written, "#" included. In document "doc", from the folder "part",
  // "intro.md#top" becomes "/d/doc/p/part/intro#top".
  if (hash != std::string_view::npos) address.append(target.substr(hash));
  // Asked last because the id is moved away here, after the address has been built from it.
  bool known = knows_page_id(place, std::move(id));
  return LinkRewrite{known ? LinkRewrite::Kind::address : LinkRewrite::Kind::missing_page, std::move(address)};
}

}  // namespace

// Works out once what the shortcut for page links needs to know of a folder. With the root
// "/book", "/book/part" gives "part" and "/book" gives an empty text, which is not the same as no
// value: no value sends the folder's links through the general rules.
PageLinkFolder page_link_folder(const std::filesystem::path& page_folder, const std::filesystem::path& root,
                                const std::function<bool(std::string_view)>* is_diagram_extension) {
  const std::string& folder = page_folder.native();
  const std::string& r = root.native();
  if (r.empty() || r.back() == '/' || !plain_segments(std::string_view(r).substr(r.front() == '/' ? 1 : 0))) return {};
  std::string_view below;
  if (folder != r) {
    auto under = plain_rest(std::string_view(folder), std::string_view(r));
    // The shortcut copies these bytes into ids unchanged, while the general route passes them
    // through from_utf8_lossy; invalid UTF-8 would make the two differ.
    if (!under || !text::is_valid_utf8(*under)) return {};
    below = *under;
  }
  // The general rules test for diagrams before pages, so if "md" counts as a diagram the shortcut
  // must stand aside.
  if (is_diagram_extension && *is_diagram_extension && (*is_diagram_extension)("md")) return {};
  return {std::string(below)};
}

// Notes the question with its answer when the caller collects them, unknown ids included. Without
// lookups no id is known, so page links come out as missing_page.
bool knows_page_id(const LinkPlace& place, std::string id) {
  bool known = place.lookups && (place.lookups->page_ids.contains(id) || place.lookups->archived_ids.contains(id));
  if (place.asked) place.asked->push_back({std::move(id), known});
  return known;
}

std::vector<std::string> relative_components(const std::filesystem::path& path, const std::filesystem::path& base) {
  auto path_parts = path_texts(path);
  auto base_parts = path_texts(base);
  // Both lists skip empty names, so the base's part count is exactly the number of parts to drop.
  if (has_leading_part(path, base)) return {path_parts.begin() + static_cast<std::ptrdiff_t>(base_parts.size()), path_parts.end()};
  std::size_t shared = 0;
  while (shared < path_parts.size() && shared < base_parts.size() && path_parts[shared] == base_parts[shared]) ++shared;
  // One ".." for each base part that is not shared: "/a/c/x.md" from "/a/b" shares "/" and "a",
  // and gives "..", "c", "x.md".
  std::vector<std::string> out(base_parts.size() - shared, "..");
  out.insert(out.end(), path_parts.begin() + static_cast<std::ptrdiff_t>(shared), path_parts.end());
  return out;
}

std::string relative_slash_path(const std::filesystem::path& path, const std::filesystem::path& root) {
  if (auto rest = plain_rest(path, root)) return text::from_utf8_lossy(*rest);
  auto parts = relative_components(path, root);
  // Browsers fold ".." segments away before they send a request, so a step up is spelled "@up",
  // which append_segment leaves unescaped.
  for (auto& part : parts)
    if (part == "..") part = "@up";
  return join_slash(parts);
}

// Gives what relative_slash_path gives, but builds no path object when the text lies plainly under
// the root.
std::string relative_slash_text(const std::string& path, const std::filesystem::path& root) {
  if (auto rest = plain_rest(std::string_view(path), std::string_view(root.native()))) return text::from_utf8_lossy(*rest);
  return relative_slash_path(std::filesystem::path(path), root);
}

std::string page_path_of_file(const std::filesystem::path& file, const std::filesystem::path& root) {
  std::string id;
  if (plain_rest(file, root) || has_leading_part(file, root)) {
    id = relative_slash_path(file, root);
  } else {
    std::vector<std::string> kept;
    for (auto& part : relative_components(file, root))
      if (part != "..") kept.push_back(std::move(part));
    // A page outside the root loses its steps up: with the root "/a/b", "/a/c/x.md" becomes
    // "linked/c/x".
    id = "linked/" + join_slash(kept);
  }
  if (id.ends_with(".md")) {
    id.resize(id.size() - 3);
  } else if (id.ends_with(".markdown")) {
    id.resize(id.size() - 9);
  }
  return id;
}

bool plain_slash_segments(std::string_view text) { return plain_segments(text); }

std::string percent_decode_link(std::string_view text) {
  // Most targets hold no escape: one copy, and only the check of their bytes.
  if (text.find('%') == std::string_view::npos)
    return text::is_valid_utf8(text) ? std::string(text) : text::from_utf8_lossy(text);
  auto hex_value = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must be there and be hexadecimal; otherwise the "%" stays as written, as in
    // "100%" or "%zz". Decoding runs once, so "%2520" gives "%20".
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = hex_value(text[i + 1]);
      int lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        bytes += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    bytes += text[i];
  }
  // UTF-8 is checked after the loop because one character may span several escapes, such as
  // "%C3%A9".
  return text::from_utf8_lossy(bytes);
}

// The view points into the text or into the storage, so both must stay alive and unchanged while
// it is used. The storage is written just when decoding or mending is needed.
std::string_view percent_decoded_view(std::string_view text, std::string& storage) {
  if (text.find('%') == std::string_view::npos && text::is_valid_utf8(text)) return text;
  storage = percent_decode_link(text);
  return storage;
}

std::filesystem::path join_lexically(const std::filesystem::path& folder, const std::filesystem::path& relative) {
  const std::string& f = folder.native();
  if (!f.empty() && f.back() != '/' && plain_segments(relative.native()) &&
      plain_segments(std::string_view(f).substr(f.front() == '/' ? 1 : 0)))
    return std::filesystem::path(f + "/" + relative.native());
  std::vector<std::filesystem::path> parts;
  for (const auto& part : folder)
    if (!part.native().empty()) parts.push_back(part);
  for (const auto& part : relative) {
    const auto& name = part.native();
    if (name.empty() || name == ".") continue;
    // ".." removes the last named part, stays put at the root, and is kept when nothing is left to
    // remove: "x" joined with "../../y" gives "../y".
    if (name == "..") {
      bool at_root = !parts.empty() && parts.back().native() == "/";
      bool named = !parts.empty() && !at_root && parts.back().native() != "..";
      if (named) parts.pop_back();
      if (named || at_root) continue;  // ".." of the root is the root
    }
    parts.push_back(part);
  }
  // Appending an absolute part with "/=" replaces what came before it, so a relative path that
  // began with "/" would discard the folder. The callers here refuse such targets first.
  std::filesystem::path out;
  for (const auto& part : parts) out /= part;
  return out;
}

// The path may lie outside the book and need not exist; its fragment is dropped.
std::optional<std::filesystem::path> resolve_link_path(std::string_view target, const std::filesystem::path& page_folder) {
  auto decoded = decoded_local_target(target);
  if (!decoded) return std::nullopt;
  return std::filesystem::path(joined_text(page_folder, *decoded));
}

// For document "doc" and root "/book", "/book/img/a b.png" gives "/api/file/doc/img/a%20b.png".
std::string file_address(std::string_view document, const std::filesystem::path& file, const std::filesystem::path& root) {
  std::string out = "/api/file/";
  append_segment(out, document);
  out += '/';
  append_segments(out, relative_slash_path(file, root));
  return out;
}

// The order of the rules decides: the page shortcut, targets that name no file (a default
// LinkRewrite), diagrams, pages, then other files.
LinkRewrite rewrite_link_target(std::string_view target, const LinkPlace& place) {
  if (auto plain = rewrite_plain_page_link(target, place)) return std::move(*plain);
  // Text work on the joined path; a path object is made only where a rule needs one.
  auto decoded = decoded_local_target(target);
  if (!decoded) return {};
  std::string file = joined_text(place.page_folder, *decoded);
  std::size_t hash = target.find('#');
  // Optional so that "a.md#", with an empty fragment, keeps its "#" while "a.md" gains none.
  std::optional<std::string_view> fragment;
  if (hash != std::string_view::npos) fragment = target.substr(hash + 1);
  // This view, like the name and extension below, points into the joined text, which must not
  // change from here on.
  auto rest = plain_rest(std::string_view(file), std::string_view(place.root.native()));
  auto slash_path = [&] {
    return rest ? text::from_utf8_lossy(*rest) : relative_slash_path(std::filesystem::path(file), place.root);
  };
  std::string_view name = std::string_view(file).substr(file.rfind('/') == std::string::npos ? 0 : file.rfind('/') + 1);
  std::string_view ext = name_extension(name);
  if (place.is_diagram_extension && *place.is_diagram_extension && (*place.is_diagram_extension)(text::ascii_lowered(ext))) {
    std::string diagram = slash_path();
    // Without a set of shown diagrams, a diagram link always leads to its figure. With one, a
    // diagram that is not shown falls through to the rules below.
    if (!place.shown_diagrams || place.shown_diagrams->contains(diagram))
      return {LinkRewrite::Kind::address, "#figure-" + text_slug(diagram)};
  }
  // Compared as written, unlike the lowered extension above: "README.MD" gets a file address.
  if (ext == "md" || ext == "markdown") {
    std::string id;
    if (place.lookups && !place.lookups->linked_files.empty()) {
      auto linked = place.lookups->linked_files.find(std::filesystem::path(file));
      if (linked != place.lookups->linked_files.end()) id = linked->second;
    }
    if (id.empty()) {
      if (rest) {
        // Cuts the extension and its dot: "part/a.markdown" loses 8 + 1 bytes and becomes
        // "part/a".
        id = text::from_utf8_lossy(rest->substr(0, rest->size() - ext.size() - 1));
      } else {
        id = page_path_of_file(std::filesystem::path(file), place.root);
      }
    }
    std::string address = "/d/";
    append_segment(address, place.document);
    address += "/p/";
    append_segments(address, id);
    if (fragment) {
      address += '#';
      address += *fragment;
    }
    bool known = knows_page_id(place, std::move(id));
    return {known ? LinkRewrite::Kind::address : LinkRewrite::Kind::missing_page, std::move(address)};
  }
  // File addresses carry no fragment.
  std::string address = "/api/file/";
  append_segment(address, place.document);
  address += '/';
  append_segments(address, slash_path());
  return {LinkRewrite::Kind::address, std::move(address)};
}

// Lists the files that links and pictures name, in page order; a file named twice appears twice.
// The targets are views into the parse, which therefore has to live through the loop.
std::vector<std::filesystem::path> local_link_files(std::string_view markdown, const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> out;
  auto parsed = parse_markdown(markdown);
  for (const auto& e : parsed.events()) {
    if (!(e.starts(Tag::link) || e.starts(Tag::image))) continue;
    std::string_view rest = e.text.substr(0, e.text.find('#'));
    // A ":" anywhere before the "#" rules a target out here, which covers addresses with a scheme.
    if (rest.empty() || rest.front() == '/' || rest.find(':') != std::string_view::npos) continue;
    std::string decoded = percent_decode_link(rest);
    if (decoded.empty() || decoded.front() == '/' || decoded.find('\0') != std::string::npos) continue;
    out.push_back(join_lexically(folder, std::filesystem::path(decoded)));
  }
  return out;
}

}  // namespace zenip::render
