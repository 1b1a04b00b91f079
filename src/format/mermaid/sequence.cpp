/*
 * Reads a diagram line by line, cuts each line into statements at `;` and offers every statement
 * to a fixed chain of readers until one accepts it. SequenceReader carries the state between
 * statements: the stack of open blocks, the title of the current box, the line number, and an
 * index from participant name to node. Declarations and messages both go through add_node, so a
 * participant has one node whether it is declared, mentioned or both. Blocks still open after the
 * last line become errors. parse_sequence_diagram runs a fresh reader per call and hands its
 * results to the outline.
 */
#include "format/mermaid/sequence.hpp"

#include <array>
#include <fmt/format.h>

#include "core/text.hpp"
#include "format/chars.hpp"
#include "format/outline.hpp"

namespace zenip::format::mermaid {
namespace {

// Both views point at string literals, so they stay valid for the whole run, and read_message can
// keep a pointer to a table entry.
struct MessageArrow {
  std::string_view text;
  std::string_view relation;
};

// Tried in this order at each position: the longer forms first.
constexpr std::array<MessageArrow, 10> message_arrows{{
    {"<<-->>", "bidirectional-dotted"}, {"<<->>", "bidirectional"}, {"-->>", "reply"}, {"->>", "call"},
    {"--)", "async-reply"}, {"-)", "async"}, {"--x", "lost-reply"}, {"-x", "lost"}, {"-->", "dotted-line"},
    {"->", "line"},
}};

// match_keyword refuses a keyword followed by `_`, so `par_over` is not read as `par` even if the
// order here changes.
constexpr std::array<std::string_view, 9> block_openers{"par_over", "loop", "alt", "opt", "par",
                                                        "critical", "break", "rect", "box"};

// Accepted without effect. They are tested before messages, so an arrow in the text of a `note`
// makes no edge. `else`, `and` and `option` only divide a block, so they neither open nor close
// one.
constexpr std::array<std::string_view, 15> skipped_statements{
    "autonumber", "title", "accTitle", "accDescr", "activate", "deactivate", "destroy", "note",
    "links", "link", "properties", "details", "else", "and", "option"};

// The empty check comes first because there is no first character to look at; a bare `participant`
// therefore does not count as followed by white space.
bool starts_with_white_space(std::string_view text) { return !text.empty() && is_white_space(first_char(text)); }

// The position of " as " in `name`, ASCII letters compared without case.
std::size_t find_alias(std::string_view name) {
  // Writing the bound as `i + 4 <= size` keeps `i + 3` in range and avoids unsigned underflow for
  // names shorter than four characters. For `A as Alice` the result is 1, and the alias starts at
  // 1 + 4 = 5.
  for (std::size_t i = 0; i + 4 <= name.size(); ++i) {
    if (name[i] == ' ' && (name[i + 1] == 'a' || name[i + 1] == 'A') && (name[i + 2] == 's' || name[i + 2] == 'S') &&
        name[i + 3] == ' ') {
      return i;
    }
  }
  return std::string_view::npos;
}

class SequenceReader {
 public:
  void read(std::string_view text) {
    for (const auto& line : diagram_lines(text)) {
      // Set before any statement is read, since nodes, edges and errors all take their line from
      // it.
      line_ = line.number;
      // The comment is cut before trimming, so the blanks that stood in front of `%%` go as well.
      auto trimmed = text::trim(cut_comment(line.text));
      if (trimmed.starts_with("sequenceDiagram")) continue;
      // Counts the `;` passed on this line. Above 0 means the statement follows a semicolon, which
      // read_statement needs to decide whether unreadable text is an error.
      std::size_t number = 0;
      std::string_view rest = trimmed;
      while (true) {
        // Without a semicolon, `substr(0, npos)` takes the whole rest and the loop ends after it.
        // `A->>B: hi; there` gives `A->>B: hi` as number 0 and `there` as number 1, which is
        // reported. A trailing `;` leaves an empty piece, which is passed over.
        auto semicolon = rest.find(';');
        auto statement = text::trim(rest.substr(0, semicolon));
        if (!statement.empty()) read_statement(statement, number);
        if (semicolon == std::string_view::npos) break;
        rest.remove_prefix(semicolon + 1);
        ++number;
      }
    }
    // Whatever is left on the stack was never closed; the errors come outermost block first, each
    // at the line of its opener.
    for (const auto& block : blocks_) {
      diagnostics_.push_back(error_at(fmt::format("unclosed `{}` block, an `end` is missing", block.keyword), block.line));
    }
  }

  std::vector<model::OutlineNode> nodes_;
  std::vector<model::OutlineEdge> edges_;
  std::vector<model::Diagnostic> diagnostics_;

 private:
  struct OpenBlock {
    std::string_view keyword;
    std::uint32_t line = 0;
    bool is_box = false;
  };

  // The order of the tests matters: the first reader that accepts a statement ends the search. A
  // statement that nothing accepts is ignored when it starts the line and reported when it follows
  // a `;`.
  void read_statement(std::string_view statement, std::size_t number) {
    if (match_keyword(statement, "end")) {
      close_block();
      return;
    }
    for (auto opener : block_openers) {
      if (auto rest = match_keyword(statement, opener)) {
        blocks_.push_back({opener, line_, opener == "box"});
        if (opener == "box") {
          auto title = text::trim(*rest);
          // A box without a title leaves its participants without a group, and it also replaces
          // any title set before.
          box_ = title.empty() ? std::nullopt : std::optional<std::string>(title);
        }
        return;
      }
    }
    if (read_declaration(statement)) return;
    for (auto skipped : skipped_statements) {
      if (match_keyword(statement, skipped)) return;
    }
    if (read_message(statement)) return;
    if (number > 0) {
      diagnostics_.push_back(error_at(
          fmt::format("the `;` ends the statement, and mermaid cannot read the `{}` that follows it as one of its "
                      "own. Drop the semicolon",
                      statement),
          line_));
    }
  }

  // Closes the innermost block, whatever its keyword.
  void close_block() {
    if (blocks_.empty()) {
      diagnostics_.push_back(error_at("an `end` without a block to close", line_));
      return;
    }
    // Only the end of the box itself clears the group; the `end` of a `loop` leaves it in place.
    if (blocks_.back().is_box) box_.reset();
    blocks_.pop_back();
  }

  // Returns false without having touched the nodes, so the caller can go on and try the statement
  // as something else. `statement` is a copy here, so stripping `create` does not change what the
  // caller sees.
  bool read_declaration(std::string_view statement) {
    if (auto rest = match_keyword(statement, "create"); rest && starts_with_white_space(*rest)) {
      statement = trim_start(*rest);
    }
    bool actor = false;
    auto rest = match_keyword(statement, "participant");
    if (!rest) {
      rest = match_keyword(statement, "actor");
      actor = true;
    }
    // The white space requirement keeps participants named like the keyword usable: in `actor->>B:
    // hi` the rest starts with `-`, so the statement goes on to read_message with `actor` as the
    // sender.
    if (!rest || !starts_with_white_space(*rest)) return false;
    // Everything from the first `@` on is left out of both the id and the alias.
    auto name = text::trim(rest->substr(0, rest->find('@')));
    if (name.empty()) return false;
    std::string_view id = name;
    std::optional<std::string_view> alias;
    if (auto as = find_alias(name); as != std::string_view::npos) {
      id = text::trim(name.substr(0, as));
      alias = text::trim(name.substr(as + 4));
    }
    if (id.empty()) return false;
    // If a message already mentioned this id, the node keeps its first line and group and takes
    // only the alias, if there is one.
    auto at = add_node(nodes_, index_, id, alias, group(), line_);
    // Set after add_node so that an existing node is marked too. A later `participant` line does
    // not clear the mark.
    if (actor) nodes_[at].stereotype = "actor";
    return true;
  }

  // The view points into box_ and is good only until box_ changes; add_node copies it at once.
  std::optional<std::string_view> group() const {
    if (!box_) return std::nullopt;
    return std::string_view(*box_);
  }

  // Hyphens are allowed in names, but `<` and `>` are not, which rejects a second arrow:
  // `A->B->>C` would have the receiver `B->>C`.
  static bool is_participant_name(std::string_view name) {
    return !name.empty() && name.find_first_of("<>:;,{}@") == std::string_view::npos;
  }

  bool read_message(std::string_view statement) {
    auto colon = statement.find(':');
    if (colon == 0) return false;
    // Arrows are searched only before the colon, so `A->>B: x --> y` keeps the second arrow as
    // message text.
    std::string_view searched = statement.substr(0, colon);
    std::string_view message;
    if (colon != std::string_view::npos) {
      message = text::trim(statement.substr(colon + 1));
      // The wrapping prefixes are not part of the message; 7 and 5 are their lengths, colon
      // included.
      if (message.starts_with("nowrap:")) {
        message = text::trim(message.substr(7));
      } else if (message.starts_with("wrap:")) {
        message = text::trim(message.substr(5));
      }
    }
    const MessageArrow* arrow = nullptr;
    std::size_t at = 0;
    for (; at < searched.size() && !arrow; ++at) {
      for (const auto& candidate : message_arrows) {
        if (searched.substr(at).starts_with(candidate.text)) {
          arrow = &candidate;
          break;
        }
      }
    }
    if (!arrow) return false;
    // The loop's `++at` still runs once after a match, so this steps back onto the arrow. For
    // `A-->>B`, the match is at 1, the loop leaves `at` at 2, and this restores 1; the receiver
    // starts at 1 + 4 = 5.
    --at;
    auto sender = text::trim(searched.substr(0, at));
    // In `A->>+B` the rest is `+B`; the leading signs are taken off below so that it names the
    // same node as `B`.
    auto receiver = text::trim(searched.substr(at + arrow->text.size()));
    while (!receiver.empty() && (receiver.front() == '+' || receiver.front() == '-')) receiver.remove_prefix(1);
    receiver = text::trim(receiver);
    receiver = text::trim(receiver.substr(0, receiver.find('@')));
    // Both names are checked before anything is added, so a rejected statement leaves no node
    // behind.
    if (!is_participant_name(sender) || !is_participant_name(receiver)) return false;

    // The sender is added before the receiver, which puts new participants in order of first
    // mention. `from` is a position, not a reference, because adding a node can move the vector's
    // elements.
    auto from = add_node(nodes_, index_, sender, std::nullopt, group(), line_);
    // `A->>B: hi` gives the sender the member `->> B: hi` and an edge with the relation `call` and
    // the label `hi`.
    std::string member = fmt::format("{} {}", arrow->text, receiver);
    if (!message.empty()) member += fmt::format(": {}", message);
    nodes_[from].members.push_back(std::move(member));
    add_node(nodes_, index_, receiver, std::nullopt, group(), line_);
    model::OutlineEdge edge;
    edge.from = std::string(sender);
    edge.to = std::string(receiver);
    edge.relation = std::string(arrow->relation);
    if (!message.empty()) edge.label = std::string(message);
    edge.line = line_;
    edges_.push_back(std::move(edge));
    // The edge is kept even though the message is reported. `A->>B:` has its colon, so it gives an
    // edge without a label and no error.
    if (colon == std::string_view::npos) {
      diagnostics_.push_back(error_at(
          fmt::format("the message to `{}` has no text, and mermaid wants a `:` even for an empty one", receiver),
          line_));
    }
    return true;
  }

  // Holds positions in nodes_, which stay right because nodes are only appended, never removed or
  // reordered.
  NodeIndex index_;
  std::vector<OpenBlock> blocks_;
  std::optional<std::string> box_;
  std::uint32_t line_ = 0;
};

}  // namespace

void parse_sequence_diagram(model::DiagramOutline& outline, std::string_view text) {
  SequenceReader reader;
  reader.read(text);
  outline.nodes = std::move(reader.nodes_);
  outline.edges.insert(outline.edges.end(), reader.edges_.begin(), reader.edges_.end());
  outline.diagnostics.insert(outline.diagnostics.end(), reader.diagnostics_.begin(), reader.diagnostics_.end());
}

}  // namespace zenip::format::mermaid
