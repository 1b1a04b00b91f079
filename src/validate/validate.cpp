// Validation of books and diagram files.
#include "validate/validate.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <system_error>
#include <unordered_set>

#include <fmt/format.h>

#include "book/block_refs.hpp"
#include "book/book_load.hpp"
#include "core/fs_ops.hpp"
#include "render/code_marks.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/text.hpp"
#include "format/block_checks.hpp"
#include "requests/block_check.hpp"
#include "questions/questions_block.hpp"
#include "render/block_pass.hpp"
#include "render/markdown_events.hpp"
#include "render/page_paths.hpp"
#include "render/picture_block.hpp"
#include "render/view_reader.hpp"
#include "render/embed_reference.hpp"
#include "render/html_safety.hpp"

namespace zenip::validate {

// The check reads diagrams and small blocks through the formats' own names.
using namespace zenip::format;

// Pairs each plugin's name with the fence names that open its block; a `prs` fence becomes a block
// of the plugin "github". The book's load and the page renderings both take this list, so a block
// is recognised alike in both. The checks below compare against the plugin's name, not the
// fence's.
std::vector<render::BlockPluginFences> built_in_block_plugins() {
  std::vector<render::BlockPluginFences> plugins;
  for (const char* name : {"view", "queue", "setup", "progress", "http", "questions", "embed", "figma"})
    plugins.push_back({name, {name}});
  // A block of pull requests is written `pr` (or `prs`) as often as `github`.
  plugins.push_back({"github", {"github", "pr", "prs"}});
  return plugins;
}

namespace {

namespace stdfs = std::filesystem;
using book::Finding;
using model::Diagnostic;
using model::Severity;

// The whole file, or the system's description of why it cannot be read.
std::expected<std::string, std::string> read_diagram_file(const stdfs::path& path) {
  // Pages are read through this function as well as diagrams. An empty file is a success with an
  // empty string, and text that is not UTF-8 is refused here, so the parsers behind it get valid
  // text.
  zenip::fs::OwnedFd fd = zenip::fs::open_file(path, O_RDONLY | O_CLOEXEC);
  // errno has to be read at once, before another call can change it.
  if (!fd) return std::unexpected(std::generic_category().message(errno));
  std::string bytes;
  if (int error = zenip::fs::read_all(fd.get(), bytes)) return std::unexpected(std::generic_category().message(error));
  if (!text::is_valid_utf8(bytes)) return std::unexpected(std::string("the file is not UTF-8 text"));
  return bytes;
}

// Gives a path that does not depend on the working folder. Throws when the path is relative and
// the working folder cannot be learned.
stdfs::path absolute_path(const stdfs::path& path) {
  stdfs::path joined = path;
  if (path.is_relative()) {
    std::error_code error;
    stdfs::path here = fs::current_path(error);
    if (error) throw Error("learning the working folder", Error(error.message()));
    joined = here / path;
  }
  std::error_code error;
  stdfs::path canonical = fs::canonical(joined, error);
  // canonical resolves links but needs the path to exist. For a missing one the path is tidied as
  // text alone: "../a/./b.md" seen from /x/y gives /x/a/b.md, which can still be named in the
  // report.
  return error ? joined.lexically_normal() : canonical;
}

bool is_plain_directory(const stdfs::path& path) {
  std::error_code error;
  // symlink_status does not follow links, so a link to a folder gives false. validate_path
  // resolves links beforehand, so there a linked folder still counts.
  return fs::symlink_status(path, error).type() == stdfs::file_type::directory;
}

bool has_page_extension(const stdfs::path& path) {
  std::string name = path.filename().string();
  if (name == "..") return false;
  auto dot = name.rfind('.');
  // A leading dot starts a hidden file's name and no extension: ".md" is no page, "a.b.md" is one.
  // The comparison below minds case, so "notes.MD" is none.
  if (dot == std::string::npos || dot == 0) return false;
  std::string_view extension = std::string_view(name).substr(dot + 1);
  return extension == "md" || extension == "markdown";
}

// A page of the book being checked.
struct CheckedPage {
  std::string id;
  stdfs::path path;    // its own file
  // Rendering, relative links and findings in the text go by this path; `path` is kept beside it
  // so that a link may name either file.
  stdfs::path source;  // the file it shows: its `file:` when it has one, else its own
  std::optional<std::string> file;  // `file:` as written
  std::optional<std::string> file_label;
  bool missing = false;  // the file it shows is not there
};

// What one check of a book works with.
struct BookCheck {
  const FormatRegistry& formats;
  stdfs::path path;  // the checked path
  stdfs::path root;  // the book's folder
  std::vector<CheckedPage> pages;
  // Filled from the outline before the first page is rendered, because a page may refer to one
  // that comes later.
  render::LinkLookups lookups;
  std::function<bool(std::string_view)> is_diagram_extension;
  // Kept in the order found, which is the order of the report: the outline's own findings, then
  // page by page.
  std::vector<Finding> findings;
  // Replaced when a diagram's report names another checker; a later such report replaces an
  // earlier one.
  std::string checked_by = "mermaid";
  // Counts the diagrams handed to a checker, not those whose file could not be read.
  std::uint64_t diagrams = 0;
  const book::Book* book = nullptr;  // the loaded book, for the targets of embeds
  // The check's own picture checksums, shared by the load and the pages' renderings.
  render::PictureChecksums* picture_checksums = nullptr;
};

// Keeps the text beside its rendering, because the link check parses it again and searches it for
// ids.
struct PageRendering {
  std::string source;
  render::RenderedPage page;
};

// What reading a view block's settings finds, as that block's diagnostics.
void read_view_blocks(render::RenderedPage& page) {
  for (auto& block : page.blocks) {
    // A view block that already has diagnostics keeps them; parsing again would replace them.
    if (!block.plugin || block.plugin->plugin != "view" || !block.plugin->diagnostics.empty()) continue;
    block.plugin->diagnostics = render::parse_view_spec(block.plugin->source).diagnostics;
  }
}

// The title rule: a front matter `title` that differs from the first level-1 heading.
void add_page_warnings(render::RenderedPage& page) {
  // A page that shows another file is left out, as is one with no title or no heading. Both texts
  // are trimmed first, so " Setup " and "Setup" agree.
  if (page.front_matter.file || !page.front_matter.title || !page.first_heading) return;
  std::string_view title = text::trim(*page.front_matter.title);
  std::string_view heading = text::trim(*page.first_heading);
  if (title == heading) return;
  page.diagnostics.push_back(
      {Severity::warning,
       fmt::format("`title` says \"{}\", the heading \"{}\". The heading is the title: change both, or drop `title`",
                   title, heading),
       std::nullopt});
}

// Each diagram's text (a fence's own, or its file's) and format; a diagram file that
// cannot be read is an error at its reference's line.
void read_page_diagrams(const FormatRegistry& formats, render::RenderedPage& page) {
  for (auto& diagram : page.diagrams) {
    if (!diagram.path) {
      diagram.exists = true;
      // An unknown format id is replaced by a guess from the text, with no path to help.
      if (format_by_id(formats, diagram.format) == nullptr)
        diagram.format = std::string(pick_format(formats, {}, diagram.source).id());
      continue;
    }
    auto text = read_diagram_file(*diagram.path);
    // A file that cannot be read is reported here and marked as not existing, so
    // check_page_diagrams skips it and does not report its empty source a second time.
    diagram.exists = text.has_value();
    diagram.source = text ? std::move(*text) : std::string();
    diagram.format = std::string(pick_format(formats, *diagram.path, diagram.source).id());
    if (!text)
      page.diagnostics.push_back(
          {Severity::error, fmt::format("the diagram {} is not on disk", diagram.id), diagram.line});
  }
}

// Runs for the page being checked, for link targets and for embed targets, so the three see
// blocks, keys and ids alike. A file that cannot be read is rendered as empty text, without an
// error from here.
PageRendering render_checked_page(const BookCheck& check, const CheckedPage& page) {
  PageRendering rendering;
  if (auto text = read_diagram_file(page.source)) rendering.source = std::move(*text);
  render::PageSource source;
  source.text = rendering.source;
  // The shown file, not the page's own, so relative paths start where the text lives.
  source.file_path = page.source;
  source.root = check.root;
  source.lookups = &check.lookups;
  source.is_diagram_extension = check.is_diagram_extension;
  source.formats = &check.formats;
  source.block_plugins = built_in_block_plugins();
  source.picture_checksums = check.picture_checksums;
  rendering.page = render::read_columns(source);
  // Has to run before check_plugin_block_group, which takes a view block's diagnostics from the
  // block and does not parse it again.
  read_view_blocks(rendering.page);
  add_page_warnings(rendering.page);
  read_page_diagrams(check.formats, rendering.page);
  return rendering;
}

// The empty fourth field is the file, which leaves the line to count in the page. Checks that
// point into a request or diagram file set the file and the line themselves.
Finding page_finding(const CheckedPage& page, Severity severity, std::string message,
                     std::optional<std::uint32_t> line) {
  return Finding{severity, std::move(message), page.id, std::nullopt, line};
}

std::optional<std::uint32_t> shifted(std::uint32_t start, std::optional<std::uint32_t> line) {
  if (!line) return std::nullopt;
  return start + *line;
}

// The marks and notes of one code block that lie on no line of it.
std::vector<std::string> code_block_messages(const render::CodeBlock& block) {
  // Pairs the number a reader sees with the line's text. The pointers lead into block.lines, so
  // the block must outlive this list.
  std::vector<std::pair<std::uint32_t, const std::string*>> numbered;  // number, line text
  if (block.diff) {
    render::DiffNumbering state{true, block.start};
    std::vector<render::DiffLine> lines;
    render::number_diff_lines(block.lines, state, lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // Lines without a number, such as removed ones, are left out, so a mark or note on them is
      // reported. The index works for both lists because the numbering gives one entry per line.
      if (lines[i].numbered) numbered.emplace_back(lines[i].new_number, &block.lines[i]);
    }
  } else {
    std::uint32_t number = block.start;
    for (const auto& line : block.lines) numbered.emplace_back(number++, &line);
  }
  // front and back exist only in a list that is not empty, hence the case of its own for a block
  // without numbered lines.
  const std::string range = numbered.empty()
                                ? "no lines"
                                : fmt::format("lines {} to {}", numbered.front().first, numbered.back().first);
  auto find_line = [&](std::uint32_t number) -> const std::string* {
    for (const auto& [n, text] : numbered) {
      if (n == number) return text;
    }
    return nullptr;
  };
  std::vector<std::string> messages;
  for (std::size_t i = 0; i < block.marks.size(); ++i) {
    if (find_line(block.marks[i]) != nullptr) continue;
    messages.push_back(fmt::format(
        "mark {} is on line {}, the block has {}{}", i + 1, block.marks[i], range,
        block.diff ? "; in a diff a mark counts by the new version and cannot sit on a removed line" : ""));
  }
  for (const auto& note : block.notes) {
    if (const std::string* line = find_line(note.line)) {
      // A plain, case-sensitive search for the token within the line; part of a longer word is
      // enough.
      if (line->find(note.token) == std::string::npos)
        messages.push_back(fmt::format("the note's token `{}` is not in line {}", note.token, note.line));
    } else {
      messages.push_back(fmt::format("the note on `{}` is on line {}, the block has {}", note.token, note.line, range));
    }
  }
  return messages;
}

// Reads the page's file again and works on the raw text, not on the rendering. A file that cannot
// be read ends the check without a finding.
void check_code_marks(BookCheck& check, const CheckedPage& page) {
  auto text = read_diagram_file(page.source);
  if (!text) return;
  for (const auto& block : render::read_code_marks(*text)) {
    for (auto& message : code_block_messages(block))
      check.findings.push_back(page_finding(page, Severity::warning, "code block: " + message, block.line));
  }
}

void check_plugin_block_group(BookCheck& check, const CheckedPage& page, const render::RenderedPage& rendered,
                              bool views) {
  for (const auto& block : rendered.blocks) {
    // With `views` true this keeps the view blocks, with false the others, so the two passes
    // together visit each plugin block once.
    if (!block.plugin || (block.plugin->plugin == "view") != views) continue;
    const auto& plugin = *block.plugin;
    std::vector<Diagnostic> diagnostics;
    if (plugin.plugin == "view") {
      diagnostics = plugin.diagnostics;
    } else if (plugin.plugin == "queue") {
      diagnostics = check_queue_block(plugin.source);
    } else if (plugin.plugin == "setup") {
      diagnostics = check_setup_block(plugin.source);
    } else if (plugin.plugin == "progress") {
      diagnostics = check_progress_block(plugin.source);
    } else {
      // The remaining plugins have no check here; http, questions and embed blocks are handled by
      // functions of their own.
      continue;
    }
    for (const auto& diagnostic : diagnostics) {
      check.findings.push_back(page_finding(page, diagnostic.severity,
                                            fmt::format("{} {}: {}", plugin.plugin, block.key, diagnostic.message),
                                            block.start_line + diagnostic.line.value_or(0)));
    }
  }
}

// View blocks first, then queue, setup and progress blocks, each group in page order.
void check_plugin_blocks(BookCheck& check, const CheckedPage& page, const render::RenderedPage& rendered) {
  for (bool views : {true, false}) check_plugin_block_group(check, page, rendered, views);
}

// The requests of http blocks and of request files a page shows. A finding of a request
// file points into that file, with its own line.
void check_http_blocks(BookCheck& check, const CheckedPage& page, const render::RenderedPage& rendered) {
  // For a book folder this is the folder, for a single page the folder around it: /a/book stays
  // /a/book, /a/guide.md gives /a. Request files are looked up from here, not from the page's
  // folder.
  const stdfs::path book_folder =
      is_plain_directory(check.path) ? check.path : (check.path.has_parent_path() ? check.path.parent_path() : check.path);
  const stdfs::path page_folder = page.source.has_parent_path() ? page.source.parent_path() : book_folder;
  for (const auto& block : rendered.blocks) {
    if (!block.plugin || block.plugin->plugin != "http") continue;
    const auto& plugin = *block.plugin;
    // A block that could not be read gets this one error; there is no usable body to check
    // further.
    if (plugin.error) {
      check.findings.push_back(page_finding(page, Severity::error, fmt::format("http {}: {}", block.key, *plugin.error),
                                            block.start_line));
      continue;
    }
    std::optional<stdfs::path> request_file;
    if (plugin.data && plugin.data->is_object()) {
      const json::value* file = plugin.data->get_object().if_contains("file");
      // With a `file` given as a string, the findings belong to that file. An absolute name
      // replaces the book folder when the two paths are joined.
      if (file != nullptr && file->is_string()) request_file = book_folder / std::string_view(file->get_string());
    }
    for (const auto& diagnostic : requests::check_http_block(plugin.source, plugin.data, book_folder, page_folder)) {
      Finding finding = page_finding(page, diagnostic.severity,
                                     fmt::format("http {}: {}", block.key, diagnostic.message), std::nullopt);
      if (request_file) {
        // The line already counts in the request file, so the block's place in the page must not
        // be added.
        finding.file = *request_file;
        finding.line = diagnostic.line;
      } else {
        finding.line = shifted(block.start_line, diagnostic.line);
      }
      check.findings.push_back(std::move(finding));
    }
  }
}

void check_questions_blocks(BookCheck& check, const CheckedPage& page, const render::RenderedPage& rendered) {
  std::unordered_set<std::string> ids;
  for (const auto& block : rendered.blocks) {
    if (!block.plugin || block.plugin->plugin != "questions") continue;
    auto questions = questions::read_questions_block(block.plugin->source);
    for (const auto& diagnostic : questions.diagnostics) {
      check.findings.push_back(page_finding(page, diagnostic.severity,
                                            fmt::format("questions {}: {}", block.key, diagnostic.message),
                                            shifted(block.start_line, diagnostic.line)));
    }
    // insert fails from the second block on, so three blocks with one id give two errors and the
    // first stays free of one. A block without an id cannot clash.
    if (questions.id && !ids.insert(*questions.id).second) {
      check.findings.push_back(page_finding(
          page, Severity::error, fmt::format("two questions blocks on the page have the id `{}`", *questions.id),
          block.start_line));
    }
  }
}

void check_block_ids(BookCheck& check, const CheckedPage& page, const render::RenderedPage& rendered) {
  std::unordered_set<std::string> seen;
  for (const auto& block : rendered.blocks) {
    // Questions blocks are left to check_questions_blocks, or a doubled id among them would be
    // reported twice.
    if (!block.id || (block.plugin && block.plugin->plugin == "questions")) continue;
    if (!seen.insert(*block.id).second)
      check.findings.push_back(page_finding(
          page, Severity::error, fmt::format("two blocks on the page have the id `{}`", *block.id), block.start_line));
  }
}

Finding embed_finding(const CheckedPage& page, Severity severity, const model::PageBlock& block, std::string_view message,
                      std::optional<std::uint32_t> line) {
  return page_finding(page, severity, fmt::format("embed {}: {}", block.key, message), line);
}

// An embed block's body, the block it names (rendering the target page), and whether it
// shows itself or names its block by a key that moves.
void check_embed_blocks(BookCheck& check, const CheckedPage& page, const render::RenderedPage& rendered) {
  // Targets are resolved through the loaded book, so without one there is nothing to check.
  if (check.book == nullptr) return;
  // Builds the same record from a book page as check_book builds from the outline, then renders
  // it. The reference to `check` holds because the callback is used within this call only.
  const book::PageRenderer render_target = [&check](const book::Page& target) {
    CheckedPage checked{target.id, target.path, target.file ? *target.file : target.path, target.linked,
                        target.file_label, target.missing};
    return render_checked_page(check, checked).page;
  };
  const stdfs::path page_folder = page.source.has_parent_path() ? page.source.parent_path() : check.root;
  for (std::size_t index = 0; index < rendered.blocks.size(); ++index) {
    const auto& block = rendered.blocks[index];
    if (!block.plugin || block.plugin->plugin != "embed") continue;
    const std::string& source = block.plugin->source;
    // The form of the reference is judged first, and its findings are errors. A reference that can
    // still be read goes on to be resolved.
    for (const auto& finding : render::parse_block_reference(source)) {
      check.findings.push_back(
          embed_finding(page, Severity::error, block, finding.message, block.start_line + finding.line.value_or(0)));
    }
    auto reference = render::read_embed_reference(source);
    // Without an anchor no single block is named, so there is none to resolve.
    if (!reference || !reference->anchor) continue;
    auto resolved = book::resolve_block_reference(*check.book, render_target, page_folder,
                                                  book::BlockReference{reference->page, reference->anchor});
    if (const auto* refusal = std::get_if<book::BlockRefusal>(&resolved)) {
      // An archived target is a warning and does not fail the book; other refusals do.
      check.findings.push_back(embed_finding(page, refusal->archived ? Severity::warning : Severity::error, block,
                                             refusal->message, block.start_line));
      continue;
    }
    const auto& target = std::get<book::ResolvedBlock>(resolved);
    // The target may span several blocks, so the whole range is compared: an embed at index 4
    // whose target runs from 2 to 5 lies within it and would show itself. The indices can be
    // compared only when both belong to the same page.
    if (target.page.id == page.id && index >= target.block.first && index <= target.block.last) {
      check.findings.push_back(embed_finding(page, Severity::error, block, "the block shows itself", block.start_line));
    } else if (target.by_key) {
      check.findings.push_back(embed_finding(
          page, Severity::warning, block,
          fmt::format("`{}` is a key and moves when a block is added above it, give the block an id with "
                      "`<!-- zenip: id ... -->`",
                      *reference->anchor),
          block.start_line));
    }
  }
}

// Whether an id directive anywhere in the text declares `name`.
bool declares_id(std::string_view source, std::string_view name) {
  std::size_t at = 0;
  while ((at = source.find("<!--", at)) != std::string_view::npos) {
    std::size_t end = source.find("-->", at + 4);
    // A comment that is never closed ends the search, since no complete directive can follow it.
    if (end == std::string_view::npos) return false;
    // The piece runs from the opening sign to the end of the closing one: in "<!-- x -->" at 0 the
    // close is found at 7, which gives 10 characters.
    if (auto id = render::directive_id(source.substr(at, end + 3 - at)); id && *id == name) return true;
    at = end + 3;
  }
  return false;
}

// Whether the page's raw HTML holds an element the browser reaches as `#name` (an
// `<a id>`, a `<span id>`, an `<a name>`). Pieces of HTML that follow each other are
// read together: a tag may run over the lines of an HTML block.
bool html_declares_id(std::string_view source, std::string_view name) {
  render::ParsedMarkdown parsed = render::parse_markdown(source);
  std::string run;
  // Judges the HTML collected so far and empties it, so that pieces separated by other content are
  // not joined into one tag.
  auto run_holds = [&] {
    bool holds = false;
    if (!run.empty()) {
      for (const auto& id : render::html_ids(run)) holds = holds || id == name;
    }
    run.clear();
    return holds;
  };
  for (const auto& event : parsed.events()) {
    if (event.kind == render::EventKind::html || event.kind == render::EventKind::inline_html) {
      run.append(event.text);
    } else if (run_holds()) {
      // Any other event ends the run. For a tag split into `<a` and `id="x">`, the id is found
      // only because both pieces were joined before this point.
      return true;
    }
  }
  // HTML at the very end of the page has no event after it and is judged here.
  return run_holds();
}

bool names_a_place(const PageRendering& target, std::string_view fragment) {
  for (const auto& block : target.page.blocks) {
    // A fragment may be a block's key, its id or its slug. An absent id equals no name.
    if (block.key == fragment || block.id == fragment || block.slug == fragment) return true;
  }
  // The text is searched only when no block matched, and parsed again for HTML ids last, as that
  // is the most work.
  return declares_id(target.source, fragment) || html_declares_id(target.source, fragment);
}

void check_links(BookCheck& check, std::size_t page_index, const PageRendering& rendering) {
  const CheckedPage& page = check.pages[page_index];
  const stdfs::path page_folder = page.source.has_parent_path() ? page.source.parent_path() : check.root;
  render::ParsedMarkdown parsed = render::parse_markdown(rendering.source);
  for (const auto& event : parsed.events()) {
    if (!event.starts(render::Tag::link)) continue;
    // The event that starts a link carries its destination as text. "two.md#setup" is cut at 6
    // into "two.md" and "setup"; a link without "#" names no place and is skipped.
    std::string_view destination = event.text;
    auto hash = destination.find('#');
    if (hash == std::string_view::npos) continue;
    std::string_view file_part = destination.substr(0, hash);
    std::string_view fragment_part = destination.substr(hash + 1);
    // Leaves out what is not a place in a page of this book: a scheme such as "https:", a path
    // from the root, an empty fragment and the "place:" form. The test sees the link as written,
    // before percent signs are decoded.
    if (file_part.find(':') != std::string_view::npos || file_part.starts_with('/') || fragment_part.empty() ||
        fragment_part.starts_with("place:"))
      continue;
    std::optional<std::size_t> target_index;
    std::string decoded_file = render::percent_decode_link(file_part);
    if (decoded_file.empty()) {
      // A bare "#setup" points into the page that holds it.
      target_index = page_index;
    } else {
      if (!decoded_file.ends_with(".md") && !decoded_file.ends_with(".markdown")) continue;
      stdfs::path wanted = render::join_lexically(page_folder, decoded_file);
      for (std::size_t i = 0; i < check.pages.size(); ++i) {
        // A page that shows another file can be linked by either path. The first match in the
        // book's order is taken.
        if (check.pages[i].path == wanted || check.pages[i].source == wanted) {
          target_index = i;
          break;
        }
      }
      // A page that is not in this book cannot be judged, so the link gets no finding.
      if (!target_index) continue;
    }
    const bool same_page = check.pages[*target_index].id == page.id;
    // Lives outside the condition because `target` refers into it until the end of this round. The
    // page's own rendering is reused for links to itself.
    std::optional<PageRendering> other;
    if (!same_page) other = render_checked_page(check, check.pages[*target_index]);
    const PageRendering& target = same_page ? rendering : *other;
    std::string fragment = render::percent_decode_link(fragment_part);
    if (names_a_place(target, fragment)) continue;
    std::string where = same_page ? "this page" : fmt::format("`{}`", check.pages[*target_index].id);
    // A dead link is a warning, so it does not fail the book.
    check.findings.push_back(page_finding(
        page, Severity::warning,
        fmt::format("the link to `{}` leads to no heading or block `{}` on {}", destination, fragment, where),
        parsed.line_of(event.begin)));
  }
}

void check_page_diagrams(BookCheck& check, const CheckedPage& page, const render::RenderedPage& rendered) {
  for (const auto& diagram : rendered.diagrams) {
    // Already reported as an error by read_page_diagrams.
    if (!diagram.exists) continue;
    ++check.diagrams;
    const DiagramFormat* format = format_by_id(check.formats, diagram.format);
    if (format == nullptr) format = &pick_format(check.formats, {}, diagram.source);
    // A fence has no file of its own, so the page's file stands as its path.
    book::Report report = check_diagram(*format, diagram.source, diagram.path ? *diagram.path : page.source);
    if (report.checked_by != "mermaid") check.checked_by = report.checked_by;
    for (const auto& diagnostic : report.diagnostics) {
      Finding finding = page_finding(page, diagnostic.severity,
                                     fmt::format("diagram {}: {}", diagram.id, diagnostic.message), std::nullopt);
      if (diagram.path) {
        finding.file = *diagram.path;
        finding.line = diagnostic.line;
      } else {
        // A fence's findings count from its first line in the page; those of a diagram file keep
        // that file's own lines.
        finding.line = shifted(diagram.line, diagnostic.line);
      }
      check.findings.push_back(std::move(finding));
    }
  }
}

void check_page(BookCheck& check, std::size_t page_index) {
  const CheckedPage& page = check.pages[page_index];
  // A missing file is a warning, and the checks still run, on empty text. `file` is tested because
  // the message reads it.
  if (page.missing && page.file) {
    check.findings.push_back(page_finding(
        page, Severity::warning,
        fmt::format("the file {} the page shows is missing, `file: {}`", page.file_label.value_or(*page.file), *page.file),
        std::nullopt));
  }
  // One rendering serves the checks below, whose order is the order of the page's findings in the
  // report.
  PageRendering rendering = render_checked_page(check, page);
  for (const auto& diagnostic : rendering.page.diagnostics)
    check.findings.push_back(page_finding(page, diagnostic.severity, diagnostic.message, diagnostic.line));
  check_code_marks(check, page);
  check_plugin_blocks(check, page, rendering.page);
  check_http_blocks(check, page, rendering.page);
  check_questions_blocks(check, page, rendering.page);
  check_block_ids(check, page, rendering.page);
  check_embed_blocks(check, page, rendering.page);
  check_links(check, page_index, rendering);
  check_page_diagrams(check, page, rendering.page);
}

}  // namespace

// A file counts by its name alone, whether or not it exists.
bool is_book_path(const stdfs::path& path) { return is_plain_directory(path) || has_page_extension(path); }

book::Report check_diagram(const DiagramFormat& format, std::string_view text, const stdfs::path& path) {
  book::Report report;
  report.path = path;
  report.format = std::string(format.id());
  // prepare gives our own reading of the text and check the checker's verdict; the cases below
  // settle which of the two holds.
  model::DiagramOutline outline = format.prepare(text);
  report.kind = outline.kind;
  report.diagnostics = std::move(outline.diagnostics);
  CheckOutcome outcome = format.check(text);
  if (std::holds_alternative<CheckPassed>(outcome)) {
    // The checker accepted the text, so its word outweighs our own errors: they stay visible as
    // warnings and the report is ok.
    for (auto& diagnostic : report.diagnostics) diagnostic.severity = Severity::warning;
    report.checked_by = format.checker().name;
  } else if (const auto* refused = std::get_if<CheckDiagnostics>(&outcome)) {
    std::set<std::optional<std::uint32_t>> error_lines;
    for (const auto& diagnostic : report.diagnostics) {
      if (diagnostic.severity == Severity::error) error_lines.insert(diagnostic.line);
    }
    for (const auto& diagnostic : refused->diagnostics) {
      if (!error_lines.contains(diagnostic.line)) report.diagnostics.push_back(diagnostic);
    }
    report.checked_by = format.checker().name;
  } else {
    // No verdict was reached, so our own diagnostics keep their severity and alone decide whether
    // the report is ok.
    report.checked_by = std::string(native_checker);
    report.unverified_reason = std::get<CheckUnverified>(outcome).reason;
  }
  report.ok = std::ranges::none_of(report.diagnostics,
                                   [](const Diagnostic& diagnostic) { return diagnostic.severity == Severity::error; });
  return report;
}

// Loads the book, collects its pages and then checks them one by one into a single report.
book::BookReport check_book(const FormatRegistry& formats, const stdfs::path& path) {
  // Declared first, as the load and the check both point to it and it has to outlive them.
  render::PictureChecksums pictures;
  book::BookLoadInputs inputs;
  inputs.formats = &formats;
  inputs.block_plugins = built_in_block_plugins();
  inputs.picture_checksums = &pictures;
  book::Book loaded = book::load_book(path, inputs);

  // The values are set by position, so a field moved in BookCheck has to move here as well. The
  // book's own path serves as root when the load gives no folder. `loaded` must stay alive while
  // the check points to it.
  BookCheck check{formats, path, loaded.dir.empty() ? path : loaded.dir, {}, {}, {}, {}, "mermaid", 0, &loaded,
                  &pictures};
  check.is_diagram_extension = [&formats](std::string_view extension) {
    for (const auto* handler : formats) {
      for (auto known : handler->extensions()) {
        if (known == extension) return true;
      }
    }
    return false;
  };
  // These concern the book as a whole, so they carry no page and no file.
  for (const auto& diagnostic : loaded.outline.diagnostics)
    check.findings.push_back(Finding{diagnostic.severity, diagnostic.message, {}, {}, diagnostic.line});
  for (const auto& entry : loaded.outline.pages) {
    check.lookups.page_ids.insert(entry.id);
    if (entry.file) check.lookups.linked_files.emplace(*entry.file, entry.id);
    check.pages.push_back(CheckedPage{entry.id, entry.path, entry.file ? *entry.file : entry.path, entry.linked,
                                      entry.file_label, entry.missing});
  }
  // A loop of its own, because links and embeds look up other pages: the list has to be complete
  // first. The checks also hold references into it, which adding a page could make invalid.
  for (std::size_t i = 0; i < check.pages.size(); ++i) check_page(check, i);

  book::BookReport report;
  report.path = path;
  report.format = "book";
  report.pages = check.pages.size();
  report.diagrams = check.diagrams;
  report.checked_by = std::move(check.checked_by);
  report.findings = std::move(check.findings);
  report.ok = std::ranges::none_of(report.findings,
                                   [](const Finding& finding) { return finding.severity == Severity::error; });
  return report;
}

book::Validation validate_path(const FormatRegistry& formats, const stdfs::path& path,
                               const std::optional<std::string>& format) {
  // "book" and an unknown format id both leave this null, and the path then decides. A known
  // diagram format wins over the path, so a ".md" file is then checked as one diagram.
  const DiagramFormat* named = format && *format != "book" ? format_by_id(formats, *format) : nullptr;
  stdfs::path absolute = absolute_path(path);
  std::error_code error;
  (void)fs::status(absolute, error);
  // A path whose status cannot be read goes on as a diagram and ends in the "cannot read" report
  // below, not in the book loader.
  if (named == nullptr && !error && is_book_path(absolute)) return check_book(formats, absolute);

  auto text = read_diagram_file(absolute);
  if (text) {
    // Without a named format, the path and the text together choose one.
    const DiagramFormat& chosen = named != nullptr ? *named : pick_format(formats, absolute, *text);
    return check_diagram(chosen, *text, absolute);
  }
  // The text could not be read, so the path alone chooses the format the report names. The caller
  // gets a failed report and no exception.
  const DiagramFormat& chosen = named != nullptr ? *named : pick_format(formats, absolute, {});
  book::Report report;
  report.ok = false;
  report.path = absolute;
  report.format = std::string(chosen.id());
  report.checked_by = std::string(native_checker);
  report.unverified_reason = "there is nothing to hand the renderer";
  report.diagnostics.push_back({Severity::error, "cannot read the diagram: " + text.error(), std::nullopt});
  return report;
}

}  // namespace zenip::validate
