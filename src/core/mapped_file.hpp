#pragma once
// A file's bytes seen in place, for reading a large file once: the pages the system
// already holds are mapped, not copied into memory of the process's own (on a large
// store file that copy was most of the read's time, in pages touched for the first
// time). The view lasts as long as the MappedFile.
//
// Only for files replaced whole (written beside and renamed into place), as the
// server's own files are: a file cut short in place while mapped would fault its
// reader.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

namespace zenip::fs {

class MappedFile {
 public:
  // The file at `path`, or nothing when there is none. Fails with "reading <path>:
  // <system text>" as read_file does, also for a file that cannot be mapped.
  static std::optional<MappedFile> open_if_exists(const std::filesystem::path& path);

  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }

 private:
  MappedFile(void* data, std::size_t size) : data_(data), size_(size) {}
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace zenip::fs
