#pragma once
// The check of an `http` block (or a request file shown in a page) that book
// validation runs: methods nobody sends, two requests with one name, and `{{name}}`
// references that nothing defines.
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "model/shared/diagram.hpp"

namespace zenip::requests {

// The findings of the block's requests, lines counted from 1 within `text`:
//   - a warning "unknown method {}" at the request line of each request whose method is
//     none of GET, PUT, POST, HEAD, PATCH, TRACE, DELETE, OPTIONS, CONNECT;
//   - an error "two requests are named `{}`" at the start of a request whose key an
//     earlier one has;
//   - then, line by line (comment lines starting with `#` or `//` passed over), a
//     warning "{{name}} is set neither in the block nor in an environment" for each
//     reference that no file variable, dynamic value, script (a quoted name after
//     "global.set(" or "variables.set(") or environment defines.
// The environments are searched from the folder of the request file that `properties`
// names under "file" (relative to `root`), else from `folder`, never above `root`.
// Never fails.
std::vector<model::Diagnostic> check_http_block(std::string_view text, const std::optional<json::value>& properties,
                                                const std::filesystem::path& root,
                                                const std::filesystem::path& folder);

}  // namespace zenip::requests
