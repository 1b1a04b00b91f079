#pragma once
// Inside the checks: how the framework finds the action of a step.
#include <string_view>

#include "integrations/check.hpp"
#include "integrations/neighbours.hpp"

namespace zenip::integrations {

// `neighbours`: the operations of other parts the step may call (neighbours.hpp).
using StepAction = CheckResult (*)(const CheckNeighbours& neighbours, std::string_view id, std::string_view step,
                                   const CheckInputs& inputs);

// Steps that run a program or look at this computer; nothing for other pairs.
StepAction local_step_action(std::string_view id, std::string_view step);
// Steps that write the agent skill, hooks and command link, and the agent steps.
StepAction setup_step_action(std::string_view id, std::string_view step);
// Steps that handle a secret or call an outside service; nothing for other pairs.
StepAction service_step_action(std::string_view id, std::string_view step);

}  // namespace zenip::integrations
