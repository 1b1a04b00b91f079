#pragma once
// A server state on a temporary home, with the fixture book copied into a temporary
// folder and opened as a document of the store.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/error.hpp"
#include "model/documents/document.hpp"
#include "server/state/commit.hpp"
#include "server/state/server_state.hpp"
#include "support/scoped.hpp"

namespace zenip::server::testing {

// The message of the error the work throws; "(no error)" when it throws none.
inline std::string error_of(const std::function<void()>& work) {
  try {
    work();
  } catch (const Error& error) {
    return error.message();
  }
  return "(no error)";
}

class StateHome {
 public:
  StateHome() : env_("ZENIP_HOME", home_.path().string()), state(new_server_state(home_ / "state.json")) {}

  const std::filesystem::path& home() const { return home_.path(); }
  std::filesystem::path scratch(const std::string& name) const { return files_ / name; }

  // The fixture book, copied, as document "d1" (a book) of the store.
  model::Document open_fixture_book() {
    const auto book = files_ / "book";
    std::filesystem::copy(std::filesystem::path(ZENIP_FIXTURES_DIR) / "attachments" / "book", book,
                          std::filesystem::copy_options::recursive);
    model::Document document;
    document.id = "d1";
    document.path = book;
    document.title = "Fixture";
    document.format = "book";
    commit_state_events(*state, [&](Store& store, ChangeList&) {
      store.documents.push_back(document);
      store.counters.document = 1;
    });
    return document;
  }

 private:
  zenip::testing::TempDir home_;
  zenip::testing::TempDir files_;
  zenip::testing::ScopedEnv env_;

 public:
  std::shared_ptr<ServerState> state;
};

}  // namespace zenip::server::testing
