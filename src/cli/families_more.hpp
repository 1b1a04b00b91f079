#pragma once
// The families `integration`, `comment`, `http`, `watch`, `queue` and `progress`, in the
// manner of families.hpp: how each is declared and how its matches become its record.
#include "cli/commands_more.hpp"
#include "cli/tree.hpp"

namespace zenip::cli {

CommandDef build_integration();
IntegrationCommand parse_integration_command(Matches& m);

// `comment` is created by the root, which hands it here and sets its about text afterwards.
CommandDef augment_comment_subcommands(CommandDef comment);
CommentCommand parse_comment_command(Matches& m);

CommandDef build_http();
HttpCommand parse_http_command(Matches& m);
CommandDef build_watch();
WatchArgs parse_watch_args(Matches& m);
CommandDef build_queue();
QueueCommand parse_queue_command(Matches& m);
CommandDef build_progress();
ProgressCommand parse_progress_command(Matches& m);

// The halves of `comment` that write a message, and the `--author` option that `add`,
// `reply` and `edit` share.
CommandDef comment_add_command();
CommandDef comment_reply_command();
comment::Add read_comment_add(Matches& m);
comment::Reply read_comment_reply(Matches& m);
ArgDef author_option();

}  // namespace zenip::cli
