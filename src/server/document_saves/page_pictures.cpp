// Pictures put beside a page: pasted or dropped into the page (the upload route) or
// copied from a page of an open book (`page.image_copy`). The picture gets a clean
// name in the `images` folder beside the page file, never replacing a file there,
// and a large picture in a repository that does not keep it in Git LFS comes back
// with a warning and the .gitattributes line that would.
#include <fmt/format.h>

#include <array>

#include "book/book_cache.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/record.hpp"
#include "core/text.hpp"
#include "git/choice.hpp"
#include "git/queries.hpp"
#include "render/slug.hpp"
#include "server/documents/book_file_lookup.hpp"
#include "server/documents/book_places.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/pages/sub_pages.hpp"
#include "server/document_saves/saving.hpp"
#include "server/state/errors.hpp"
#include "server/features.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::document_saves {
namespace {

namespace stdfs = std::filesystem;

constexpr std::uint64_t lfs_warning_size = 2'097'152;
constexpr std::size_t picture_stem_limit = 80;
constexpr std::array<std::string_view, 7> picture_extensions = {"png", "jpg", "gif", "bmp", "jpeg", "webp", "avif"};

std::optional<std::string_view> extension_of_media_type(std::string_view type) {
  if (type == "image/jpeg") return "jpg";
  if (type == "image/png") return "png";
  if (type == "image/gif") return "gif";
  if (type == "image/bmp") return "bmp";
  if (type == "image/webp") return "webp";
  if (type == "image/avif") return "avif";
  return std::nullopt;
}

// Letters and digits of any script, "." and "_" stay; every run of anything else is
// one "-"; "-" and "." trimmed off both ends; at most 80 characters; "image" for none.
std::string clean_picture_stem(std::string_view stem) {
  std::string out;
  std::size_t characters = 0;
  for (std::size_t at = 0; at < stem.size();) {
    char32_t code = 0;
    const std::size_t length = text::utf8_char(stem.substr(at), code);
    if (text::is_letter_or_digit(code) || code == U'.' || code == U'_') {
      out.append(stem.substr(at, length));
    } else if (out.empty() || out.back() != '-') {
      out.push_back('-');
    }
    at += length;
  }
  std::string_view kept = out;
  while (!kept.empty() && (kept.front() == '-' || kept.front() == '.')) kept.remove_prefix(1);
  while (!kept.empty() && (kept.back() == '-' || kept.back() == '.')) kept.remove_suffix(1);
  std::size_t end = 0;
  while (end < kept.size() && characters < picture_stem_limit) {
    char32_t code = 0;
    end += text::utf8_char(kept.substr(end), code);
    ++characters;
  }
  kept = kept.substr(0, end);
  return kept.empty() ? std::string("image") : std::string(kept);
}

struct PictureName {
  std::string stem;
  std::string extension;
};

PictureName picture_name(std::string_view name, const std::optional<std::string>& media_type) {
  std::string_view last = name;
  if (const auto slash = last.find_last_of("/\\"); slash != std::string_view::npos) last.remove_prefix(slash + 1);
  const std::string lower = render::lower_case_text(last);
  if (const auto dot = lower.rfind('.'); dot != std::string::npos) {
    const std::string_view extension = std::string_view(lower).substr(dot + 1);
    for (auto known : picture_extensions) {
      if (extension == known) return {clean_picture_stem(std::string_view(lower).substr(0, dot)), std::string(known)};
    }
  }
  const auto from_type = media_type ? extension_of_media_type(*media_type) : std::nullopt;
  if (!from_type) throw Error(fmt::format("`{}` is no picture zenip puts into a page", name));
  return {clean_picture_stem(lower), std::string(*from_type)};
}

// Created exclusively under the first free name: another writer that takes a name
// between the look and the write only moves this picture on to the next number.
stdfs::path write_under_free_name(const stdfs::path& images, const PictureName& name, std::string_view bytes) {
  for (std::uint64_t number = 1;; ++number) {
    const std::string file = number == 1 ? fmt::format("{}.{}", name.stem, name.extension)
                                         : fmt::format("{}-{}.{}", name.stem, number, name.extension);
    const stdfs::path path = images / file;
    try {
      if (fs::create_new_file(path, bytes)) return path;
    } catch (const Error& error) {
      throw Error(fmt::format("writing {}", path.string()), error);
    }
  }
}

// True when git keeps the file in LFS, or when the file lies in no repository that
// git can tell about: a large picture outside a repository needs no warning.
bool kept_out_of_lfs(const git::GitChoice& git, const stdfs::path& file) {
  try {
    git::repository_folders(git, file.parent_path());
    return git::file_attribute(git, file, "filter") != "lfs";
  } catch (const Error&) {
    return false;
  }
}

PlacedPicture place_picture_in(const git::GitChoice& git, const stdfs::path& images, std::string_view name,
                               const std::optional<std::string>& media_type, std::string_view bytes) {
  const PictureName clean = picture_name(name, media_type);
  fs::create_dirs(images);
  const stdfs::path path = write_under_free_name(images, clean, bytes);
  PlacedPicture placed;
  placed.src = "images/" + path.filename().string();
  placed.path = path;
  placed.size = bytes.size();
  if (placed.size >= lfs_warning_size && kept_out_of_lfs(git, path)) {
    placed.warning = fmt::format("{:.1f} MB and not in Git LFS: no pattern in .gitattributes covers `{}`",
                                 static_cast<double>(placed.size) / 1048576.0, placed.src);
    placed.pattern = fmt::format("*.{} filter=lfs diff=lfs merge=lfs -text", clean.extension);
  }
  return placed;
}

}  // namespace

model::SavedPicture saved_picture(const PlacedPicture& picture) {
  model::SavedPicture saved{picture.src, picture.path.string(), picture.size, std::nullopt};
  if (picture.warning) saved.warning = model::PictureWarning{*picture.warning, picture.pattern.value_or("")};
  return saved;
}

PlacedPicture place_page_picture(const git::GitChoice& git, const stdfs::path& folder, std::string_view name,
                                 const std::optional<std::string>& media_type, std::string_view bytes) {
  return place_picture_in(git, folder / "images", name, media_type, bytes);
}

PlacedPicture page_folder_for_image(ServerState& state, std::string_view document, std::string_view page,
                                    std::string_view name, const std::optional<std::string>& media_type,
                                    std::string_view bytes) {
  const model::Document target = book_document(state, document);
  auto book = book::load_book_cached(state.books, target.path, server_book_inputs(state));
  const book::Page* entry = pages::find_page_by_key(book->outline.pages, page);
  if (!entry) throw has_no_page_error(target.id, page);
  const stdfs::path file = entry->file ? *entry->file : entry->path;
  if (!file.has_parent_path()) throw Error(fmt::format("the page `{}` lies in no folder", page));
  // The pictures folder as it really is, links resolved, kept inside the book (for a
  // page that shows an outside file, inside that file's folder): a link planted at
  // `images` never carries the picture elsewhere.
  const stdfs::path folder = file.parent_path();
  const stdfs::path images = real_place_in_book(entry->file ? folder : book->outline.root, folder / "images");
  return place_picture_in(*state.features().git_choice.current(), images, name, media_type, bytes);
}

model::SavedPicture handle_page_image_copy(ServerState& state, const model::PageImageCopyParams& params) {
  const model::Document from = book_document(state, params.from);
  // Only a file inside the book the picture is shown in: no absolute path, no step up,
  // and no link that leads out of the book (resolve_book_file checks where it lands).
  const stdfs::path written(params.path);
  bool steps_out = written.is_absolute();
  for (const auto& part : written) steps_out = steps_out || part == ".." || part == "@up";
  const auto resolved = steps_out ? std::nullopt : resolve_book_file(from.path, params.path, {});
  if (!resolved) throw shows_no_picture_error(from.id, params.path);
  auto bytes = fs::read_regular_file(*resolved);
  if (!bytes) throw Error(fmt::format("reading {}", resolved->string()));
  const std::string name = text::from_utf8_lossy(resolved->filename().string());
  return saved_picture(page_folder_for_image(state, params.document, params.page, name, std::nullopt, *bytes));
}

}  // namespace zenip::server::document_saves
