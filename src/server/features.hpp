#pragma once
// Features: what the server's features keep for the life of a server, one member each,
// made with the state (new_server_state) and reached through it:
//
//   state.features().held_pushes.hold(...);
//
// The state core (state/server_state.hpp) knows this class by name only, so the core
// builds without any feature and a feature's parts change without touching it; two
// servers in one process (the tests run several) share none of this. What guards what
// is said beside each member; none of these locks is held with the state lock unless
// its member says so.
//
// A feature that keeps state for the life of the server adds one member here (and, when
// it is built from the home folder, one line to the constructor in features.cpp).
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>

#include "agent/animation_assets.hpp"
#include "agent/herdr_run.hpp"
#include "core/trash.hpp"
#include "figma/loader.hpp"
#include "git/choice.hpp"
#include "git/repository_cache.hpp"
#include "git/status_report.hpp"
#include "github/gh_runner.hpp"
#include "integrations/check.hpp"
#include "links/acli_jira_site.hpp"
#include "render/picture_block.hpp"
#include "requests/runner_store.hpp"
#include "server/permissions/unmatched_hooks.hpp"
#include "server/app_key.hpp"
#include "server/control/catalog.hpp"
#include "server/control/probed_agents.hpp"
#include "server/dictation_feature/dictionary_builds.hpp"
#include "server/documents/own_writes.hpp"
#include "server/documents/resource_versions.hpp"
#include "server/github_feature/pending_comments.hpp"
#include "server/pull_cards/pull_cache.hpp"
#include "server/http/page_channel.hpp"
#include "server/links_feature/link_lookups.hpp"
#include "server/pages/folder_steps.hpp"
#include "server/pages/undo_tables.hpp"
#include "server/peek/code_roots.hpp"
#include "server/permissions/watches.hpp"
#include "server/pushes/held_pushes.hpp"
#include "server/review_feature/review_page_writes.hpp"
#include "server/search_feature/search_cache.hpp"
#include "server/settings_feature/check_neighbours.hpp"
#include "server/settings_feature/integration_changes.hpp"
#include "server/tabs/tabs.hpp"
#include "server/waits_feature/check_ins.hpp"
#include "server/statuses/status_cache.hpp"
#include "server/watches/checked_books.hpp"
#include "server/documents/recent_writes.hpp"

namespace zenip::server {

class ServerState;

class Features {
 public:
  // Reads the state's paths only (its home folder, http_dir).
  explicit Features(const ServerState& state);

  // The key the desktop app proves itself with (app_key.hpp).
  const AppKey desktop_app_key;
  // The pages connected over /api/ws (tabs/tabs.hpp); its own lock.
  tabs::Tabs tabs;
  // The server's recent writes of book files (own_writes.hpp); its own lock, never
  // held together with the state lock.
  OwnWrites own_writes;
  // How many calls wait for each permission request (permissions/watches.hpp); its
  // lock is taken before the state lock, never while it is held.
  permissions::PermissionWatches permission_watches;
  // The last agent tool hook tied to no attached agent, for `status`; its own lock.
  UnmatchedHooks unmatched_hooks;
  // The files written lately and by whom (documents/recent_writes.hpp): who changed a
  // watched file; its own lock, never held with the state lock.
  RecentWrites recent_writes;
  // What the last watch check of each book compared against (watches/checked_books.hpp).
  CheckedBooks checked_books;
  // Pushes held while their agent waits on a dialog (pushes/held_pushes.hpp); its own
  // lock, taken before the state lock.
  pushes::HeldPushes held_pushes;
  // Pushes that wait for herdr to be on and installed (pushes/herdr_waits.hpp); its
  // own lock, taken before the state lock.
  pushes::HeldPushes waiting_for_herdr;
  // The search indexes of the books and the folded texts of the conversations
  // (search_feature/search_cache.hpp): the conversation text lock, taken while the state lock
  // is held; the index lock, never held with the state lock.
  search::SearchCache search;
  // The HTTP request runner's store under http_dir (requests/runner_store.hpp), with its
  // two clients and their transfer limits: its three locks of its own, none held with the
  // state lock.
  requests::HttpStore http_store;
  // The records page deletes and folder steps are taken back by (pages/undo_tables.hpp);
  // each table its own lock. `folder_steps` numbers the folder steps' tokens.
  pages::UndoTable<pages::PageUndo> page_undos;
  pages::UndoTable<pages::FolderStep> folder_undos;
  std::atomic<std::uint64_t> folder_steps{0};
  // One page tree changed at a time by filing and by the pages' migration
  // (documents/filing.cpp, documents/pages_migration.cpp).
  std::mutex page_tree_lock;
  std::mutex pages_migration_lock;
  // The one record of a move of a book's files under way (documents/recorded_move.hpp),
  // held from before the move's first rename until the store followed it; taken after
  // page_tree_lock, before the state lock.
  std::mutex recorded_move_lock;
  // The versions of settled resource files (documents/resource_versions.hpp).
  VersionTable resource_versions;
  // The documents' statuses of the last check-in pass (waits_feature/check_ins.hpp), and the
  // conversations' statuses kept between passes (statuses/status_cache.hpp), under the
  // state lock.
  LastStatuses last_statuses;
  StatusCache status_cache;
  // The pull request cards fetched through gh, with the local clones that say whether
  // a card's head moved (pull_cards/pull_cache.hpp), and the
  // comments on their way to GitHub (github_feature/pending_comments.hpp).
  PullCache pull_cards;
  PendingComments pending_comments;
  // The commits of the refs a comment on GitHub links to (github/gh_runner.hpp).
  github::RefCommits ref_commits;
  // Who hears of an integration switched on or off (settings_feature/integration_changes.hpp).
  IntegrationChanges integration_changes;
  // Link previews kept and looked up (links_feature/link_lookups.hpp); forgotten on each
  // integration change.
  links::LinkLookups link_lookups;
  // The repositories the human opened through branch links (peek/code_roots.hpp).
  peek::OpenedRepositories opened_repositories;
  // The agents, their models and modes as last read (control/catalog.hpp).
  control::CatalogState agent_catalog;
  // The agents `agent.controls` has started a background probe of (control/probed_agents.hpp).
  control::ProbedAgents probed_agents;
  // The dictionary builds, one at a time on a thread of their own
  // (dictation_feature/dictionary_builds.hpp).
  dictation::BuildQueue dictionary_builds;
  // The last event written for the pages, shared by every page's socket
  // (http/page_channel.hpp).
  http::LastEventText last_event_text;
  // One lock per herdr pane, held while a key sequence goes into it (agent/herdr_run.hpp).
  agent::PaneLocks pane_locks;
  // One lock per integration, held while its checks run (integrations/check.hpp).
  integrations::IntegrationLocks integration_locks;
  // Where the next search for a free name in the Trash starts (core/trash.hpp).
  fs::TrashNames trash_names;
  // The `--version` answers of the git programs the settings page shows
  // (git/status_report.hpp).
  git::VersionAnswers git_versions;
  // Where the built-in git reader found each repository it opened
  // (git/repository_cache.hpp); its own lock. Made before `git_choice`, which hands it
  // to the reads of its choices.
  const std::shared_ptr<git::RepositoryCache> git_repositories = std::make_shared<git::RepositoryCache>();
  // Which git the server uses, worked out again when config.toml changes or the git
  // settings do (git/choice.hpp); its own lock, never held with the state lock.
  git::GitChoiceCache git_choice{git_repositories};
  // The agents' animation files, read once (agent/animation_assets.hpp).
  agent::AnimationAssetCache animation_assets;
  // The Jira site acli named (links/acli_jira_site.hpp), shared with the link lookups'
  // context, whose lookups may outlive the server on the blocking pool; its own two
  // locks, never held with the state lock.
  const std::shared_ptr<zenip::links::JiraSiteCell> jira_site = std::make_shared<zenip::links::JiraSiteCell>();
  // The pulled Figma files loaded for blocks and fonts (figma/loader.hpp); its own lock,
  // held only for a lookup or an insert.
  figma::FileCache figma_files;
  // The checksums of the pictures the server's pages show (render/picture_block.hpp),
  // kept between loads and renderings; its own lock, held only for a lookup or an
  // insert, never with the state lock.
  render::PictureChecksums picture_checksums;
  // The operations of other parts the integration checks and switch call
  // (settings_feature/check_neighbours.hpp); made with the server, only read after.
  const integrations::CheckNeighbours check_neighbours = server_check_neighbours();
  // What messages on lines of a review write into its page, the reviews' own operations
  // (conversations/review_lines.hpp); made with the server, only read after.
  const ReviewPageWrites review_page_writes = server_review_page_writes();
  // The progress sweeps run, for the daily clean-up of old logs (progress_feature/progress_watchdog.cpp).
  std::atomic<std::uint64_t> progress_sweeps{0};
};

}  // namespace zenip::server
