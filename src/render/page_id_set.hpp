#pragma once
// The ids of a book's pages, as links ask whether a page exists. A book updated in
// place when a page comes or goes takes its earlier book's set and notes the change
// beside it: the thousands of ids of a large book are shared, not copied, per update.
// Reads like a std::unordered_set<std::string> of the ids (in no order). The ids sit in
// one open table: a load asks it once for each link of every page, and the scattered
// nodes of a node-based set cost a cache miss or two per question.
#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include <boost/unordered/unordered_flat_set.hpp>

namespace zenip::render {

class PageIdSet {
 public:
  using Ids = boost::unordered_flat_set<std::string, std::hash<std::string>>;

  PageIdSet() = default;
  PageIdSet(Ids ids) : base_(std::make_shared<Ids>(std::move(ids))) {}
  PageIdSet(std::initializer_list<std::string> ids) : PageIdSet(Ids(ids)) {}

  // The notes are asked only when they hold something: an open table hashes the id
  // even when it is empty, and most sets have no notes.
  bool contains(const std::string& id) const {
    if (!added_.empty() && added_.contains(id)) return true;
    return base_ && (removed_.empty() || !removed_.contains(id)) && base_->contains(id);
  }
  std::size_t size() const { return (base_ ? base_->size() : 0) - removed_.size() + added_.size(); }
  bool empty() const { return size() == 0; }

  // Whether the id was new.
  bool insert(std::string id) {
    if (sole_owner()) return base_->insert(std::move(id)).second;
    if (removed_.erase(id) > 0) return true;
    if (contains(id)) return false;
    added_.insert(std::move(id));
    fold_when_many();
    return true;
  }
  // Whether the set held the id.
  bool erase(const std::string& id) {
    if (sole_owner()) return base_->erase(id) > 0;
    if (added_.erase(id) > 0) return true;
    if (!base_ || !base_->contains(id) || !removed_.insert(id).second) return false;
    fold_when_many();
    return true;
  }

  template <class Visit>
  void each(const Visit& visit) const {
    for (const auto& id : added_) visit(id);
    if (!base_) return;
    for (const auto& id : *base_) {
      if (!removed_.contains(id)) visit(id);
    }
  }

  friend bool operator==(const PageIdSet& a, const PageIdSet& b) {
    if (a.base_ == b.base_ && a.added_ == b.added_ && a.removed_ == b.removed_) return true;
    if (a.size() != b.size()) return false;
    bool same = true;
    a.each([&](const std::string& id) { same = same && b.contains(id); });
    return same;
  }

 private:
  // While no copy shares the ids (a set being built) they are changed in place.
  bool sole_owner() {
    if (!base_) base_ = std::make_shared<Ids>();
    return base_.use_count() == 1 && added_.empty() && removed_.empty();
  }

  // Past a sixteenth of the shared ids in changes the set is made whole again, so that
  // the notes a copy takes stay small; a fold copies the ids once per that many changes.
  void fold_when_many() {
    const std::size_t many = std::max<std::size_t>(64, base_->size() / 16);
    if (added_.size() + removed_.size() < many) return;
    Ids whole;
    whole.reserve(size());
    each([&](const std::string& id) { whole.insert(id); });
    base_ = std::make_shared<Ids>(std::move(whole));
    added_.clear();
    removed_.clear();
  }

  std::shared_ptr<Ids> base_;  // shared between copies, and then never changed
  Ids added_;                        // ids not in base_
  Ids removed_;                      // ids of base_ that are gone
};

}  // namespace zenip::render
