/*
 * Each guard records in its constructor what its destructor needs: the variable's former value, or
 * the folder's resolved path. The file helpers pass bytes through unchanged, and write_program
 * builds on write_text.
 */
#include "support/scoped.hpp"

namespace zenip::testing {

ScopedEnv::ScopedEnv(std::string name, const char* value) : name_(std::move(name)) {
  // Copied before the change below, which may invalidate getenv's pointer. An unset variable
  // leaves old_ empty and is unset again at the end; one set to "" comes back as "".
  if (const char* old = std::getenv(name_.c_str())) old_ = old;
  if (value) {
    ::setenv(name_.c_str(), value, 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

ScopedEnv::ScopedEnv(std::string name, const std::string& value) : ScopedEnv(std::move(name), value.c_str()) {}

ScopedEnv::~ScopedEnv() {
  if (old_) {
    ::setenv(name_.c_str(), old_->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

TempDir::TempDir() {
  std::random_device random;
  path_ = std::filesystem::temp_directory_path() /
          ("zenip-test-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
  std::filesystem::create_directories(path_);
  // Resolves symlinks, which needs the folder to exist already.
  path_ = std::filesystem::canonical(path_);
}

TempDir::~TempDir() {
  std::error_code error;
  // With an error_code, a failed removal does not throw out of the destructor.
  std::filesystem::remove_all(path_, error);
}

void write_text(const std::filesystem::path& path, const std::string& text) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_program(const std::filesystem::path& path, const std::string& script) {
  write_text(path, script);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

}  // namespace zenip::testing
