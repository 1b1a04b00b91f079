/*
 * Reads diagram text line by line into class nodes, relation edges and brace errors. A single
 * piece of state, the class whose body is open, decides whether a line is taken as a body line or
 * as a statement. Statements are tried in a fixed order: closing brace, namespace, class
 * declaration, member line, relation. Nodes are found and added through a shared name index, so
 * later lines can add to a class seen earlier, and the results move to the outline once the whole
 * text is read.
 */
#include "format/mermaid/class_diagram.hpp"

#include <array>

#include "core/text.hpp"
#include "format/chars.hpp"
#include "format/outline.hpp"

namespace zenip::format::mermaid {
namespace {

struct ClassRelation {
  std::string_view op;
  std::string_view relation;
};

// Searched in this order; the first row found anywhere in the line wins.
constexpr std::array<ClassRelation, 14> class_relations{{
    {"<|--", "inheritance"}, {"--|>", "inheritance"}, {"<|..", "realization"}, {"..|>", "realization"},
    {"*--", "composition"}, {"--*", "composition"}, {"o--", "aggregation"}, {"--o", "aggregation"},
    {"<--", "association"}, {"-->", "association"}, {"<..", "dependency"}, {"..>", "dependency"},
    {"--", "link"}, {"..", "dashed-link"},
}};

// Removes repeated quotes at either end, so a text made only of quotes becomes empty.
std::string_view strip_quotes(std::string_view text) {
  while (text.starts_with('"')) text.remove_prefix(1);
  while (text.ends_with('"')) text.remove_suffix(1);
  return text;
}

// Serves one text: its state is not reset between reads, and the three public vectors are to be
// taken after `read` returns.
class ClassReader {
 public:
  explicit ClassReader(bool class_kind) : class_kind_(class_kind) {}

  void read(std::string_view text) {
    for (const auto& line : diagram_lines(text)) {
      line_ = line.number;
      auto trimmed = text::trim(cut_comment(line.text));
      if (trimmed.empty()) continue;
      if (body_) {
        read_body_line(trimmed);
      } else {
        read_statement(trimmed);
      }
    }
    // Unlike a stray `}`, this is reported for every diagram kind. It points at the line where the
    // class starts, not at the end of the text.
    if (body_) diagnostics_.push_back(error_at("unclosed class body, a `}` is missing", nodes_[*body_].start_line));
  }

  std::vector<model::OutlineNode> nodes_;
  std::vector<model::OutlineEdge> edges_;
  std::vector<model::Diagnostic> diagnostics_;

 private:
  void read_body_line(std::string_view line) {
    auto& node = nodes_[*body_];
    // Set before the line is examined, so the closing brace's own line belongs to the class.
    node.end_line = line_;
    if (line.starts_with('}')) {
      body_.reset();
    } else if (auto annotation = read_annotation(line)) {
      node.stereotype = std::move(annotation);
    } else {
      node.members.emplace_back(line);
    }
  }

  // The order matters: "class A" and "namespace N" must be taken before the looser member and
  // relation forms see them. Braces of class bodies do not arrive here, since body lines are
  // handled elsewhere, so `depth_` counts namespaces only.
  void read_statement(std::string_view line) {
    if (line == "}") {
      if (depth_ > 0) {
        --depth_;
        namespace_.reset();
      } else if (class_kind_) {
        diagnostics_.push_back(error_at("a `}` with no class body or namespace to close", line_));
      }
      return;
    }
    if (line.starts_with("namespace ")) {
      ++depth_;
      namespace_ = std::string(text::trim(strip_trailing(line.substr(10), '{')));
      return;
    }
    if (line.starts_with("class ")) {
      declare_class(line.substr(6));
      return;
    }
    auto colon = line.find(':');
    if (colon != std::string_view::npos) {
      // A name without spaces before the first colon makes a member line: "Duck : +swim()" adds
      // "+swim()" to Duck. In "A --> B : uses" the part before the colon has spaces, so the line
      // goes on to the relations.
      auto name = text::trim(line.substr(0, colon));
      if (!name.empty() && name.find(' ') == std::string_view::npos) {
        read_member_line(name, text::trim(line.substr(colon + 1)));
        return;
      }
    }
    read_relation(line);
  }

  std::optional<std::string_view> group() const {
    if (!namespace_) return std::nullopt;
    return std::string_view(*namespace_);
  }

  // `class Shape["A shape"] {` gives key Shape and label "A shape", and opens a body. For
  // `List~int~` the key keeps the type part while the label is List. The bracket is looked for
  // first, so a written label wins over one derived from `~`.
  void declare_class(std::string_view rest) {
    rest = text::trim(rest);
    bool opens_body = rest.ends_with('{');
    auto declaration = text::trim(strip_trailing(rest, '{'));
    std::string_view key = declaration;
    std::optional<std::string_view> label;
    if (auto bracket = declaration.find('['); bracket != std::string_view::npos) {
      key = text::trim(declaration.substr(0, bracket));
      label = strip_quotes(text::trim(strip_trailing(declaration.substr(bracket + 1), ']')));
    } else if (auto tilde = declaration.find('~'); tilde != std::string_view::npos) {
      label = declaration.substr(0, tilde);
    }
    auto at = add_node(nodes_, index_, key, label, group(), line_);
    // Kept as a position and not a pointer, because adding nodes may move the vector's contents.
    if (opens_body) body_ = at;
  }

  void read_member_line(std::string_view name, std::string_view member) {
    if (auto annotation = read_annotation(member)) {
      auto at = add_node(nodes_, index_, name, std::nullopt, group(), line_);
      nodes_[at].stereotype = std::move(annotation);
      return;
    }
    // Keeps lines of other diagram kinds from making odd classes: an unknown name must look like a
    // class name, while one already indexed is accepted as it is. Annotations are handled above,
    // before this test.
    if (!index_.contains(std::string(name)) && !is_class_name(name)) return;
    auto at = add_node(nodes_, index_, name, std::nullopt, group(), line_);
    nodes_[at].members.emplace_back(member);
    nodes_[at].end_line = line_;
  }

  void read_relation(std::string_view line) {
    std::optional<std::string> label;
    std::string_view searched = line;
    // The label is cut off first so that operators inside it are not found: "A .. B : uses --> C"
    // stays a dashed link labelled "uses --> C".
    if (auto spaced = line.find(" : "); spaced != std::string_view::npos) {
      auto text = text::trim(line.substr(spaced + 3));
      if (!text.empty()) label = std::string(text);
      searched = line.substr(0, spaced);
    }
    for (const auto& row : class_relations) {
      auto at = searched.find(row.op);
      if (at == std::string_view::npos) continue;
      auto left = read_relation_end(searched.substr(0, at));
      auto right = read_relation_end(searched.substr(at + row.op.size()));
      // Ends the search instead of trying later rows, so a line whose first matching operator has
      // unusable ends yields no edge and no nodes.
      if (!is_class_name(left) || !is_class_name(right)) return;
      add_node(nodes_, index_, left, std::nullopt, group(), line_);
      add_node(nodes_, index_, right, std::nullopt, group(), line_);
      // The ends keep their written order and only the arrow tells the direction: "A <|-- B" goes
      // from A to B with a backward arrow.
      edges_.push_back({.from = left, .to = right, .relation = std::string(row.relation),
                        .arrow = row.op.starts_with('<') ? model::Arrow::backward : model::Arrow::forward,
                        .label = std::move(label), .index = 0, .line = line_});
      return;
    }
  }

  bool class_kind_;
  NodeIndex index_;
  std::optional<std::size_t> body_;  // the class whose body is being read
  std::size_t depth_ = 0;
  std::optional<std::string> namespace_;
  std::uint32_t line_ = 0;
};

}  // namespace

// For "<<interface>>" the marks are at 0 and 11, so 9 characters from offset 2 are taken. "<<>>"
// gives an empty string, which is not the same as none.
std::optional<std::string> read_annotation(std::string_view text) {
  auto open = text.find("<<");
  if (open == std::string_view::npos) return std::nullopt;
  auto close = text.find(">>", open + 2);
  if (close == std::string_view::npos) return std::nullopt;
  return std::string(text::trim(text.substr(open + 2, close - open - 2)));
}

// Where the quotes stand tells the side: `Customer "1"` keeps what precedes them, and `"many"
// Order;` starts with them, so what follows is kept, giving Order. A lone quote is left in place,
// and `is_class_name` then turns the text down.
std::string read_relation_end(std::string_view text) {
  text = text::trim(text);
  auto first = text.find('"');
  auto second = first == std::string_view::npos ? first : text.find('"', first + 1);
  if (second != std::string_view::npos) text = first > 0 ? text.substr(0, first) : text.substr(second + 1);
  return std::string(text::trim(strip_trailing(text::trim(text), ';')));
}

// "Foo2" passes and "2Foo" does not, as numbers are allowed only after the first character. The
// empty test must come first because `front` needs an element.
bool is_class_name(std::string_view text) {
  if (text.empty()) return false;
  auto chars = decode_chars(text);
  char32_t first = chars.front();
  if (!(first == U'_' || (first < 0x80 ? is_letter(first) : first >= 0xAA && is_letter(first)))) return false;
  for (char32_t c : chars) {
    bool fits = c == U'.' || c == U'~' || c == U'_' || (c < 0x80 ? is_alphanumeric(c)
                                                                    : (c >= 0xAA && is_letter(c)) || (c >= 0xB2 && is_number(c)));
    if (!fits) return false;
  }
  return true;
}

void parse_class_diagram(model::DiagramOutline& outline, std::string_view text) {
  ClassReader reader(outline.kind == "class");
  reader.read(text);
  outline.nodes = std::move(reader.nodes_);
  outline.edges.insert(outline.edges.end(), reader.edges_.begin(), reader.edges_.end());
  outline.diagnostics.insert(outline.diagnostics.end(), reader.diagnostics_.begin(), reader.diagnostics_.end());
}

}  // namespace zenip::format::mermaid
