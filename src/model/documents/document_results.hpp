#pragma once
// The answers of the document methods that change what the server keeps of a document:
// `document.folds` and `document.reading` (`kept`), `document.close` and
// `document.reopen` (`closed`, whether the document is closed now). Only written.
#include "core/record.hpp"

namespace zenip::model {

struct DocumentKept {
  bool kept = true;
  bool operator==(const DocumentKept&) const = default;
};
const record::Struct& describe(record::Tag<DocumentKept>);

struct DocumentCloseResult {
  bool closed = false;
  bool operator==(const DocumentCloseResult&) const = default;
};
const record::Struct& describe(record::Tag<DocumentCloseResult>);

}  // namespace zenip::model

// Their codecs are made in model/documents/document_results.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::DocumentKept);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::DocumentCloseResult);
