#pragma once
// The content type of a file from its name, for every answer that sends a file or an
// embedded asset: the text after the last "." of the last path component (a leading
// dot names no extension), looked up without regard to case; no parameters such as
// charset are added. No extension, an unknown one, or a name that is not valid UTF-8
// gives "application/octet-stream".
#include <string_view>

namespace zenip::content_type {

inline constexpr std::string_view octet_stream_type = "application/octet-stream";

std::string_view guess_content_type(std::string_view path);

}  // namespace zenip::content_type
