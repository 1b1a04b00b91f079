#pragma once
// A document is one thing opened in a session: a book (a folder of markdown pages or
// a markdown file read as one), a single diagram file or another file. The store
// keeps every document it ever opened, closed ones included; the answers that list
// documents and the answer that opens one carry its record first, then their own keys.
//
// Two further records of the store belong to the questions blocks of a document's
// pages: the answers drafted but not sent (QuestionsDraft) and the blocks the server
// has seen (QuestionsSeen).
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/record.hpp"
#include "core/time.hpp"
#include "model/pages/book_outline.hpp"
#include "model/conversations/comment.hpp"
#include "model/conversations/conversation_status.hpp"
#include "model/shared/diagram.hpp"
#include "model/documents/known_entry.hpp"
#include "model/pages/page.hpp"
#include "model/questions/question.hpp"
#include "model/documents/reading.hpp"

namespace zenip::model {

// Fold state of one page: a collapsible block's trimmed summary text, true when
// folded, false when the human opened it.
using PageFolds = std::map<std::string, bool>;

struct Document {
  ZENIP_RECORD_MEMBERS(Document);
  std::string id;  // "d" and the store's document counter
  std::filesystem::path path;  // absolute: the book's folder or file, or the diagram file
  std::string title;
  std::string format;  // "book", or the diagram format's id ("mermaid", "svg")
  std::optional<std::string> kind;  // the kind within the format; none for a book
  std::optional<std::string> session_id;
  time::Timestamp created_at;
  time::Timestamp updated_at;
  std::uint64_t revision = 0;  // the pages compare it to know their copy is current
  bool closed = false;         // kept in the store; can be opened again
  std::optional<Reading> reading;
  // A page key, a folder followed by "/", or "#" and a conversation id, in the
  // human's order.
  std::vector<std::string> favorites;
  std::map<std::string, PageFolds> folds;  // by page key
  bool operator==(const Document&) const;
};
const record::Struct& describe(record::Tag<Document>);

// A renamed page: favorites naming it, the reading's page and ancestors and the
// page's folds follow (folds already under the new key give way).
void rename_page(Document& document, std::string_view from, std::string_view to);

// An element of the `document.list` answer; only written.
struct DocumentListEntry {
  Document document;
  std::uint64_t unread_comments = 0;
  bool operator==(const DocumentListEntry&) const = default;
};
const record::Struct& describe(record::Tag<DocumentListEntry>);

// A thread of a document's answer, with its fingerprint when the caller asked with
// `known` (model/documents/known_entry.hpp), else without.
struct ListedComment {
  Comment entry;
  std::optional<std::string> v;
  bool operator==(const ListedComment&) const = default;
};
const record::Struct& describe(record::Tag<ListedComment>);
// The thread, or the stub of one the caller holds unchanged.
using CommentEntry = std::variant<KnownEntry, ListedComment>;
const record::Union& describe(record::Tag<CommentEntry>);

// The answer of `document.get` and `document.open`: the document, then its content;
// only written.
struct DocumentView {
  Document document;
  std::string source;  // the document's file as read
  bool exists = false;
  DiagramOutline outline;
  RenderOptions render;
  std::optional<BookOutline> book;  // for a book
  std::vector<CommentEntry> comments;
  std::optional<time::Timestamp> handed_back_at;
  // None: no statuses at all (the key is left out); an empty map is written `{}`.
  // Shared with the server's kept statuses, so an answer does not copy them.
  std::optional<Shared<std::map<std::string, ConversationStatus>>> statuses;
  // By page, then target; shared with the book, so an answer does not copy them.
  std::map<std::string, Shared<PageLinks>> links;
  std::string url;  // the server's address, "/d/" and the id
  std::uint64_t cursor = 0;  // the event cursor at the time of the answer
  bool operator==(const DocumentView&) const = default;
};
const record::Struct& describe(record::Tag<DocumentView>);

// Answers drafted in a questions block but not sent yet.
struct QuestionsDraft {
  std::string document;
  std::string page;
  std::string id;  // the questions block's id in the page
  std::map<std::string, Answer> answers;  // by question id
  time::Timestamp updated_at;
  bool operator==(const QuestionsDraft&) const = default;
};
const record::Struct& describe(record::Tag<QuestionsDraft>);

// A questions block the server has seen.
struct QuestionsSeen {
  std::string document;
  std::string block;
  time::Timestamp since;
  std::optional<time::Timestamp> gone;  // when the block was found no longer there
  bool operator==(const QuestionsSeen&) const = default;
};
const record::Struct& describe(record::Tag<QuestionsSeen>);

}  // namespace zenip::model

// Their codecs are made in model/documents/document.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Document);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::DocumentListEntry);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ListedComment);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::CommentEntry);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::DocumentView);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::QuestionsDraft);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::QuestionsSeen);
