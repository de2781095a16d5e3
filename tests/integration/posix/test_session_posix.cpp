// The display choice against real sockets: a live Wayland socket, a stale
// name, an absolute path, and none at all. (The X11 side needs an X server:
// the end-to-end tests cover it.)
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/posix/session.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// Sets the display variables for one test and restores them afterwards.
class TEnvironment {
 public:
  void Set(const char* name, std::optional<std::string> value) {
    if (!Saved.count(name)) {
      const char* old = std::getenv(name);
      Saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~TEnvironment() {
    for (const auto& [name, value] : Saved) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> Saved;
};

// A listening Unix socket, as a compositor keeps one.
class TListeningSocket {
 public:
  explicit TListeningSocket(const fs::path& path) {
    Fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(bind(Fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(listen(Fd, 4), 0);
  }
  ~TListeningSocket() { close(Fd); }

 private:
  int Fd = -1;
};

struct TCase {
  const char* Name;
  const char* Wayland;  // "live" names the listening socket; nullptr: unset
  bool Absolute;        // the name is a full path
  const char* Platform;
  bool Usable;
  const char* Problem;  // part of the reason given, when not usable
};

class DisplayChoiceTest : public ::testing::TestWithParam<TCase> {};

TEST_P(DisplayChoiceTest, UsesWhatAnswersAndSaysWhyOtherwise) {
  const TCase& c = GetParam();
  const fs::path runtime =
      fs::temp_directory_path() / ("session-" + std::to_string(getpid()) + "-" + c.Name);
  fs::remove_all(runtime);
  fs::create_directories(runtime);
  // A socket file with nobody listening: what a crashed compositor leaves.
  { TListeningSocket dead(runtime / "wayland-dead"); }
  TListeningSocket live(runtime / "wayland-live");

  TEnvironment environment;
  environment.Set("XDG_RUNTIME_DIR", runtime.string());
  environment.Set("DISPLAY", std::nullopt);
  environment.Set("QT_QPA_PLATFORM",
                  c.Platform ? std::optional<std::string>(c.Platform) : std::nullopt);
  std::optional<std::string> wayland;
  if (c.Wayland) {
    const std::string name = std::string("wayland-") + c.Wayland;
    wayland = c.Absolute ? (runtime / name).string() : name;
  }
  environment.Set("WAYLAND_DISPLAY", wayland);

  const TDisplayChoice choice = ChooseDisplay();
  EXPECT_EQ(choice.Usable, c.Usable);
  EXPECT_FALSE(choice.UseX11);  // there is no X display to fall back to
  if (c.Problem) {
    EXPECT_NE(choice.Problem.find(c.Problem), std::string::npos) << choice.Problem;
  } else {
    EXPECT_EQ(choice.Problem, "");
  }
  fs::remove_all(runtime);
}

INSTANTIATE_TEST_SUITE_P(
    Variables, DisplayChoiceTest,
    ::testing::Values(
        TCase{"LiveSocket", "live", false, nullptr, true, nullptr},
        TCase{"LiveSocketByPath", "live", true, nullptr, true, nullptr},
        TCase{"SocketNobodyListensOn", "dead", false, nullptr, false,
              "the Wayland display 'wayland-dead' does not answer and DISPLAY is not set"},
        TCase{"MissingSocket", "gone", false, nullptr, false, "'wayland-gone' does not answer"},
        TCase{"Nothing", nullptr, false, nullptr, false,
              "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        TCase{"PlatformChosenByHand", "gone", false, "offscreen", true, nullptr}),
    [](const auto& info) { return std::string(info.param.Name); });

bool Readable(int fd) {
  pollfd entry{fd, POLLIN, 0};
  return poll(&entry, 1, 0) == 1 && (entry.revents & POLLIN);
}

// The termination signals as close requests: one each, the descriptor
// readable while any waits, and the signals' default action back once the
// service is gone (a later SIGTERM must end the process, not fill a pipe).
TEST(SignalCloseRequestsTest, EachSignalIsOneRequestUntilTheServiceIsGone) {
  auto requests = CreateSignalCloseRequests();
  ASSERT_NE(requests, nullptr);
  EXPECT_EQ(requests->Take(), 0);
  EXPECT_FALSE(Readable(requests->Descriptor()));
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) ASSERT_EQ(raise(signal), 0);
  EXPECT_TRUE(Readable(requests->Descriptor()));
  EXPECT_EQ(requests->Take(), 3);
  EXPECT_EQ(requests->Take(), 0);
  EXPECT_FALSE(Readable(requests->Descriptor()));

  requests.reset();
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction now = {};
    ASSERT_EQ(sigaction(signal, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << signal;
  }
}

TEST(SignalCloseRequestsTest, TheNeutralServiceIsTheSignalOne) {
  std::unique_ptr<ICloseRequests> requests = CreateCloseRequests();
  ASSERT_NE(requests, nullptr);
  ASSERT_EQ(raise(SIGTERM), 0);
  EXPECT_EQ(requests->Take(), 1);
}

}  // namespace
}  // namespace vantorel
