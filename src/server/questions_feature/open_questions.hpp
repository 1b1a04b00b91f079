#pragma once
// The questions blocks of a document that wait for the human (`questions.open`), in
// the pages of its book and in agents' messages of its open conversations, newest
// first. A page block is dated by when the server first saw it open (the store's
// `questions_seen`); a block that leaves the open ones is forgotten 600 s later.
#include <map>
#include <string>
#include <vector>

#include "core/time.hpp"
#include "model/documents/document.hpp"
#include "model/questions/question.hpp"
#include "model/questions/question_params.hpp"

namespace zenip::server {

class ServerState;

std::vector<model::QuestionsBlockEntry> handle_questions_open(ServerState& state,
                                                              const model::QuestionsOpenParams& params);

// Brings one document's seen entries up to date with the blocks open now (seen key to
// first-seen time); true when anything changed.
bool refresh_questions_seen(std::vector<model::QuestionsSeen>& seen, const std::string& document,
                            const std::map<std::string, time::Timestamp>& current, time::Timestamp now);

}  // namespace zenip::server
