#pragma once
// A server state of its own, its state file in the benchmark folder's `home/<name>/`,
// with the benchmark book opened as a document, as `document.open` does for a user.
#include <filesystem>
#include <memory>
#include <string>

#include "model/documents/document_params.hpp"
#include "server/documents/documents.hpp"
#include "server/state/server_state.hpp"
#include "bench_book.hpp"

namespace zenip::bench {

struct OpenBook {
  std::shared_ptr<server::ServerState> state;
  std::string document;
};

inline OpenBook open_bench_book(const BenchFolder& folder, const std::string& name) {
  const std::filesystem::path home = folder.root / "home" / name;
  std::filesystem::create_directories(home);
  OpenBook out{server::new_server_state(home / "state.json"), {}};
  model::DocumentOpenParams params;
  params.path = folder.book.string();
  out.document = server::handle_document_open(*out.state, params).document.id;
  return out;
}

}  // namespace zenip::bench
