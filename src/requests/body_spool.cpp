#include "requests/body_spool.hpp"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "core/error.hpp"

namespace zenip::requests {
namespace {

constexpr unsigned spool_mode = 0600;

Error system_failure(const std::string& what, int error_number) {
  return Error(what, Error(std::strerror(error_number)));
}

}  // namespace

BodySpool BodySpool::open(const std::filesystem::path& folder) {
  BodySpool spool;
  // Named after the folder's bodies until it is kept under its exchange's name; an
  // unnamed file where the file system has them, so a crash leaves none behind.
  spool.file_ = fs::FileReplacement(folder / "body", {.mode = spool_mode, .exact_mode = true, .flush = false}, true);
  const std::string what = "creating a file in " + folder.string();
  if (const auto& failure = spool.file_.failure()) throw system_failure(what, failure->error_number);
  try {
    spool.writer_ = std::make_unique<SpoolWriter>(spool.file_.fd());
  } catch (const std::system_error& error) {
    throw Error(what, Error(error.what()));
  }
  return spool;
}

BodySpool& BodySpool::operator=(BodySpool&& other) noexcept {
  if (this == &other) return *this;
  writer_.reset();  // the writes stop before the file they go to is dropped
  file_ = std::move(other.file_);
  writer_ = std::move(other.writer_);
  size_ = other.size_;
  return *this;
}

void BodySpool::write(std::string_view bytes) {
  size_ += bytes.size();
  writer_->write(bytes);
}

void BodySpool::keep_as(const std::filesystem::path& target) {
  const std::string what = "keeping " + target.string();
  if (const int failed = writer_->finish(); failed != 0) throw system_failure(what, failed);
  if (const auto failure = file_.put_in_place(target)) throw system_failure(what, failure->error_number);
}

}  // namespace zenip::requests
