/*
 * Turns a command line target into blocks of requests and hands the chosen one to the runner. The
 * blocks come from message_blocks for a conversation and from path_blocks for a file or page; each
 * of these returns at least one block or throws, which choose_http_block relies on. Sending and
 * running go by the request keys parsed from a block's source, while reading the last exchanges
 * asks the stored history by place.
 */
#include "server/http_runner/http_cli.hpp"

#include <fmt/format.h>

#include "book/book_cache.hpp"
#include "book/linked_pages.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/record.hpp"
#include "core/text.hpp"
#include "questions/fenced_blocks.hpp"
#include "render/page_paths.hpp"
#include "requests/request_file.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/features.hpp"
#include "server/http_runner/http_place.hpp"
#include "server/http_runner/http_runner.hpp"
#include "server/sessions/calling_agent.hpp"
#include "server/features.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {
namespace {

namespace stdfs = std::filesystem;

// The keys keep the order in which the parser lists the requests. A block without source is parsed
// as empty text.
std::vector<std::string> block_keys(const CliHttpBlock& block) {
  std::vector<std::string> keys;
  for (const auto& request : requests::parse_http_file(block.source.value_or(std::string())).requests) keys.push_back(request.key);
  return keys;
}

std::string all_keys(const std::vector<CliHttpBlock>& blocks) {
  std::vector<std::string> keys;
  for (const auto& block : blocks) {
    for (auto& key : block_keys(block)) keys.push_back(std::move(key));
  }
  return fmt::format("{}", fmt::join(keys, ", "));
}

// Reads one message and keeps its http fences. The thread's own id given as the message picks the
// opening comment's body; any other id is looked up among the replies.
std::vector<CliHttpBlock> message_blocks(ServerState& state, const std::string& thread, const std::string& message) {
  std::optional<std::string> body;
  std::string document;
  {
    // The lock lasts only for this inner scope: body and document id are copied out, and the
    // fences are searched after it is released.
    auto store = state.lock_store();
    for (const auto& comment : store->comments) {
      if (comment.id != thread) continue;
      document = comment.document_id;
      if (message == thread) {
        body = comment.body;
      } else {
        for (const auto& reply : comment.replies) {
          if (reply.id == message) {
            body = reply.body;
            break;
          }
        }
      }
      break;
    }
  }
  // Reached for an unknown thread and an unknown reply alike, since both leave the body unset.
  if (!body) throw Error(fmt::format("there is no message {} {}", thread, message));
  std::vector<CliHttpBlock> blocks;
  const auto fenced = questions::find_fenced_blocks(*body);
  for (std::size_t i = 0; i < fenced.size(); ++i) {
    if (!text::equals_ascii_caseless(fenced[i].info, "http")) continue;
    // The number counts every fenced block, not just the http ones: with a `cpp` fence first and
    // an `http` fence second, the http block is `message-1`.
    blocks.push_back({{.document = document,
                       .block = fmt::format("message-{}", i),
                       .thread = thread,
                       .message = message,
                       .page = "",
                       .file = std::nullopt},
                      fenced[i].text});
  }
  if (blocks.empty()) throw Error(fmt::format("the message {} {} holds no http block", thread, message));
  return blocks;
}

// A book's folder: its path, unless that names a markdown file (a book of one page),
// whose folder holds it. A book whose folder is gone from disk keeps it as its folder:
// taken for a file, it would claim its parent and every book beside it.
stdfs::path book_folder_of(const stdfs::path& path) {
  std::error_code ec;
  const auto type = fs::status(path, ec).type();
  const bool gone = type == stdfs::file_type::not_found || type == stdfs::file_type::none;
  // For a missing path only the name can tell: a deleted `/books/note.md` still gives `/books`,
  // while a deleted `/books/guide` stays itself.
  const bool file = gone ? book::is_markdown_path(path) : type != stdfs::file_type::directory;
  return file && path.has_parent_path() ? path.parent_path() : path;
}

// Picks the open book whose folder holds the path. When several do, as with nested folders, the
// latest updated_at wins, and on a tie the one later in the store. The result is a copy, because
// the pointer into the store is good only under the lock.
std::optional<model::Document> book_document_for_path(ServerState& state, const stdfs::path& canonical) {
  auto store = state.lock_store();
  const model::Document* best = nullptr;
  for (const auto& document : store->documents) {
    if (document.closed || document.format != "book") continue;
    if (!path_lies_within(canonical, book_folder_of(document.path))) continue;
    if (!best || document.updated_at >= best->updated_at) best = &document;
  }
  if (!best) return std::nullopt;
  return *best;
}

// Compares in lower case, so `api.HTTP` is read as a request file and not looked for among the
// pages.
bool has_http_extension(const stdfs::path& path) {
  std::string extension = path.extension().string();
  for (char& c : extension) c = text::ascii_lower(c);
  return extension == ".http" || extension == ".rest";
}

// Finds the page, renders it and collects its http blocks. `found` points into the book's outline,
// so `book` must stay alive to the end.
std::vector<CliHttpBlock> page_blocks(ServerState& state, const model::Document& document, const stdfs::path& canonical) {
  auto book = book::load_book_cached(state.books, document.path, server_book_inputs(state));
  const model::PageEntry* found = nullptr;
  for (const auto& page : book->outline.pages) {
    if (canonical_or_same(page.path) == canonical) {
      found = &page;
      break;
    }
  }
  // Second pass, for pages that name a separate `file`; a match on a page's own path takes
  // precedence.
  for (const auto& page : book->outline.pages) {
    if (found) break;
    if (page.file && canonical_or_same(*page.file) == canonical) found = &page;
  }
  if (!found) throw Error(fmt::format("{} is no page of the book", canonical.string()));
  const auto view = render_page(*book, *found, document.id, page_tools(state));
  std::vector<CliHttpBlock> blocks;
  for (const auto& block : view.blocks) {
    // A block whose plugin reported an error is passed over, so a page with nothing but such http
    // blocks fails like a page without any.
    if (!block.plugin || block.plugin->lang != "http" || block.plugin->error) continue;
    CliHttpBlock found_block{{.document = document.id,
                              .block = block.key,
                              .thread = std::nullopt,
                              .message = std::nullopt,
                              .page = found->id,
                              .file = std::nullopt},
                             block.plugin->source};
    const auto& data = block.plugin->data;
    if (data && data->is_object()) {
      // A block that refers to a file stands for that file: with `file` set and `block` cleared,
      // its exchanges are kept under the file's name and not under the page's.
      if (const auto* file = data->as_object().if_contains("file"); file && file->is_string()) {
        found_block.file = std::string(file->as_string());
        found_block.block.reset();
      }
    }
    blocks.push_back(std::move(found_block));
  }
  if (blocks.empty()) throw Error(fmt::format("{} holds no http block", canonical.string()));
  return blocks;
}

std::vector<CliHttpBlock> path_blocks(ServerState& state, const stdfs::path& path) {
  std::error_code ec;
  // Books and pages are matched by comparing paths, which needs the canonical form. A path that
  // does not exist fails here.
  const stdfs::path canonical = fs::canonical(path, ec);
  if (ec) throw Error(fmt::format("{}: {}", path.string(), ec.message()));
  auto document = book_document_for_path(state, canonical);
  if (!document) {
    throw Error(fmt::format("{} is in no book zenip shows; open the book with `zenip open` first", canonical.string()));
  }
  if (has_http_extension(canonical)) {
    // The file is named relative to the book's folder, such as `api/users.http`, and
    // http_place_files resolves that name again when the request is sent.
    const stdfs::path folder = book_folder_of(document->path);
    return {{{.document = document->id,
              .block = std::nullopt,
              .thread = std::nullopt,
              .message = std::nullopt,
              .page = "",
              .file = render::relative_slash_path(canonical, folder)},
             fs::read_file(canonical)}};
  }
  return page_blocks(state, *document, canonical);
}

// With a request name the first block holding that key wins, and a later duplicate is not
// considered. Without one the target must hold exactly one block. The result refers into `blocks`,
// which has to outlive it.
const CliHttpBlock& choose_http_block(const std::vector<CliHttpBlock>& blocks, const std::optional<std::string>& request) {
  if (request) {
    for (const auto& block : blocks) {
      const auto keys = block_keys(block);
      if (std::find(keys.begin(), keys.end(), *request) != keys.end()) return block;
    }
    throw Error(fmt::format("no request `{}` there; they are {}", *request, all_keys(blocks)));
  }
  if (blocks.size() == 1) return blocks.front();
  throw Error(fmt::format("it holds {} blocks of requests, name a request: {}", blocks.size(), all_keys(blocks)));
}

// A caller with neither pane nor session gets no name. Otherwise the first open session that knows
// the agent supplies it, and an agent that none of them knows is called `agent`.
std::optional<std::string> http_sender_name(ServerState& state, const model::AgentIdentity& agent) {
  if (!agent.pane && !agent.session) return std::nullopt;
  auto store = state.lock_store();
  for (const auto& session : store->sessions) {
    if (session.closed) continue;
    if (const auto* collaborator = find_agent_collaborator(session, agent)) return collaborator->name;
  }
  return "agent";
}

model::HttpCliAnswer cli_send(ServerState& state, const std::vector<CliHttpBlock>& blocks,
                              const model::HttpCliParams& params, const std::optional<std::string>& by) {
  const auto& block = choose_http_block(blocks, params.request);
  std::string key;
  if (params.request) {
    key = *params.request;
  } else {
    // Without a name the block must hold exactly one request. Two of them, say `login` and `list`,
    // fail with both keys in the message, so the caller can pick.
    const auto keys = block_keys(block);
    if (keys.size() != 1) {
      throw Error(fmt::format("the block holds {} requests, name one: {}", keys.size(), fmt::join(keys, ", ")));
    }
    key = keys.front();
  }
  model::HttpSendParams send{block, key, params.env, by, params.set, params.off};
  return handle_http_send(state, send);
}

// The request name only picks the block here: the run takes all its requests from the first on,
// until one fails.
model::HttpCliAnswer cli_run(ServerState& state, const std::vector<CliHttpBlock>& blocks,
                             const model::HttpCliParams& params, const std::optional<std::string>& by) {
  const auto& block = choose_http_block(blocks, params.request);
  model::HttpRunParams run{block, params.env, by};
  return handle_http_run(state, run);
}

// Collects the newest exchange of each request key. It asks the history of every block instead of
// choosing one, so a target with several blocks needs no request name. Without a request the
// answer is the whole map, empty when nothing was sent; with one it is that single exchange or an
// error.
model::HttpCliAnswer cli_last(ServerState& state, const std::vector<CliHttpBlock>& blocks,
                              const model::HttpCliParams& params) {
  std::map<std::string, model::http::Exchange> newest;
  for (const auto& block : blocks) {
    // The block's place, without the source it sends.
    const model::HttpPlaceParams& place = block;
    for (auto& [key, list] : handle_http_history(state, place)) {
      if (list.empty() || (params.request && *params.request != key)) continue;
      // The front of a list is taken as its latest exchange. When two blocks share a key, the
      // later block's entry replaces the earlier one.
      newest.insert_or_assign(key, list.front());
    }
  }
  if (!params.request) return newest;
  auto found = newest.find(*params.request);
  if (found == newest.end()) throw Error(fmt::format("`{}` has not been sent yet", *params.request));
  return found->second;
}

}  // namespace

// A conversation needs both ids and then goes before a path; with only one of them the path
// decides.
std::vector<CliHttpBlock> find_http_block_for_cli(ServerState& state, const model::HttpCliParams& params) {
  if (params.thread && params.message) return message_blocks(state, *params.thread, *params.message);
  if (!params.path) throw Error("name a .http file, a page, or a conversation and its message");
  return path_blocks(state, *params.path);
}

// The blocks are looked for before the action is checked, so a bad target is reported ahead of an
// unknown action.
model::HttpCliAnswer handle_http_cli(ServerState& state, const model::HttpCliParams& params) {
  const auto blocks = find_http_block_for_cli(state, params);
  const auto by = http_sender_name(state, params.agent);
  if (params.action == "send") return cli_send(state, blocks, params, by);
  if (params.action == "run") return cli_run(state, blocks, params, by);
  if (params.action == "last") return cli_last(state, blocks, params);
  throw Error(fmt::format("no http action `{}`", params.action));
}

}  // namespace zenip::server
