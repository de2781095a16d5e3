/*
 * Drives the blur and glass-frame calls of platform/blur.h against a private Xvfb server, started
 * once for the suite. Every test gets its own connection and window; the code under test finds the
 * server through DISPLAY, and the fixture reads the window's hint back over its own connection.
 * Ownership of the _NET_WM_CM_S0 selection stands for a running compositor, so closing the
 * connection that owns it makes the compositor vanish.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/blur.h"

// Xlib's macros (None, Bool, Status) would break gtest's headers, so it comes last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

namespace vantorel {
namespace {

// Sets or clears DISPLAY for one scope.
class TDisplayOverride {
 public:
  // The old value is copied into a string before setenv runs, because getenv's pointer may not
  // survive a change of the variable. A null value removes DISPLAY, while "" leaves it set but
  // empty; the tests use both.
  explicit TDisplayOverride(const char* value) {
    if (const char* old = std::getenv("DISPLAY")) Old = old;
    if (value != nullptr)
      setenv("DISPLAY", value, 1);
    else
      unsetenv("DISPLAY");
  }
  ~TDisplayOverride() {
    // An absent Old means that DISPLAY was not set before, so it is removed again rather than left
    // as an empty string.
    if (Old)
      setenv("DISPLAY", Old->c_str(), 1);
    else
      unsetenv("DISPLAY");
  }

 private:
  std::optional<std::string> Old;
};

class BlurTest : public ::testing::Test {
 protected:
  // With -displayfd the server picks a free display number itself and writes it to the pipe when
  // it is ready for clients. Waiting for that line therefore gives both the name and the moment to
  // connect.
  static void SetUpTestSuite() {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd,          "-screen",
                                     "0",    "320x240x24", "-nolisten", "tcp"};
    // These pointers lead into the strings of args, so args must stay unchanged until the spawn is
    // done.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const int rc = posix_spawnp(&ServerPid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up its write end before reading. Otherwise a server that dies early would
    // give no end of file, and the loop below would wait out its whole timeout.
    close(fds[1]);
    ASSERT_EQ(rc, 0) << "Xvfb did not start";
    std::string number;
    pollfd pfd{fds[0], POLLIN, 0};
    // The number may arrive in pieces, so reading goes on until the newline: "99\n" becomes ":99".
    // The 20 seconds limit each wait, not the sum of them.
    while (number.find('\n') == std::string::npos && poll(&pfd, 1, 20000) > 0) {
      char buffer[32];
      const ssize_t n = read(fds[0], buffer, sizeof(buffer));
      if (n <= 0) break;
      number.append(buffer, n);
    }
    close(fds[0]);
    ASSERT_NE(number.find('\n'), std::string::npos) << "Xvfb gave no display number";
    DisplayName = ":" + number.substr(0, number.find('\n'));
  }

  static void TearDownTestSuite() {
    // The guard matters because kill with pid 0 would signal the test's own process group. Waiting
    // afterwards leaves no zombie.
    if (ServerPid > 0) {
      kill(ServerPid, SIGTERM);
      waitpid(ServerPid, nullptr, 0);
      ServerPid = 0;
    }
  }

  void SetUp() override {
    ASSERT_GT(ServerPid, 0);
    Dpy = XOpenDisplay(DisplayName.c_str());
    ASSERT_NE(Dpy, nullptr);
    Window = XCreateSimpleWindow(Dpy, DefaultRootWindow(Dpy), 10, 10, 400, 170, 0, 0, 0);
    // EnableBlurBehind receives only a window id and no Display, so the window must exist on the
    // server, not just in this connection's output buffer.
    XSync(Dpy, False);
  }

  void TearDown() override {
    StopCompositor();
    if (Dpy != nullptr) XCloseDisplay(Dpy);
  }

  // Owns the compositing manager's selection from its own connection, as a
  // running compositor does.
  void StartCompositor() {
    Compositor = XOpenDisplay(DisplayName.c_str());
    ASSERT_NE(Compositor, nullptr);
    const ::Window owner =
        XCreateSimpleWindow(Compositor, DefaultRootWindow(Compositor), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(Compositor, XInternAtom(Compositor, "_NET_WM_CM_S0", False), owner,
                       CurrentTime);
    XSync(Compositor, False);
  }
  void StopCompositor() {
    // The server destroys the owner window along with its connection, and that frees the
    // selection. Clearing the pointer lets TearDown call this again after a test has already done
    // so.
    if (Compositor != nullptr) XCloseDisplay(Compositor);
    Compositor = nullptr;
  }

  // nullopt when the window has no blur hint.
  std::optional<std::vector<long>> BlurHint() {
    const Atom hint = XInternAtom(Dpy, "_KDE_NET_WM_BLUR_BEHIND_REGION", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // There are three outcomes to tell apart: no property gives type None and so nullopt, a
    // property without items gives an empty vector, and otherwise the values follow. Xlib hands
    // out format 32 items as long, even where long has 64 bits.
    if (XGetWindowProperty(Dpy, Window, hint, 0, 64, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) != Success)
      return std::nullopt;
    std::optional<std::vector<long>> result;
    if (type != None) {
      EXPECT_EQ(type, XA_CARDINAL);
      EXPECT_EQ(format, 32);
      const long* values = reinterpret_cast<const long*>(data);
      result = std::vector<long>(values, values + count);
    }
    if (data != nullptr) XFree(data);
    return result;
  }

  int32_t Blur(bool enable, TBlurRegion region, uint32_t flags = 3) {
    return EnableBlurBehind(Window, enable, region, false, flags);
  }

  static inline pid_t ServerPid = 0;
  static inline std::string DisplayName;
  Display* Dpy = nullptr;
  Display* Compositor = nullptr;
  ::Window Window = 0;
};

TEST_F(BlurTest, NoCompositorMeansNoService) {
  TDisplayOverride display(DisplayName.c_str());
  EXPECT_EQ(Blur(true, {50, 0, 350, 50}), BlurServiceMissing);
  EXPECT_EQ(BlurHint(), std::nullopt);
}

// Even with a compositor: no X11 window manager draws its frame into a
// window, so the About window keeps its own look.
TEST_F(BlurTest, NoGlassFrameOnLinux) {
  StartCompositor();
  TDisplayOverride display(DisplayName.c_str());
  EXPECT_EQ(ExtendGlassFrame(Window, 50, 0, 50, 25), BlurServiceMissing);
  EXPECT_EQ(ExtendGlassFrame(Window, 0, 0, 0, 0), BlurServiceMissing);
}

TEST_F(BlurTest, NotOnX11MeansNoService) {
  // The compositor runs in all rows, so its absence cannot explain the result. StartCompositor
  // connects by DisplayName and does not depend on DISPLAY.
  StartCompositor();
  struct TCase {
    const char* Title;
    const char* Display;
    uint64_t WindowId;
  };
  const TCase cases[] = {
      {"no window", DisplayName.c_str(), 0},
      {"no DISPLAY", nullptr, Window},
      {"empty DISPLAY", "", Window},
      {"no server there", ":987", Window},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    TDisplayOverride display(c.Display);
    EXPECT_EQ(EnableBlurBehind(c.WindowId, true, {50, 0, 350, 50}, false, 3), BlurServiceMissing);
  }
  EXPECT_EQ(BlurHint(), std::nullopt);
}

TEST_F(BlurTest, CompositorGetsTheRegionHint) {
  TDisplayOverride display(DisplayName.c_str());
  StartCompositor();
  struct TCase {
    const char* Title;
    bool Enable;
    TBlurRegion Region;
    uint32_t Flags;
    std::optional<std::vector<long>> Hint;
  };
  // Regions are given by their edges, hints by position and size: {5, 6, 20, 40} becomes 5, 6,
  // 20-5=15, 40-6=34. The rows share one window and their order counts, as "switched off" has to
  // remove the hint of the row before it. An empty list asks for blur on the whole window, so a
  // region of zero width must leave no property at all.
  const TCase cases[] = {
      {"the About strip", true, {50, 0, 350, 50}, 3, std::vector<long>{50, 0, 300, 50}},
      {"another region", true, {5, 6, 20, 40}, 3, std::vector<long>{5, 6, 15, 34}},
      {"switched off", false, {50, 0, 350, 50}, 3, std::nullopt},
      {"whole window", true, {50, 0, 350, 50}, BlurBehindEnable, std::vector<long>{}},
      {"region again", true, {50, 0, 350, 50}, 3, std::vector<long>{50, 0, 300, 50}},
      {"empty region blurs nothing", true, {50, 0, 50, 50}, 3, std::nullopt},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    EXPECT_EQ(Blur(c.Enable, c.Region, c.Flags), 0);
    EXPECT_EQ(BlurHint(), c.Hint);
  }
}

TEST_F(BlurTest, CompositorGoneMeansNoServiceAgain) {
  TDisplayOverride display(DisplayName.c_str());
  StartCompositor();
  EXPECT_EQ(Blur(true, {50, 0, 350, 50}), 0);
  // The process and window stay the same, so an answer remembered from the first call would fail
  // here.
  StopCompositor();
  EXPECT_EQ(Blur(true, {50, 0, 350, 50}), BlurServiceMissing);
}

// Xlib's default error handler ends the process on a BadWindow error, so a stale id has to come
// back as a return code instead.
TEST_F(BlurTest, VanishedWindowFailsWithoutEndingTheProgram) {
  TDisplayOverride display(DisplayName.c_str());
  StartCompositor();
  const ::Window gone = Window;
  XDestroyWindow(Dpy, gone);
  // Makes sure that the server has destroyed the window before another connection names it.
  XSync(Dpy, False);
  Window = XCreateSimpleWindow(Dpy, DefaultRootWindow(Dpy), 0, 0, 10, 10, 0, 0, 0);
  XSync(Dpy, False);
  EXPECT_EQ(EnableBlurBehind(gone, true, {50, 0, 350, 50}, false, 3), BlurRequestFailed);
  // And the service still answers for a live window afterwards.
  EXPECT_EQ(Blur(true, {50, 0, 350, 50}), 0);
}

}  // namespace
}  // namespace vantorel
