#pragma once
// The files one page's links lead to (Book::link_targets), read from the page's file the
// first time they are asked for. Only a move and a page's facts ask, and scanning every
// page's lines for them was about a twentieth of a cold load that most books never follow
// with either. Copies share one list, read once whichever thread asks first.
#include <filesystem>
#include <memory>
#include <mutex>

#include "book/link_target_list.hpp"

namespace zenip::book {

class PageLinkTargets {
 public:
  // No page: no targets.
  PageLinkTargets() = default;
  // Targets known already.
  PageLinkTargets(LinkTargetList known);
  // The targets of `file`'s text as it stands when first asked for, read from its folder
  // as link_targets_of_text reads them; none when the file cannot be read as a text then.
  static PageLinkTargets of_file(std::filesystem::path file);

  const LinkTargetList& operator*() const;
  const LinkTargetList* operator->() const { return &**this; }

  bool operator==(const PageLinkTargets& other) const { return state_ == other.state_ || **this == *other; }

 private:
  struct State {
    std::filesystem::path file;  // empty: `targets` is known
    std::once_flag read;
    LinkTargetList targets;
  };
  std::shared_ptr<State> state_;
};

}  // namespace zenip::book
