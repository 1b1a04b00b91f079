/*
 * Wraps the folder handlers in short calls and reads back what they left in the shared `state_`.
 * `create`, `move` and `target` fill in `document_`, so a test names just folders and places, and
 * `undo` takes the token out of a move's result. A test writes files under `book()`, opens the
 * book, runs a step, then checks the disk, the event log, the threads' pages or the stars.
 */
#pragma once
// The folder steps' tests: a book on real files in a temporary HOME (its Trash too),
// local time UTC, a real server state; helpers that call the steps and read the events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/events/event.hpp"
#include "server/folders/folder_undo.hpp"
#include "server/pages/folder_steps.hpp"
#include "server/folders/folders.hpp"
#include "server/pages/page_fixture.hpp"

namespace zenip::server::folders::testing {

using pages::testing::PageFixture;
using pages::testing::read_text;
using pages::testing::write_text;
namespace stdfs = std::filesystem;

class FolderFixture : public PageFixture {
 protected:
  // A test may swap the undo store's clock; the normal one goes back in here.
  void TearDown() override { pages::folder_undos(*state_).set_clock(pages::UndoClock::now); }

  model::FolderResult create(const std::string& title, std::optional<std::string> parent = std::nullopt) {
    return handle_folder_create(*state_, {document_, std::move(parent), title});
  }
  model::FolderResult move(const std::string& folder, std::optional<std::string> into,
                           std::optional<std::string> before = std::nullopt,
                           std::optional<std::string> before_section = std::nullopt) {
    return handle_folder_move(*state_, {document_, folder, std::move(into), std::move(before), std::move(before_section)});
  }
  // A step without a token still reaches the handler, as an empty string, instead of throwing
  // here.
  model::FolderResult undo(const std::optional<std::string>& token) {
    return handle_folder_undo(*state_, {token.value_or("")});
  }
  model::FolderTargetParams target(const std::string& folder) { return {document_, folder}; }

  // The kinds of the logged events, in order, from those named.
  std::vector<std::string> event_kinds() {
    std::vector<std::string> kinds;
    for (const auto& event : state_->lock_store()->events) {
      std::visit(
          [&](const auto& payload) {
            using P = std::decay_t<decltype(payload)>;
            // The lambda is compiled for each payload type, so `if constexpr` keeps `payload.page`
            // away from types without that field. Kinds not named here add nothing to the list.
            if constexpr (std::is_same_v<P, model::PageRenamed>) kinds.push_back("page_renamed " + payload.page);
            if constexpr (std::is_same_v<P, model::FolderMoved>)
              kinds.push_back("folder_moved " + payload.from + " " + payload.to);
            if constexpr (std::is_same_v<P, model::FolderCreated>) kinds.push_back("folder_created " + payload.folder);
            if constexpr (std::is_same_v<P, model::FolderArchived>) kinds.push_back("folder_archived " + payload.folder);
          },
          event.payload);
    }
    return kinds;
  }
  // Looks at the first context entry alone; a missing entry, or one that is no page, throws and
  // fails the test.
  std::string thread_page(std::size_t n) {
    return std::get<model::ContextPage>(state_->lock_store()->comments.at(n).context.at(0)).page;
  }
  // An unknown document gives an empty list, the same as one without stars.
  std::vector<std::string> favorites() {
    for (const auto& document : state_->lock_store()->documents) {
      if (document.id == document_) return document.favorites;
    }
    return {};
  }
  void set_favorites(std::vector<std::string> list) {
    for (auto& document : state_->lock_store()->documents) {
      if (document.id == document_) document.favorites = std::move(list);
    }
  }
};

}  // namespace zenip::server::folders::testing
