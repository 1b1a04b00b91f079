#pragma once
// What waits read like: the description of one awaited thing ("the merge of #212",
// "17:45"), of a reply's conditions joined with " or ", the short label of a status
// line, and the notice the answer of a reply carries about its waits.
#include <optional>
#include <string>
#include <vector>

#include "model/shared/condition.hpp"

namespace zenip::waits {

// "queue merge", "run e2e", "process 4711", "fix on main", "the merge of #212",
// "an approval of #212", "checks of #212", "17:45" (local time), "your answers on p",
// "status done on p", "your answer in c3".
std::string awaited_text(const model::Awaited& awaited);

// The descriptions of the conditions joined with " or "; none without conditions.
std::optional<std::string> waiting_for_text(const std::vector<model::Condition>& conditions);

// The status label of an awaited thing: "Queue", the run's id, "Process", "Main",
// "Merge", "Approval", "Checks", "Waiting", "Questions", the awaited value, "Your answer".
std::string awaited_label(const model::Awaited& awaited);

// Whether the human brings it about (answers, a property, a reply, a merge or an
// approval) rather than the machine.
bool waits_on_human(const model::Awaited& awaited);

// What the answer of a reply says about its waits.
struct WaitRecord {
  std::vector<model::Condition> conditions;
  std::vector<std::string> undeclared;  // "<property> <value>" the book does not offer
  std::optional<std::string> waiting;   // the free waiting text, only without conditions
  bool waiting_for = false;             // the retired --for was given
};
// The notice, or none: a condition met already, values no menu offers, a waiting
// text zenip cannot check, and the sentence about --for.
std::optional<std::string> wait_notice(const WaitRecord& record);

}  // namespace zenip::waits
