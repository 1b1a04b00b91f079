#pragma once
// Keys typed and clicks made on the virtual display through the XTest extension, as a person at the
// keyboard would: the pointer moved to (x, y) first, then each key (an X key name
// such as "Tab" or "Return") pressed and released.
#include <string>
#include <vector>

namespace zenip::desktop::testing {

bool press_keys(const std::string& display, int x, int y, const std::vector<std::string>& keys);
// A click of the first button at (x, y) of the screen.
bool click_at(const std::string& display, int x, int y);

}  // namespace zenip::desktop::testing
