#pragma once
// The text of one wait condition, as an agent writes it after `--until`, read into
// its form: which kind of thing it waits for and the words that name it. Nothing is
// looked up here (no run, queue, repository or book); the server's conditions
// (server/waits_feature/conditions.hpp) resolve the names and check them.
//
//   auto form = waits::read_condition_form("pr #212 merged", now);  // PullForm{"#212", merged}
//
// A text no form reads fails with cannot_check_message: the forms the agent may write.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/time.hpp"
#include "model/shared/enums.hpp"

namespace zenip::waits {

// The forms `--until` takes, as the messages list them.
inline constexpr std::string_view condition_forms =
    "`queue <name>`, `run <id>`, `pid <number>`, `main has <branch>`, `pr <number> merged|approved|checks`, "
    "`time 17:45` or `time 20m`, `answers <page> <block>`, `<page> <property>=<value>`, `reply <thread>`";

// "zenip cannot check `<text>`; --until takes <forms>".
std::string cannot_check_message(std::string_view text);

// The first word (up to the first Unicode white space) and the rest after that
// character, trimmed; the rest is empty when there is no white space.
struct ConditionWords {
  std::string_view first;
  std::string_view rest;
};
ConditionWords split_condition(std::string_view text);

struct QueueForm {
  std::string queue;
};
struct RunForm {
  std::string run;
};
struct PidForm {
  std::uint32_t pid = 0;
};
struct MainForm {
  std::string branch;  // trimmed, not empty
};
struct PullForm {
  std::string reference;  // the pull request as written, trimmed: "#212", a link, o/r#7
  model::PullUntil until = model::PullUntil::merged;
};
struct TimeForm {
  time::Timestamp at;
};
struct AnswersForm {
  std::string page;
  std::string block;
};
struct PropertyForm {
  std::string page;
  std::string name;
  std::string value;
};
struct ReplyForm {
  std::optional<std::string> thread;  // none: the thread the reply goes to
};
using ConditionForm =
    std::variant<QueueForm, RunForm, PidForm, MainForm, PullForm, TimeForm, AnswersForm, PropertyForm, ReplyForm>;

// Reads a trimmed condition text; `now` places `time` forms. Fails (zenip::Error)
// with cannot_check_message for any text no form reads.
ConditionForm read_condition_form(std::string_view text, time::Timestamp now);

// A bare pull request number: leading "#" dropped, then an unsigned 64-bit decimal
// with an optional "+". Fails "`<reference>` names no pull request; write `pr 212 merged`".
std::uint64_t read_pull_number(std::string_view reference);

}  // namespace zenip::waits
