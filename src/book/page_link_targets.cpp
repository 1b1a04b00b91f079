/*
 * Gives a page's link targets through a shared state, known from the start or read from a file on
 * the first dereference.
 */
#include "book/page_link_targets.hpp"

#include "book/book_read.hpp"
#include "book/link_targets.hpp"

namespace zenip::book {

PageLinkTargets::PageLinkTargets(LinkTargetList known) : state_(std::make_shared<State>()) {
  state_->targets = std::move(known);
}

PageLinkTargets PageLinkTargets::of_file(std::filesystem::path file) {
  PageLinkTargets out;
  out.state_ = std::make_shared<State>();
  out.state_->file = std::move(file);
  return out;
}

const LinkTargetList& PageLinkTargets::operator*() const {
  static const LinkTargetList none;
  if (!state_) return none;
  State& state = *state_;
  if (!state.file.empty()) {
    std::call_once(state.read, [&] {
      // A failed read leaves the list empty and still uses up the flag, so the file is not tried
      // again.
      if (auto text = read_text_file(state.file)) state.targets = kept_link_targets_of_text(*text, state.file.parent_path());
    });
  }
  return state.targets;
}

}  // namespace zenip::book
