/*
 * Ties the structs of the book outline to the keys they are written under, which is what their
 * codecs at the end work from. Each describe() builds its table on the first call and hands out
 * the same one afterwards. BookOutline is the outermost record and holds the others in its lists,
 * with TaskCount reached through PageEntry. The quoted key is what a reader sees, so a member can
 * be renamed freely while a changed key changes the format.
 */
#include "model/pages/book_outline.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<TaskCount>) {
  // A function-local static is built once, even when threads race to the first call, and the
  // returned reference stays good for later callers.
  static const Struct s = structure("TaskCount", {
      field<&TaskCount::done>("done"),
      field<&TaskCount::total>("total"),
  });
  return s;
}

const Struct& describe(Tag<SectionEntry>) {
  using S = SectionEntry;
  static const Struct s = structure("SectionEntry", {
      field<&S::id>("id"),
      field<&S::title>("title"),
      field<&S::parent>("parent", omit_absent),
      field<&S::pages>("pages"),
      field<&S::before>("before", omit_absent),
      field<&S::filled_by>("filled_by", omit_absent),
  });
  return s;
}

// The markers decide which keys a page carries: an ordinary page has no "missing" or "empty" key,
// since false is left out. show_progress is marked omit_absent instead, so a false set in the
// front matter is still written and stays distinct from not set.
const Struct& describe(Tag<PageEntry>) {
  using P = PageEntry;
  static const Struct s = structure("PageEntry", {
      field<&P::id>("id"),
      field<&P::title>("title"),
      field<&P::path>("path"),
      field<&P::section>("section", omit_absent),
      field<&P::summary>("summary", omit_absent),
      field<&P::hash>("hash"),
      field<&P::embeds>("embeds", defaulted, omit_empty),
      field<&P::parent>("parent", omit_absent),
      field<&P::properties>("properties", defaulted, omit_empty),
      field<&P::progress>("progress", omit_absent),
      field<&P::linked>("linked", omit_absent),
      field<&P::file>("file", omit_absent),
      field<&P::file_label>("file_label", omit_absent),
      field<&P::missing>("missing", defaulted, omit_false),
      field<&P::empty>("empty", defaulted, omit_false),
      field<&P::show_progress>("show_progress", omit_absent),
      field<&P::links>("links", defaulted, omit_empty),
  });
  return s;
}

const Struct& describe(Tag<GlossaryTerm>) {
  using G = GlossaryTerm;
  static const Struct s = structure("GlossaryTerm", {
      field<&G::term>("term"),
      field<&G::aliases>("aliases", defaulted, omit_empty),
      field<&G::definition>("definition"),
      field<&G::definition_html>("definition_html", defaulted, omit_empty),
      field<&G::page>("page"),
      field<&G::anchor>("anchor"),
  });
  return s;
}

// "exists" has no marker and is written even when false, while "text" and "edit" appear only when
// true. A known size of 0 is still written, as only an absent one is left out.
const Struct& describe(Tag<ResourceEntry>) {
  using R = ResourceEntry;
  static const Struct s = structure("ResourceEntry", {
      field<&R::index>("index"),
      field<&R::title>("title"),
      field<&R::path>("path", omit_absent),
      field<&R::url>("url", omit_absent),
      field<&R::note>("note", omit_absent),
      field<&R::kind>("kind"),
      field<&R::size>("size", omit_absent),
      field<&R::exists>("exists"),
      field<&R::text>("text", defaulted, omit_false),
      field<&R::edit>("edit", defaulted, omit_false),
      field<&R::version>("version", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<TemplateEntry>) {
  using T = TemplateEntry;
  static const Struct s = structure("TemplateEntry", {
      field<&T::id>("id"),
      field<&T::title>("title"),
      field<&T::sections>("sections"),
      field<&T::properties>("properties"),
  });
  return s;
}

const Struct& describe(Tag<ArchivedFolder>) {
  using A = ArchivedFolder;
  static const Struct s = structure("ArchivedFolder", {
      field<&A::id>("id"),
      field<&A::folder>("folder"),
      field<&A::title>("title"),
      field<&A::pages>("pages"),
  });
  return s;
}

// An empty glossary, plugin or diagnostic list is still written as a list, but empty resources,
// properties, templates, archived pages and archived folders drop their key, so a reader must take
// a missing key there as empty.
const Struct& describe(Tag<BookOutline>) {
  using B = BookOutline;
  static const Struct s = structure("BookOutline", {
      field<&B::title>("title"),
      field<&B::root>("root"),
      field<&B::home>("home"),
      field<&B::sections>("sections"),
      field<&B::pages>("pages"),
      field<&B::glossary>("glossary"),
      field<&B::plugins>("plugins"),
      field<&B::diagnostics>("diagnostics"),
      field<&B::resources>("resources", defaulted, omit_empty),
      field<&B::properties>("properties", defaulted, omit_empty),
      field<&B::templates>("templates", defaulted, omit_empty),
      field<&B::archived>("archived", defaulted, omit_empty),
      field<&B::show_progress>("show_progress", omit_absent),
      field<&B::archived_folders>("archived_folders", defaulted, omit_empty),
  });
  return s;
}

// The header only declares these members and the comparison, so they are made once here. The
// defaulted comparison covers every member, and one added later joins it by itself.
ZENIP_RECORD_MEMBERS_MADE_HERE(PageEntry);
bool PageEntry::operator==(const PageEntry&) const = default;

}  // namespace zenip::model

// These lines stand outside the namespace and give full names. Each pairs with a
// ZENIP_CODEC_MADE_ELSEWHERE line in the header, so a new record needs both.
ZENIP_CODEC_MADE_HERE(zenip::model::TaskCount);
ZENIP_CODEC_MADE_HERE(zenip::model::SectionEntry);
ZENIP_CODEC_MADE_HERE(zenip::model::PageEntry);
ZENIP_CODEC_MADE_HERE(zenip::model::GlossaryTerm);
ZENIP_CODEC_MADE_HERE(zenip::model::ResourceEntry);
ZENIP_CODEC_MADE_HERE(zenip::model::TemplateEntry);
ZENIP_CODEC_MADE_HERE(zenip::model::ArchivedFolder);
ZENIP_CODEC_MADE_HERE(zenip::model::BookOutline);
