#pragma once
// The whole book as the pages see it when a book is opened: its folders, pages,
// glossary, plugins, resources, declared properties, templates and archive. The
// pages build the page list, glossary popovers, template picker and resource list
// from this one record. Only written.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/record.hpp"
#include "core/shared.hpp"
#include "core/shared_list.hpp"
#include "model/shared/diagram.hpp"
#include "model/pages/page_links.hpp"
#include "model/shared/page_property.hpp"
#include "model/shared/plugin.hpp"

namespace zenip::model {

// Ticked and all tasks of a page's task lists.
struct TaskCount {
  std::uint32_t done = 0;
  std::uint32_t total = 0;
  bool operator==(const TaskCount&) const = default;
};
const record::Struct& describe(record::Tag<TaskCount>);

// One folder of the book.
struct SectionEntry {
  std::string id;  // its names joined by "/": "spec/engine"
  std::string title;
  std::optional<std::string> parent;  // none at the top of the book
  std::uint64_t pages = 0;
  std::optional<std::string> before;     // the page the page list shows it in front of
  std::optional<std::string> filled_by;  // the property whose values pick its pages
  bool operator==(const SectionEntry&) const = default;
};
const record::Struct& describe(record::Tag<SectionEntry>);

// One page; also the first part of a page's answer.
struct PageEntry {
  ZENIP_RECORD_MEMBERS(PageEntry);
  std::string id;  // its path in the book without the extension
  std::string title;
  std::filesystem::path path;
  std::optional<std::string> section;
  std::optional<std::string> summary;
  std::string hash;  // the pages compare it to know their copy is current
  std::vector<std::string> embeds;
  std::optional<std::string> parent;  // the page this is a sub page of
  std::vector<PropertyEntry> properties;
  std::optional<TaskCount> progress;  // none for a page without tasks
  // A page that shows a markdown file from outside the book.
  std::optional<std::string> linked;  // the file as the front matter names it
  std::optional<std::filesystem::path> file;
  std::optional<std::string> file_label;
  bool missing = false;  // that file is not there
  bool empty = false;    // nothing but its heading
  std::optional<bool> show_progress;         // none when the front matter does not say
  // By the target as written in the page; shared with the books made from this one
  // while the page's links stay as they are.
  Shared<PageLinks> links;
  bool operator==(const PageEntry&) const;
};
const record::Struct& describe(record::Tag<PageEntry>);

// A term of the glossary page.
struct GlossaryTerm {
  std::string term;
  std::vector<std::string> aliases;
  std::string definition;       // the first paragraph below the heading, as text
  std::string definition_html;  // the same as HTML, links kept; may be empty
  std::string page;
  std::string anchor;
  bool operator==(const GlossaryTerm&) const = default;
};
const record::Struct& describe(record::Tag<GlossaryTerm>);

// One entry of the book file's resources.
struct ResourceEntry {
  std::uint64_t index = 0;  // its position among the resources; the methods name it so
  std::string title;
  std::optional<std::string> path;
  std::optional<std::string> url;
  std::optional<std::string> note;
  // pdf, image, video, archive, slides, sheet, document, text, link, linkedin,
  // github, xing or jira
  std::string kind;
  std::optional<std::uint64_t> size;
  bool exists = false;
  bool text = false;  // shown in place by the pages
  bool edit = false;  // the human may change it in the pages
  std::optional<std::string> version;  // given back when the pages write the file
  bool operator==(const ResourceEntry&) const = default;
};
const record::Struct& describe(record::Tag<ResourceEntry>);

// A page template of the book.
struct TemplateEntry {
  std::string id;
  std::string title;
  std::vector<std::string> sections;  // the headings of its text, in order
  std::vector<PropertyEntry> properties;
  bool operator==(const TemplateEntry&) const = default;
};
const record::Struct& describe(record::Tag<TemplateEntry>);

// A folder archived as a whole.
struct ArchivedFolder {
  std::string id;      // its archived pages' ids start with it and "/"
  std::string folder;  // its path before it was archived
  std::string title;
  std::uint64_t pages = 0;
  bool operator==(const ArchivedFolder&) const = default;
};
const record::Struct& describe(record::Tag<ArchivedFolder>);

// The pages of a book: a book made from another shares the pages it did not change.
using PageList = SharedList<PageEntry>;

struct BookOutline {
  std::string title;
  std::filesystem::path root;
  std::string home;  // the page the book opens on
  std::vector<SectionEntry> sections;
  PageList pages;  // archived ones excepted
  std::vector<GlossaryTerm> glossary;
  std::vector<PluginInfo> plugins;
  std::vector<Diagnostic> diagnostics;
  std::vector<ResourceEntry> resources;
  std::vector<PropertyDeclaration> properties;
  std::vector<TemplateEntry> templates;
  std::vector<PageEntry> archived;
  std::optional<bool> show_progress;  // none when the book file does not set it
  std::vector<ArchivedFolder> archived_folders;
  bool operator==(const BookOutline&) const = default;
};
const record::Struct& describe(record::Tag<BookOutline>);

}  // namespace zenip::model

// Their codecs are made in model/pages/book_outline.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::TaskCount);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::SectionEntry);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PageEntry);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::GlossaryTerm);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ResourceEntry);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::TemplateEntry);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ArchivedFolder);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::BookOutline);
