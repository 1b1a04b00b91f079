/*
 * Sends synthetic X input over a connection that each call opens and closes for itself, so nothing
 * is kept between calls. Both functions return false only when the display cannot be opened; true
 * means the events were sent, not that a window has handled them.
 */
#include "keyboard.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace zenip::desktop::testing {

bool press_keys(const std::string& display, int x, int y, const std::vector<std::string>& keys) {
  Display* connection = XOpenDisplay(display.c_str());
  if (connection == nullptr) return false;
  XTestFakeMotionEvent(connection, -1, x, y, CurrentTime);
  for (const std::string& key : keys) {
    KeyCode code = XKeysymToKeycode(connection, XStringToKeysym(key.c_str()));
    // A name that X does not know, or that no key carries, gives code 0: the key is skipped and
    // the result stays true.
    if (code == 0) continue;
    XTestFakeKeyEvent(connection, code, True, CurrentTime);
    XTestFakeKeyEvent(connection, code, False, CurrentTime);
  }
  XFlush(connection);
  XCloseDisplay(connection);
  return true;
}

}  // namespace zenip::desktop::testing

namespace zenip::desktop::testing {

bool click_at(const std::string& display, int x, int y) {
  Display* connection = XOpenDisplay(display.c_str());
  if (connection == nullptr) return false;
  XTestFakeMotionEvent(connection, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(connection, 1, True, CurrentTime);
  XTestFakeButtonEvent(connection, 1, False, CurrentTime);
  XFlush(connection);
  XCloseDisplay(connection);
  return true;
}

}  // namespace zenip::desktop::testing
