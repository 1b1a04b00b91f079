/*
 * Asks acli for its Jira site once and serves later callers from the cell, taking the permit only
 * when nothing is kept yet.
 */
#include "links/acli_jira_site.hpp"

#include "core/text.hpp"
#include "links/programs.hpp"

namespace zenip::links {
namespace {

std::optional<std::string> kept_site(JiraSiteCell& cell) {
  std::lock_guard lock(cell.value_lock);
  return cell.site;
}

}  // namespace

std::expected<std::string, std::string> acli_jira_site(JiraSiteCell& cell) {
  if (auto site = kept_site(cell)) return *site;
  std::lock_guard permit(cell.permit);
  // Looks again because a caller that waited for the permit may find the site already kept;
  // without this, each waiter would run acli anew.
  if (auto site = kept_site(cell)) return *site;
  auto output = run_program("acli", {"jira", "auth", "status"}, program_limit);
  if (!output) return std::unexpected(output.error());
  for (auto line : text::split_lines(*output)) {
    std::string_view trimmed = text::trim(line);
    if (!trimmed.starts_with("Site:")) continue;
    std::string site(text::trim(trimmed.substr(5)));
    std::lock_guard lock(cell.value_lock);
    cell.site = site;
    return site;
  }
  return std::unexpected(std::string("acli names no Jira site"));
}

}  // namespace zenip::links
