/*
 * Parses XML with Expat into a flat list of nodes in document order. read_xml creates the parser,
 * registers TreeBuilder's static callbacks with the builder as user data, and feeds the text in
 * pieces; the callbacks append nodes and keep a stack of open elements. A node's descendants take
 * up the positions right after it up to its subtree_end, and the lookups in XmlTree rely on this.
 * A refused construct or a parse error ends the read with a fault instead of a tree.
 */
#include "format/svg/xml_tree.hpp"

#include <expat.h>

#include <limits>

namespace zenip::format::svg {
namespace {

// Expat names a namespaced name "uri<separator>local".
constexpr char namespace_separator = '\x01';

// A name without a namespace has no separator and is kept whole. The prefix a document chooses
// makes no difference: `svg:rect` and `rect` both become `rect`.
std::string local_name(const XML_Char* name) {
  std::string_view whole(name);
  auto separator = whole.rfind(namespace_separator);
  return std::string(separator == std::string_view::npos ? whole : whole.substr(separator + 1));
}

// Expat holds a plain pointer to this object during parsing, so it must stay in place until the
// last XML_Parse call returns.
class TreeBuilder {
 public:
  explicit TreeBuilder(XML_Parser parser) : parser_(parser) {}

  static void XMLCALL on_start(void* self, const XML_Char* name, const XML_Char** attributes) {
    static_cast<TreeBuilder*>(self)->start(name, attributes);
  }
  static void XMLCALL on_end(void* self, const XML_Char*) { static_cast<TreeBuilder*>(self)->end(); }
  static void XMLCALL on_text(void* self, const XML_Char* text, int length) {
    // Expat's text is not null-terminated, so the length has to be used.
    static_cast<TreeBuilder*>(self)->add_text(std::string_view(text, static_cast<std::size_t>(length)));
  }
  // Comments get a node of their own and split the text around them: `a<!--x-->b` becomes three
  // nodes, text, other and text.
  static void XMLCALL on_comment(void* self, const XML_Char*) { static_cast<TreeBuilder*>(self)->add_other(); }
  static void XMLCALL on_instruction(void* self, const XML_Char*, const XML_Char*) {
    static_cast<TreeBuilder*>(self)->add_other();
  }
  // A document type declaration could declare entities that expand without bound or
  // name outside files: reading stops at its start.
  static void XMLCALL on_doctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<TreeBuilder*>(self)->refuse("a document type declaration is not allowed");
  }
  static void XMLCALL on_entity(void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                const XML_Char*, const XML_Char*, const XML_Char*) {
    static_cast<TreeBuilder*>(self)->refuse("an entity declaration is not allowed");
  }
  static int XMLCALL on_external_entity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*,
                                        const XML_Char*) {
    return XML_STATUS_ERROR;  // never load an outside file
  }

  XmlTree tree_;
  std::optional<XmlFault> refused_;

 private:
  void start(const XML_Char* name, const XML_Char** attributes) {
    text_open_ = false;
    XmlNode node;
    node.kind = XmlNode::Kind::element;
    node.name = local_name(name);
    // Expat passes names and values in turn, ended by a null pointer.
    for (std::size_t i = 0; attributes[i]; i += 2) node.attributes.emplace_back(local_name(attributes[i]), attributes[i + 1]);
    // The root has no open parent and gets 0, its own position.
    node.parent = open_.empty() ? 0 : open_.back();
    node.start_byte = static_cast<std::size_t>(XML_GetCurrentByteIndex(parser_));
    // The size before the push is the position the new node is about to take.
    open_.push_back(tree_.nodes.size());
    tree_.nodes.push_back(std::move(node));
  }

  void end() {
    text_open_ = false;
    auto& node = tree_.nodes[open_.back()];
    // The start of the end tag plus its length is the position just past the element: for
    // `<g></g>` at 0, 3 + 4 = 7.
    node.end_byte = static_cast<std::size_t>(XML_GetCurrentByteIndex(parser_) + XML_GetCurrentByteCount(parser_));
    // Known only now, when all descendants have been appended.
    node.subtree_end = tree_.nodes.size();
    open_.pop_back();
  }

  // Expat may deliver one run of text in several calls. text_open_ joins them into one node, so
  // first_child finds the whole run and not a fragment.
  void add_text(std::string_view text) {
    if (open_.empty()) return;
    if (!text_open_) {
      XmlNode node;
      node.kind = XmlNode::Kind::text;
      node.parent = open_.back();
      tree_.nodes.push_back(std::move(node));
      tree_.nodes.back().subtree_end = tree_.nodes.size();
      text_open_ = true;
    }
    // The last node is the open text node, because any other node and the end of an element clear
    // text_open_.
    tree_.nodes.back().text += text;
  }

  void add_other() {
    text_open_ = false;
    // Comments and instructions outside the root are dropped, so node 0 is the root element.
    if (open_.empty()) return;
    XmlNode node;
    node.kind = XmlNode::Kind::other;
    node.parent = open_.back();
    tree_.nodes.push_back(std::move(node));
    tree_.nodes.back().subtree_end = tree_.nodes.size();
  }

  void refuse(std::string description) {
    // The first refusal is kept, with the line where it happened. Stopping makes XML_Parse return
    // an error, and read_xml then reports this fault.
    if (!refused_) refused_ = XmlFault{std::move(description), static_cast<std::uint32_t>(XML_GetCurrentLineNumber(parser_))};
    XML_StopParser(parser_, XML_FALSE);
  }

  XML_Parser parser_;
  // Positions and not pointers, since the node list moves its elements as it grows.
  std::vector<std::size_t> open_;
  bool text_open_ = false;
};

// Frees the parser on every way out of read_xml. A copy would free it twice.
struct ParserOwner {
  XML_Parser parser;
  ~ParserOwner() { XML_ParserFree(parser); }
};

}  // namespace

// The view points into the node and lasts only as long as it does. Names are compared without
// their namespace, and the first match wins.
std::optional<std::string_view> XmlNode::attribute(std::string_view local_name) const {
  for (const auto& [name, value] : attributes) {
    if (name == local_name) return std::string_view(value);
  }
  return std::nullopt;
}

std::optional<std::size_t> XmlTree::first_child(std::size_t node) const {
  // A node without children has its subtree_end right after itself.
  if (node + 1 < nodes[node].subtree_end) return node + 1;
  return std::nullopt;
}

std::optional<std::size_t> XmlTree::first_child_element(std::size_t node, std::string_view name) const {
  // Jumping to a child's subtree_end skips everything inside it, so only direct children are
  // compared.
  for (std::size_t child = node + 1; child < nodes[node].subtree_end; child = nodes[child].subtree_end) {
    if (nodes[child].kind == XmlNode::Kind::element && nodes[child].name == name) return child;
  }
  return std::nullopt;
}

std::expected<XmlTree, XmlFault> read_xml(std::string_view text) {
  ParserOwner owner{XML_ParserCreateNS(nullptr, namespace_separator)};
  if (!owner.parser) return std::unexpected(XmlFault{"out of memory", 1});
  XML_Parser parser = owner.parser;
  TreeBuilder builder(parser);
  XML_SetUserData(parser, &builder);
  XML_SetElementHandler(parser, &TreeBuilder::on_start, &TreeBuilder::on_end);
  XML_SetCharacterDataHandler(parser, &TreeBuilder::on_text);
  XML_SetCommentHandler(parser, &TreeBuilder::on_comment);
  XML_SetProcessingInstructionHandler(parser, &TreeBuilder::on_instruction);
  XML_SetStartDoctypeDeclHandler(parser, &TreeBuilder::on_doctype);
  XML_SetEntityDeclHandler(parser, &TreeBuilder::on_entity);
  XML_SetExternalEntityRefHandler(parser, &TreeBuilder::on_external_entity);
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);

  // Fed in pieces, since one call takes at most an int's worth of bytes.
  constexpr std::size_t piece = std::size_t{1} << 24;
  std::size_t at = 0;
  // Runs at least once, so an empty text also reaches Expat as a final piece and is reported as an
  // error. A text of 20,000,000 bytes goes in as 16,777,216 and then 3,222,784, and only the
  // second piece is marked as last.
  do {
    auto size = std::min(piece, text.size() - at);
    bool last = at + size == text.size();
    if (XML_Parse(parser, text.data() + at, static_cast<int>(size), last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
      // A refusal has its own description; Expat's code would only say that parsing was aborted.
      if (builder.refused_) return std::unexpected(*builder.refused_);
      return std::unexpected(XmlFault{XML_ErrorString(XML_GetErrorCode(parser)),
                                      static_cast<std::uint32_t>(XML_GetCurrentLineNumber(parser))});
    }
    at += size;
  } while (at < text.size());
  if (builder.tree_.nodes.empty()) return std::unexpected(XmlFault{"no element found", 1});
  return std::move(builder.tree_);
}

}  // namespace zenip::format::svg
