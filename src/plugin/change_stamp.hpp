#pragma once
// The change stamp of a plugin folder: the newest last-write time, in whole milliseconds
// since 1970, among its entries down to three folders below it. Hidden entries and the
// folders "dist", "target" and "node_modules" are passed over; links are not followed
// and count with their own time; folders count only through what they hold. Nothing
// counted, or nothing readable: 0. Worked out anew on every call.
#include <cstdint>
#include <filesystem>

namespace zenip::plugin {

std::uint64_t change_stamp(const std::filesystem::path& folder);

}  // namespace zenip::plugin
