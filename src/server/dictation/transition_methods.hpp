#pragma once
// `transition.status` and `transition.finish`: the settings page's view of an older
// installation's settings transition.
namespace zenip::server::api {
class MethodTable;
}

namespace zenip::server::dictation {

void add_transition_methods(api::MethodTable& table);

}  // namespace zenip::server::dictation
