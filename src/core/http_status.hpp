#pragma once
// The standard reason phrases of HTTP status codes, one table for every area that
// shows a status to a person (the request runner, link previews, the updater).
#include <cstdint>
#include <string_view>

namespace zenip::http_status {

// "OK", "Not Found"; empty for a code without a standard phrase.
std::string_view reason_phrase(std::uint16_t status);

}  // namespace zenip::http_status
