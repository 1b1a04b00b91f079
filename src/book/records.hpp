#pragma once
// The book's names for records the pages receive, which live with the other written
// records in model/: a folder of the book (`BookSection`), an archived folder
// (`ArchivedFolder`) and where one link of a page leads (`PageLink`).
#include "model/pages/book_outline.hpp"

namespace zenip::book {

using BookSection = model::SectionEntry;
using ArchivedFolder = model::ArchivedFolder;
using PageLink = model::LinkTarget;

}  // namespace zenip::book
