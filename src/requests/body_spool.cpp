#include "requests/body_spool.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/error.hpp"
#include "core/random.hpp"

namespace zenip::requests {
namespace {

constexpr unsigned spool_mode = 0600;
constexpr std::size_t pending_limit = 1 << 20;

Error system_failure(const std::string& what, int error_number) {
  return Error(what, Error(std::strerror(error_number)));
}

}  // namespace

BodySpool BodySpool::open(const std::filesystem::path& folder) {
  BodySpool spool;
  spool.fd_.reset(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, spool_mode));
  if (spool.fd_) return spool;
  // File systems without unnamed files get a named temporary, removed when not kept.
  std::filesystem::path named = folder / (".incoming-" + random_hex(8));
  spool.fd_.reset(::open(named.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, spool_mode));
  if (!spool.fd_) throw system_failure("creating " + named.string(), errno);
  spool.named_ = std::move(named);
  return spool;
}

BodySpool::BodySpool(BodySpool&& other) noexcept
    : fd_(std::move(other.fd_)),
      pending_(std::move(other.pending_)),
      named_(std::move(other.named_)),
      size_(other.size_),
      write_error_(other.write_error_) {
  other.named_.clear();
}

BodySpool& BodySpool::operator=(BodySpool&& other) noexcept {
  if (this == &other) return *this;
  if (!named_.empty()) ::unlink(named_.c_str());
  fd_ = std::move(other.fd_);
  pending_ = std::move(other.pending_);
  named_ = std::move(other.named_);
  other.named_.clear();
  size_ = other.size_;
  write_error_ = other.write_error_;
  return *this;
}

BodySpool::~BodySpool() {
  if (!named_.empty()) ::unlink(named_.c_str());
}

void BodySpool::write(std::string_view bytes) {
  if (write_error_ != 0) return;
  size_ += bytes.size();
  if (pending_.empty() && bytes.size() >= pending_limit) {
    write_error_ = fs::write_all(fd_.get(), bytes);
    return;
  }
  if (pending_.capacity() < pending_limit) pending_.reserve(pending_limit);
  pending_.append(bytes);
  if (pending_.size() >= pending_limit) write_pending();
}

void BodySpool::write_pending() {
  if (write_error_ == 0 && !pending_.empty()) write_error_ = fs::write_all(fd_.get(), pending_);
  pending_.clear();
}

void BodySpool::keep_as(const std::filesystem::path& target) {
  const std::string what = "keeping " + target.string();
  write_pending();
  if (write_error_ != 0) throw system_failure(what, write_error_);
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
