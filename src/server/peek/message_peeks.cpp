#include "server/peek/message_peeks.hpp"

#include <algorithm>

#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "server/peek/disk_peek.hpp"

namespace zenip::server::peek {
namespace {

namespace stdfs = std::filesystem;

// The reference's root and kind when the root is an existing folder, else the project
// folder of the referenced file.
project::Project project_of_file_ref(const model::FileRef& file) {
  std::error_code error;
  if (fs::is_directory(file.root, error)) return {file.root, file.kind};
  return project::project_root_of(project::load_project(), file.path);
}

const std::vector<model::Reference>* new_references(const model::Event& event) {
  if (const auto* added = std::get_if<model::CommentAdded>(&event.payload)) return &added->comment->refs;
  if (const auto* replied = std::get_if<model::CommentReplied>(&event.payload)) return &replied->reply->refs;
  return nullptr;
}

}  // namespace

std::vector<model::FilePeek> message_file_peeks(const model::Event& event) {
  std::vector<model::FilePeek> peeks;
  const auto* refs = new_references(event);
  if (refs == nullptr) return peeks;
  std::vector<stdfs::path> seen;
  for (const auto& ref : *refs) {
    if (!ref.file) continue;
    if (std::find(seen.begin(), seen.end(), ref.file->path) != seen.end()) continue;
    if (peeks.size() == message_peek_limit) break;
    seen.push_back(ref.file->path);
    try {
      peeks.push_back(peek_path(project_of_file_ref(*ref.file), ref.file->path));
    } catch (const Error&) {
      // A file that cannot be shown is simply not sent.
    }
  }
  return peeks;
}

}  // namespace zenip::server::peek
