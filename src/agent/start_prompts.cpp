/*
 * Builds the first instructions given to an agent, one for a session with an open document and one
 * for the Tour. In both, `in_herdr` picks how the human's messages arrive: pushed into the pane
 * after attaching, or fetched by waiting again and again. That part is written first and then set
 * into the common text.
 */
#include "agent/start_prompts.hpp"

#include <fmt/format.h>

namespace zenip::agent {

std::string agent_command_prompt(std::string_view session, bool in_herdr) {
  const std::string how =
      in_herdr ? fmt::format("Attach to it with `zenip attach --session \"{}\" --model <your model id>`; zenip then "
                             "pushes the human's messages into your pane.",
                             session)
               : fmt::format("You run outside herdr, so zenip cannot push to you: wait for the human with `zenip "
                             "wait --session \"{}\"`, and wait again after every answer.",
                             session);
  // The places are filled in order: session, the delivery part, session. Inserted text is not read
  // as a format again, so braces in a session name stay as they are.
  return fmt::format("Use the zenip skill. The human opened a document in the zenip session \"{}\" and wants you to "
                     "work on it with them. {} Then read the open conversations with `zenip comment list --session "
                     "\"{}\"` and answer them; when there are none, say in one sentence that you are there.",
                     session, how, session);
}

std::string guide_command_prompt(bool in_herdr) {
  // The session is always `tour`, so both variants are plain literals and a view of them stays
  // valid.
  const std::string_view how =
      in_herdr ? "First attach to the tour: `zenip attach --session tour --name guide --model <your model id>`. zenip "
                 "then pushes the human's messages into your pane."
               : "You run outside herdr, so zenip cannot push to you: wait for the human with `zenip wait --session "
                 "tour`, as the zenip skill describes, and wait again after every answer.";
  return fmt::format("You are the guide of the zenip Tour, the book in book/ of this folder. Read GUIDE.md here and "
                     "follow it. {} Then greet the human as GUIDE.md says for the page Hello.",
                     how);
}

}  // namespace zenip::agent
