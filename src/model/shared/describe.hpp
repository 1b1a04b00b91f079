#pragma once
// Short English phrases naming the place an anchor or a reference points at, for the
// texts people and agents read where a reference cannot be a link: pushes to agents,
// exported conversations, refusal messages. Pure; they never fail.
#include <cstddef>
#include <string>
#include <string_view>

#include "model/shared/anchor.hpp"
#include "model/shared/reference.hpp"

namespace zenip::model {

// "node A", "lines 3-9", "1 mark on the picture", "message r87 by claude", ...
std::string describe_anchor(const Anchor& anchor);

// The anchor's phrase with the page, diagram or file it lies in:
// "page intro, block intro/3: \"the words\"", "file src/a.rs, lines 55-56".
std::string describe_reference(const Reference& reference);

// Quoted words as a phrase shows them: white space runs collapsed to one space and
// trimmed, then cut to 60 characters (trailing white space dropped) and "..." added
// when longer.
std::string shorten_quote(std::string_view text);

// A mark on a picture in whole percents of its width and height, an exact half to the
// even neighbour: "frame at 25% 50%, 10% wide and 20% high", "point at 12% 38%".
std::string describe_region(const Region& region);

// "1 mark", "3 marks".
std::string mark_count_text(std::size_t count);

// A moment or stretch of a recording in whole seconds: "1:05", "1:02:05", "1:05-1:12".
std::string time_span_text(const TimeSpan& span);

}  // namespace zenip::model
