// SPDX-License-Identifier: MIT
#ifndef FROSTLE_TESTING_VIRTUAL_DISPLAY_H_
#define FROSTLE_TESTING_VIRTUAL_DISPLAY_H_

#include <sys/types.h>

#include <string>

namespace frostle {

// A virtual X server (Xvfb) of the tests' own, so that window tests never
// use the user's display, mouse or keyboard. It runs for the object's life.
class VirtualDisplay {
 public:
  // Starts Xvfb on a free display number. Throws std::runtime_error when it
  // cannot be started.
  VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  // Stops the server, which then removes its lock file and socket.
  ~VirtualDisplay();

  // The display's name, such as ":5", for DISPLAY.
  const std::string& name() const { return name_; }

 private:
  void Stop();

  pid_t server_ = -1;
  std::string name_;
};

}  // namespace frostle

#endif  // FROSTLE_TESTING_VIRTUAL_DISPLAY_H_
