#pragma once
// Saving what the human edits in the pages, and the page edits agents make through
// methods: a whole page (`page.save`), one block (`block.update`), task boxes
// (`task.check`), a front matter property (`page.property`), a diagram
// (`diagram.save`, and `diagram.rework` to hand it back to the agent) and pictures put
// beside a page (`page.image_copy`, the upload route).
//
// Every save merges into the file as it is now: the texts the pages send carry the
// version they were made on (`base`), and whatever the agent wrote since is kept.
// Where both sides changed the same lines the human's lines are written and the clash
// is announced as `edit_conflict`. The state lock is held only to copy a document and
// to commit; file work runs under the own-writes lock alone.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "git/choice.hpp"
#include "merge/merge.hpp"
#include "model/shared/agent.hpp"
#include "model/documents/document.hpp"
#include "model/conversations/comment_params.hpp"
#include "model/pages/page_params.hpp"
#include "model/documents/saving_results.hpp"

namespace zenip::server {
class ServerState;
}

namespace zenip::server::document_saves {

// The answer of `page.save`, `block.update` and `diagram.save`.
using model::SaveResult;

// FNV-1a 64 of the text's bytes as 16 lower-case hexadecimal digits.
std::string text_hash(std::string_view text);

// The document named by id or path, copied; it must be a book. Fails "unknown
// document `x`" or "<id> is a diagram, not a book of pages".
model::Document book_document(ServerState& state, std::string_view target);

// `page.save`: the whole page text, merged into the file as it is now.
SaveResult handle_page_save(ServerState& state, const model::PageSaveParams& params);
// A renamed first heading renames the front matter `title` with it, when the page
// has one.
std::string keep_title_in_step(std::string_view base, std::string_view source);

// One block written into its page file: its new text as written and the clashes.
struct BlockWrite {
  std::string text;
  std::filesystem::path file;
  std::vector<merge::Conflict> conflicts;
};
// Refuses a merged block text by throwing; none: everything passes.
using BlockCheck = std::function<void(std::string_view)>;
BlockWrite rewrite_page_block(ServerState& state, const model::Document& document, std::string_view page,
                              std::string_view block, std::string_view base, std::string_view source, bool whole,
                              const BlockCheck& check);
// `block.update`.
SaveResult handle_block_update(ServerState& state, const model::BlockUpdateParams& params);

// `task.check` and `page.property` answer the page as it now renders.
model::PageEditResult handle_task_check(ServerState& state, const model::TaskCheckParams& params);
model::PageEditResult handle_page_property(ServerState& state, const model::PagePropertyParams& params);
// `page.property --current`: the calling agent's thread or name for the property.
std::string resolve_current_property(ServerState& state, std::string_view document, std::string_view name,
                                     const model::AgentIdentity& caller);

// `diagram.save`, `diagram.rework`.
struct DiagramTarget {
  std::filesystem::path path;
  std::string format;
  std::optional<std::string> page;
  std::optional<std::string> diagram;
  std::optional<std::string> block;
};
DiagramTarget diagram_on_page(ServerState& state, const model::Document& document,
                              const std::optional<std::string>& page, const std::optional<std::string>& diagram);
SaveResult handle_diagram_save(ServerState& state, const model::DiagramSaveParams& params);
// Answers the conversation that hands the diagram back to the agent, which resolves
// itself when the agent is done.
model::CommentResult handle_diagram_rework(ServerState& state, const model::DiagramReworkParams& params);

// A picture stored beside a page.
struct PlacedPicture {
  std::string src;  // "images/<name>"
  std::filesystem::path path;
  std::uint64_t size = 0;
  std::optional<std::string> warning;
  std::optional<std::string> pattern;  // the .gitattributes line that would cover it
};
// The answer that names it; the warning's pattern is empty when none was found.
model::SavedPicture saved_picture(const PlacedPicture& picture);
// Names the picture cleanly and writes it into `folder`/images under a name nothing
// holds yet (created exclusively: the next number when another writer got there first).
// `git` tells whether the repository keeps a large picture in LFS.
PlacedPicture place_page_picture(const git::GitChoice& git, const std::filesystem::path& folder, std::string_view name,
                                 const std::optional<std::string>& media_type, std::string_view bytes);
PlacedPicture page_folder_for_image(ServerState& state, std::string_view document, std::string_view page,
                                    std::string_view name, const std::optional<std::string>& media_type,
                                    std::string_view bytes);
model::SavedPicture handle_page_image_copy(ServerState& state, const model::PageImageCopyParams& params);

}  // namespace zenip::server::document_saves
