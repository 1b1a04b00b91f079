#include "core/home_path.hpp"

#include <cstdlib>
#include <optional>

#include "core/text.hpp"

namespace zenip::home_path {
namespace {

std::optional<std::string> home() {
  const char* value = std::getenv("HOME");
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

}  // namespace

std::string expanded(std::string_view path) {
  const auto folder = home();
  if (!folder) return std::string(path);
  if (!path.starts_with("~/")) return std::string(path);
  return (std::filesystem::path(*folder) / path.substr(2)).string();
}

std::string shortened(const std::filesystem::path& path) {
  std::string text = text::from_utf8_lossy(path.native());
  auto prefix = home();
  if (!prefix) return text;
  while (prefix->size() > 1 && prefix->back() == '/') prefix->pop_back();
  if (*prefix == "/" || !text.starts_with(*prefix + "/") || text.size() == prefix->size() + 1) return text;
  return "~/" + text.substr(prefix->size() + 1);
}

}  // namespace zenip::home_path
