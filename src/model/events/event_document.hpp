#pragma once
// Event payloads about the documents of a session. Each is a variant of EventPayload
// (model/events/event.hpp).
#include "core/held.hpp"
#include "core/record.hpp"
#include "model/documents/document.hpp"

namespace zenip::model {

// "document_opened": a document joined the session with a fresh id.
struct DocumentOpened {
  zenip::Held<Document> document;
  bool operator==(const DocumentOpened&) const = default;
};
const record::Struct& describe(record::Tag<DocumentOpened>);

// "document_changed": its files or its record changed, or it was opened again.
struct DocumentChanged {
  zenip::Held<Document> document;
  bool operator==(const DocumentChanged&) const = default;
};
const record::Struct& describe(record::Tag<DocumentChanged>);

// "document_closed": the envelope's document was closed.
struct DocumentClosed {
  bool operator==(const DocumentClosed&) const = default;
};
const record::Struct& describe(record::Tag<DocumentClosed>);

}  // namespace zenip::model

// Their codecs are made in model/events/event_document.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::DocumentOpened);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::DocumentChanged);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::DocumentClosed);
