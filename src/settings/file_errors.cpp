/*
 * Gives failures of file copies, JSON reading and pull request fetches a message that names what
 * was being worked on. The copy and the JSON reading throw, while the other two functions return
 * an Error and leave the throwing to their caller.
 */
#include "settings/file_errors.hpp"

#include "core/fs_ops.hpp"

#include <fmt/format.h>

#include <system_error>

namespace zenip::settings {

void copy_file_over(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  fs::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) throw Error(fmt::format("copying {} to {}", from.string(), to.string()), Error::from_errno(ec.value()));
}

json::value parse_json_file(const std::filesystem::path& path, std::string_view text) {
  return with_context(path.string() + " is no JSON, left alone", [&] { return json::parse(text); });
}

Error no_parent_directory(const std::filesystem::path& path) {
  return Error(path.string() + " has no parent directory");
}

Error pull_request_fetch_error(std::uint64_t number, const Error& failure) {
  // An error may carry no body, so its presence is tested before the code is read.
  if (failure.body() && failure.body()->code == "git_missing") return failure;
  return Error(fmt::format("git fetch of pull request #{} failed: {}", number, failure.message()));
}

}  // namespace zenip::settings
