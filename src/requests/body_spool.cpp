#include "requests/body_spool.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "core/error.hpp"
#include "core/random.hpp"

namespace zenip::requests {
namespace {

constexpr unsigned spool_mode = 0600;

Error system_failure(const std::string& what, int error_number) {
  return Error(what, Error(std::strerror(error_number)));
}

}  // namespace

BodySpool BodySpool::open(const std::filesystem::path& folder) {
  BodySpool spool;
  spool.fd_.reset(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, spool_mode));
  std::string what = "creating an unnamed file in " + folder.string();
  if (!spool.fd_) {
    // File systems without unnamed files get a named temporary, removed when not kept.
    std::filesystem::path named = folder / (".incoming-" + random_hex(8));
    spool.fd_.reset(::open(named.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, spool_mode));
    what = "creating " + named.string();
    if (!spool.fd_) throw system_failure(what, errno);
    spool.named_ = std::move(named);
  }
  try {
    spool.writer_ = std::make_unique<SpoolWriter>(spool.fd_.get());
  } catch (const std::system_error& error) {
    throw Error(what, Error(error.what()));
  }
  return spool;
}

BodySpool::BodySpool(BodySpool&& other) noexcept
    : fd_(std::move(other.fd_)), writer_(std::move(other.writer_)), named_(std::move(other.named_)), size_(other.size_) {
  other.named_.clear();
}

BodySpool& BodySpool::operator=(BodySpool&& other) noexcept {
  if (this == &other) return *this;
  writer_.reset();
  if (!named_.empty()) ::unlink(named_.c_str());
  fd_ = std::move(other.fd_);
  writer_ = std::move(other.writer_);
  named_ = std::move(other.named_);
  other.named_.clear();
  size_ = other.size_;
  return *this;
}

BodySpool::~BodySpool() {
  writer_.reset();
  if (!named_.empty()) ::unlink(named_.c_str());
}

void BodySpool::write(std::string_view bytes) {
  size_ += bytes.size();
  writer_->write(bytes);
}

void BodySpool::keep_as(const std::filesystem::path& target) {
  const std::string what = "keeping " + target.string();
  if (const int failed = writer_->finish(); failed != 0) throw system_failure(what, failed);
  if (!named_.empty()) {
    if (::rename(named_.c_str(), target.c_str()) != 0) throw system_failure(what, errno);
    named_.clear();
    return;
  }
  const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
  int linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW);
  if (linked != 0 && errno == EEXIST) {
    ::unlink(target.c_str());
    linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW);
  }
  if (linked != 0) throw system_failure(what, errno);
}

}  // namespace zenip::requests
