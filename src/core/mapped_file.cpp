#include "core/mapped_file.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"

namespace zenip::fs {

namespace {

[[noreturn]] void fail_reading(const std::filesystem::path& path, int error_number) {
  throw Error("reading " + path.string(), Error::from_errno(error_number));
}

}  // namespace

std::optional<MappedFile> MappedFile::open_if_exists(const std::filesystem::path& path) {
  OwnedFd fd(env().open(path.c_str(), O_RDONLY | O_CLOEXEC, 0));
  if (!fd) {
    if (errno == ENOENT) return std::nullopt;
    fail_reading(path, errno);
  }
  struct stat info {};
  if (env().fstat(fd.get(), &info) != 0) fail_reading(path, errno);
  // An empty file has no pages to map.
  if (info.st_size == 0) return MappedFile(nullptr, 0);
  const auto size = static_cast<std::size_t>(info.st_size);
  // Populated at once: one call maps every page rather than a fault for each.
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd.get(), 0);  // seam: mapping
  if (data == MAP_FAILED) fail_reading(path, errno);
  return MappedFile(data, size);
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    if (data_ != nullptr) ::munmap(data_, size_);  // seam: mapping
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

MappedFile::~MappedFile() {
  if (data_ != nullptr) ::munmap(data_, size_);  // seam: mapping
}

}  // namespace zenip::fs
