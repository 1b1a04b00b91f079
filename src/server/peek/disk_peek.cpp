/*
 * Reads a file or the project root from disk into one peek. The root and the requested path are
 * both resolved before they are compared, so containment is judged by where the file really lies,
 * while the answer and the errors keep the paths as they were given. The target's status then
 * picks folder, large, binary or text, and the folder listings are added last.
 */
#include "server/peek/disk_peek.hpp"

#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "server/peek/listing.hpp"

namespace zenip::server::peek {
namespace {

namespace stdfs = std::filesystem;

// The path with every link resolved; the path itself when it does not resolve.
stdfs::path resolved(const stdfs::path& path) {
  std::error_code error;
  auto canonical = fs::canonical(path, error);
  return error ? path.lexically_normal() : canonical;
}

Error does_not_exist(const stdfs::path& path) { return Error(path.string() + " does not exist"); }

}  // namespace

model::FilePeek peek_path(const project::Project& project, const stdfs::path& path) {
  refuse_private_env_file(path);
  const stdfs::path root = resolved(project.root);
  const stdfs::path target = resolved(path);
  // The link's target decides: a link named innocently may point at secrets.
  refuse_private_env_file(target);
  if (!project::path_starts_with(target, root)) throw does_not_exist(path);

  model::FilePeek peek;
  peek.root = project.root;
  peek.kind = project.kind;
  peek.path = path;
  std::error_code error;
  const auto status = fs::status(target, error);
  bool is_folder = false;
  // A folder below the root does not pass here; it falls to the last branch and is reported as not
  // existing.
  if (!error && fs::is_directory(status) && target == root) {
    peek.withheld = "folder";
    is_folder = true;
  } else if (!error && fs::is_regular_file(status)) {
    peek.size = fs::file_size(target, error);
    if (error) throw Error("reading " + path.string(), Error(error.message()));
    // A file of exactly 1,048,576 bytes is still read; one byte more gives its size without text.
    if (peek.size > large_file_bytes) {
      peek.withheld = "large";
    } else {
      std::string bytes = fs::read_file(target);
      if (is_binary_content(bytes)) {
        peek.withheld = "binary";
      } else {
        peek.text = std::move(bytes);
      }
    }
  } else {
    throw does_not_exist(path);
  }
  const project::Project resolved_project{root, project.kind};
  for (const auto& folder : peek_folder_chain(resolved_project, target, is_folder)) {
    peek.folders.push_back(list_disk_folder(folder));
  }
  return peek;
}

}  // namespace zenip::server::peek
