#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

typedef struct _XDisplay Display;

namespace e2e {

// The monitor the program is shown on: large enough that the 1160 x 660 image fits twice.
inline constexpr std::int32_t screenWidth = 2560;
inline constexpr std::int32_t screenHeight = 1440;

struct ScreenSize {
  std::int32_t width = screenWidth;
  std::int32_t height = screenHeight;
  // Off: the server offers no OpenGL (GLX), as on a machine without it.
  bool openGl = true;
};

// An Xvfb server of its own for one test, on a display number that the screens started after it
// do not take, its server killed or not, so that tests can run side by side and a program never
// reaches another test's server. Stopped when the object goes away.
class VirtualScreen {
 public:
  explicit VirtualScreen(ScreenSize size = {});
  ~VirtualScreen();
  VirtualScreen(const VirtualScreen&) = delete;
  VirtualScreen& operator=(const VirtualScreen&) = delete;

  const std::string& displayName() const { return name; }
  // Ends the server at once, as a crash of it would, after closing this test's own connection.
  void kill();
  Display* connection() const { return display; }

 private:
  pid_t serverPid = -1;
  std::string name;
  Display* display = nullptr;
  // The server's socket file, as device and inode, to know it for its own after a kill.
  std::optional<std::pair<dev_t, ino_t>> socketFile;
};

// Whether a connection to the display `name` can be made now.
bool aServerAnswers(const std::string& name);

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  constexpr bool operator==(const Rgb&) const = default;
};

// What the whole screen shows, row by row.
struct Screenshot {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<Rgb> pixels;
  Rgb at(std::int32_t x, std::int32_t y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
};

Screenshot takeScreenshot(Display* display);

// The top-level window whose title starts with `prefix`, if there is one; its title with it.
struct FoundWindow {
  unsigned long id = 0;
  std::string title;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};
std::optional<FoundWindow> findWindow(Display* display, const std::string& prefix);

// Every top-level window the server maps, and how many of those it destroyed again, from the
// moment the log is made: events, so that a window that lives only for a moment is counted too.
class TopLevelWindowLog {
 public:
  explicit TopLevelWindowLog(Display* display);
  // Reads what happened since the last call.
  void update();
  const std::vector<unsigned long>& mapped() const { return mappedWindows; }
  int destroyedAfterMapping() const { return destroyed; }

 private:
  Display* display;
  std::vector<unsigned long> mappedWindows;
  int destroyed = 0;
};

// Input as the X server's test extension makes it: the same path as a real keyboard and mouse,
// delivered to whichever window has the focus or is under the pointer.
void pressKey(Display* display, unsigned long keysym, bool down);
// Down and up again in one request, as `xdotool key` does it.
void tapKey(Display* display, unsigned long keysym);
void movePointer(Display* display, std::int32_t x, std::int32_t y);
void pressButton(Display* display, unsigned int button, bool down);
// What a window manager sends when the user closes the window.
void requestClose(Display* display, unsigned long window);

}  // namespace e2e
