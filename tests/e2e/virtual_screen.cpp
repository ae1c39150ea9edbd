#include "tests/e2e/virtual_screen.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace e2e {
namespace {

// Xvfb starts in well under a second on an idle machine, but it compiles its keyboard map with a
// program of its own at start, and on a loaded two-core machine running other window tests that
// took over 20 s. The bound only stops a broken server from hanging a test: passing tests never
// wait for it, so it can be generous.
constexpr int serverStartTimeoutMilliseconds = 120000;
// How long the server gets to stop on SIGTERM before it is killed.
constexpr std::chrono::milliseconds serverStopTimeout{3000};

// Windows come and go while a test looks at them; a request about a vanished one is not a failure.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// Ends the child and reaps it. waitpid with WNOHANG returns 0 only while the child still runs, so
// the loop looks every 10 ms and leaves as soon as the server has exited; after SIGKILL the wait
// may block, since that signal cannot be ignored.
void stopServer(pid_t pid) {
  kill(pid, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + serverStopTimeout;
  while (waitpid(pid, nullptr, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// A server that picks its own number (-displayfd alone) takes the lowest free one, and a killed
// server's number is free at once: the next server any test started took it, and a program that
// had not yet connected when its server was killed reached that other test's server instead. So
// each screen names its number itself, from a walk of this process's own: it starts at a point
// given by the process id, far above the small numbers that servers pick for themselves and that
// desktops use, and never comes back to a number while a test runs. A number another process
// holds makes the server end at once, and the walk goes on to the next.
constexpr int firstDisplayNumber = 1000;
constexpr int displayNumberSpan = 48000;
constexpr int displayAttempts = 64;

std::string displayNameOf(int number) {
  std::string name = ":";
  name += std::to_string(number);
  return name;
}

int nextDisplayNumber() {
  static int walked = 0;
  const auto start = static_cast<int>((static_cast<unsigned>(getpid()) * 7919u) % displayNumberSpan);
  return firstDisplayNumber + (start + walked++) % displayNumberSpan;
}

// Starts Xvfb on `number` and waits until it accepts clients; nothing if the server ended first,
// as it does at once on a number that is taken.
std::optional<pid_t> startServer(int number, const ScreenSize& size) {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const std::string geometry = std::to_string(size.width) + "x" + std::to_string(size.height) + "x24";
  const std::string fdText = "3";
  std::vector<std::string> texts{"Xvfb",   displayNameOf(number), "-displayfd", fdText,    "-screen", "0",
                                 geometry, "-nolisten",           "tcp",        "-noreset"};
  if (!size.openGl) texts.insert(texts.end(), {"-extension", "GLX"});
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  const pid_t parent = getpid();

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    dup2(pipeEnds[1], 3);  // dup2 clears close-on-exec on the copy
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
      dup2(devNull, STDOUT_FILENO);
      dup2(devNull, STDERR_FILENO);
    }
    execvp("Xvfb", argv.data());
    _exit(127);
  }
  close(pipeEnds[1]);

  // The server writes the display number, then a newline, once it accepts clients.
  std::string reply;
  bool closed = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(serverStartTimeoutMilliseconds);
  while (!closed && reply.find('\n') == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd request{pipeEnds[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&request, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[32];
    const ssize_t count = read(pipeEnds[0], buffer, sizeof buffer);
    if (count > 0) reply.append(buffer, static_cast<std::size_t>(count));
    closed = count == 0 || (count < 0 && errno != EINTR);
  }
  close(pipeEnds[0]);
  if (reply.find('\n') != std::string::npos) return pid;
  int status = 0;
  // The pipe closes as the server ends.
  if (closed && waitpid(pid, &status, 0) == pid) {
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
      throw std::runtime_error("Xvfb did not start (is the xvfb package installed?)");
    }
    return std::nullopt;
  }
  stopServer(pid);
  throw std::runtime_error("Xvfb did not become ready on display " + std::to_string(number));
}

// A killed server leaves its socket file behind, as a crash would: a program that starts after
// the kill finds the file and nobody listening. It goes once the screen does, so that the walk's
// numbers leave no files behind; a file that is no longer the server's own (another server took
// the number meanwhile and made its own) is left alone.
std::string socketPathOf(const std::string& name) { return "/tmp/.X11-unix/X" + name.substr(1); }

std::optional<std::pair<dev_t, ino_t>> fileIdentity(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode)) return std::nullopt;
  return std::pair{status.st_dev, status.st_ino};
}

}  // namespace

VirtualScreen::VirtualScreen(ScreenSize size) {
  for (int attempt = 1; serverPid < 0; ++attempt) {
    const int number = nextDisplayNumber();
    if (const std::optional<pid_t> pid = startServer(number, size)) {
      serverPid = *pid;
      name = displayNameOf(number);
    } else if (attempt == displayAttempts) {
      throw std::runtime_error("Xvfb ended at once on " + std::to_string(displayAttempts) + " display numbers");
    }
  }
  socketFile = fileIdentity(socketPathOf(name));

  XSetErrorHandler(ignoreXError);
  display = XOpenDisplay(name.c_str());
  if (display == nullptr) {
    stopServer(serverPid);
    throw std::runtime_error("cannot connect to Xvfb on " + name);
  }
}

// The connection is closed first, because Xlib ends the process when it finds a connection broken.
// Both members are reset, so a second call or the destructor finds nothing left to do.
void VirtualScreen::kill() {
  if (display != nullptr) XCloseDisplay(display);
  display = nullptr;
  if (serverPid > 0) {
    ::kill(serverPid, SIGKILL);
    waitpid(serverPid, nullptr, 0);
  }
  serverPid = -1;
}

VirtualScreen::~VirtualScreen() {
  if (display != nullptr) XCloseDisplay(display);
  if (serverPid > 0) {
    stopServer(serverPid);  // a server that stops removes its own socket file
    return;
  }
  const std::string socketPath = socketPathOf(name);
  if (socketFile && fileIdentity(socketPath) == socketFile) unlink(socketPath.c_str());
}

bool aServerAnswers(const std::string& name) {
  Display* reached = XOpenDisplay(name.c_str());
  if (reached != nullptr) XCloseDisplay(reached);
  return reached != nullptr;
}

// Copies the root window, which includes the windows shown on it, into 8-bit colours. The
// unique_ptr frees the image on every way out.
Screenshot takeScreenshot(Display* display) {
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  // XDestroyImage is a macro, so it cannot be named as the deleter itself.
  const auto destroy = [](XImage* unwanted) { XDestroyImage(unwanted); };
  std::unique_ptr<XImage, decltype(destroy)> image(
      XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width), static_cast<unsigned>(attributes.height),
                AllPlanes, ZPixmap),
      destroy);
  if (!image) throw std::runtime_error("cannot read the screen");
  Screenshot shot;
  shot.width = attributes.width;
  shot.height = attributes.height;
  shot.pixels.resize(static_cast<std::size_t>(shot.width) * static_cast<std::size_t>(shot.height));
  // A 24-bit screen keeps a pixel in 32 bits; read those straight from the image's rows.
  const bool packed = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
  for (std::int32_t y = 0; y < shot.height; ++y) {
    // Rows are bytes_per_line apart, which may be more than the pixels need.
    const char* row = image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line;
    for (std::int32_t x = 0; x < shot.width; ++x) {
      std::uint32_t word = 0;
      if (packed) std::memcpy(&word, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof word);
      const unsigned long value = packed ? word : XGetPixel(image.get(), x, y);
      // The shifts fit masks with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7:
      // 0xFF8000 becomes (255, 128, 0).
      shot.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(shot.width) + static_cast<std::size_t>(x)] =
          Rgb{static_cast<std::uint8_t>((value & image->red_mask) >> 16),
              static_cast<std::uint8_t>((value & image->green_mask) >> 8),
              static_cast<std::uint8_t>(value & image->blue_mask)};
    }
  }
  return shot;
}

// Looks at the root's direct children in stacking order, lowest first, and returns the first
// viewable match. Untitled, unmapped or just vanished windows are passed over.
std::optional<FoundWindow> findWindow(Display* display, const std::string& prefix) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) return std::nullopt;
  std::optional<FoundWindow> found;
  for (unsigned int i = 0; i < count && !found; ++i) {
    char* title = nullptr;
    if (XFetchName(display, children[i], &title) == 0 || title == nullptr) continue;
    const std::string text = title;
    XFree(title);
    // rfind from position 0 can match only at the start; an empty prefix matches any title.
    if (text.rfind(prefix, 0) != 0) continue;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable) continue;
    found = FoundWindow{children[i], text, attributes.x, attributes.y, attributes.width, attributes.height};
  }
  if (children != nullptr) XFree(children);
  return found;
}

// XSync returns once the server has handled the selection, so a window mapped by a program started
// afterwards cannot be missed.
TopLevelWindowLog::TopLevelWindowLog(Display* connection) : display(connection) {
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
}

// XSync brings in the events the server has already produced, and the loop empties the queue. It
// takes every event on the connection, whatever its type.
void TopLevelWindowLog::update() {
  XSync(display, False);
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(display)) {
      mappedWindows.push_back(event.xmap.window);
    }
    // Only windows seen mapped count; one created and destroyed without being shown does not.
    if (event.type == DestroyNotify &&
        std::find(mappedWindows.begin(), mappedWindows.end(), event.xdestroywindow.window) != mappedWindows.end()) {
      ++destroyed;
    }
  }
}

// The key must be released by a second call with `down` false. CurrentTime is 0, which XTest reads
// as no delay.
void pressKey(Display* display, unsigned long keysym, bool down) {
  XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), down ? True : False, CurrentTime);
  XFlush(display);
}

void tapKey(Display* display, unsigned long keysym) {
  const KeyCode code = XKeysymToKeycode(display, keysym);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XFlush(display);
}

void movePointer(Display* display, std::int32_t x, std::int32_t y) {
  XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
  XFlush(display);
}

void pressButton(Display* display, unsigned int button, bool down) {
  XTestFakeButtonEvent(display, button, down ? True : False, CurrentTime);
  XFlush(display);
}

// Asks rather than forces: the program receives the message and decides itself how to end.
void requestClose(Display* display, unsigned long window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window.
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

}  // namespace e2e
