#pragma once
// The parameter records of the document methods and of showing a document in the pages,
// read by the server and written by the command line. Each reads by key from an object
// or by position from an array (core/record.hpp).
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "core/record.hpp"
#include "model/documents/document.hpp"
#include "model/documents/reading.hpp"

namespace zenip::model {

// `document.open`.
struct DocumentOpenParams {
  std::string path;
  std::optional<std::string> session;
  std::optional<std::string> title;
  std::optional<std::string> format;
  std::optional<std::string> kind;
  bool scaffold = false;
  bool operator==(const DocumentOpenParams&) const = default;
};
const record::Struct& describe(record::Tag<DocumentOpenParams>);

// `document.list`.
struct DocumentListParams {
  std::optional<std::string> session;
  bool include_closed = false;
  bool operator==(const DocumentListParams&) const = default;
};
const record::Struct& describe(record::Tag<DocumentListParams>);

struct DocumentGetParams {
  std::string target;
  std::optional<std::map<std::string, std::string>> known;
  bool operator==(const DocumentGetParams&) const = default;
};
const record::Struct& describe(record::Tag<DocumentGetParams>);

// `diagram.validate`.
struct ValidateParams {
  std::filesystem::path path;
  std::optional<std::string> format;  // "book" or a diagram format's id; none: chosen from the path
  bool operator==(const ValidateParams&) const = default;
};
const record::Struct& describe(record::Tag<ValidateParams>);

// `ui.show`: bring a document to the front of the pages.
struct UiShowParams {
  std::string document;  // an id, or the path of an open document
  bool front = true;
  bool launch = true;
  bool operator==(const UiShowParams&) const = default;
};
const record::Struct& describe(record::Tag<UiShowParams>);

// document.folds: the folds of one page of a document.
struct FoldsParams {
  std::string target;
  std::string page;
  PageFolds folds;
  bool operator==(const FoldsParams&) const = default;
};
const record::Struct& describe(record::Tag<FoldsParams>);

// document.reading: where the human reads in a document.
struct ReadingParams {
  std::string target;
  Reading reading;
  bool operator==(const ReadingParams&) const = default;
};
const record::Struct& describe(record::Tag<ReadingParams>);

}  // namespace zenip::model

// Their codecs are made in model/documents/document_params.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::DocumentOpenParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::DocumentListParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::DocumentGetParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ValidateParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::UiShowParams);
