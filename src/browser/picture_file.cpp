#include "browser/picture_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"

namespace zenip::browser {
namespace {

std::string picture_stem(const std::filesystem::path& diagram) {
  const std::string name = diagram.filename().string();
  if (name.empty() || name == "." || name == "..") return "diagram";
  const auto dot = name.rfind('.');
  std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  if (stem.empty() || !text::is_valid_utf8(stem)) return "diagram";
  return stem;
}

}  // namespace

std::filesystem::path render_output_path(const std::filesystem::path& diagram, bool png) {
  const auto hash = static_cast<std::uint32_t>(text::fnv1a64(text::from_utf8_lossy(diagram.string())) & 0xffffffffu);
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08x", hash);
  return fs::temp_directory_path() / "zenip-renders" / (picture_stem(diagram) + "-" + digits + (png ? ".png" : ".svg"));
}

void ensure_private_folder(const std::filesystem::path& folder) {
  if (os::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    throw Error("creating " + folder.string(), Error::from_errno(errno));
  }
  struct stat info {};
  if (os::lstat(folder.c_str(), &info) != 0) throw Error("reading " + folder.string(), Error::from_errno(errno));
  if (S_ISLNK(info.st_mode)) throw Error(folder.string() + " is a link, not a folder");
  if (!S_ISDIR(info.st_mode)) throw Error(folder.string() + " is not a folder");
  if (info.st_uid != ::geteuid()) throw Error(folder.string() + " belongs to another user");
  if ((info.st_mode & 07777) != 0700 && os::chmod(folder.c_str(), 0700) != 0) {
    throw Error("changing the mode of " + folder.string(), Error::from_errno(errno));
  }
}

void write_picture(const std::filesystem::path& path, std::string_view bytes) {
  fs::write_file_atomic(path, bytes, 0644);
}

}  // namespace zenip::browser
