#pragma once
// One event of each kind, its payload filled so that every payload key is written,
// and the records those payloads carry; shared by the event tests. Built once, in
// event_samples.cpp: constructing 42 kinds of payload is costly to compile.
#include <string>
#include <string_view>
#include <vector>

#include "core/time.hpp"
#include "model/events/event.hpp"

namespace zenip::model::samples {

Session session();
Document document();
Reply reply();
// A conversation with everything the log's copy drops.
Comment comment();
PermissionRequest permission();
ProgressRun run();
http::Header header(std::string name, std::string value, bool jar = false);
// An exchange that writes all 16 keys.
http::Exchange exchange();
http::Progress progress();
// One event of each kind in declared order; envelopes vary.
std::vector<Event> events();

}  // namespace zenip::model::samples
