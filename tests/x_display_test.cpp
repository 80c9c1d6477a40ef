// The display probes: which DISPLAY values are understood, and a server (X or Wayland)
// is found only where something listens.
#include "platform/x_display.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace vantorel {
namespace {

// A socket listening until the end of the test.
class Listener {
 public:
  explicit Listener(int fd) : fd_(fd) {}
  ~Listener() {
    if (fd_ >= 0) ::close(fd_);
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  int Fd() const { return fd_; }

 private:
  int fd_;
};

TEST(XDisplay, MalformedValuesAreNoDisplay) {
  for (const char* value : {"", "0", "host", ":", ":x", ":1x", "host:", "::", "host::0", ":1234567"}) {
    EXPECT_FALSE(XDisplayReachable(value)) << value;
  }
}

TEST(XDisplay, LocalSocketAnswersOnlyWhileListening) {
  char pattern[] = "/tmp/vantorel-x-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string path = std::string(pattern) + "/X0";
  {
    Listener listener(::socket(AF_UNIX, SOCK_STREAM, 0));
    ASSERT_GE(listener.Fd(), 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::bind(listener.Fd(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener.Fd(), 8), 0);
    EXPECT_TRUE(XDisplayReachable(path + ":0"));
    EXPECT_TRUE(XDisplayReachable(path + ":0.1"));
    // The same socket as a Wayland display: a name in the runtime folder, or a path.
    EXPECT_TRUE(WaylandDisplayReachable("X0", pattern));
    EXPECT_TRUE(WaylandDisplayReachable(path, ""));
    EXPECT_FALSE(WaylandDisplayReachable("X0", ""));
    EXPECT_FALSE(WaylandDisplayReachable("", pattern));
    EXPECT_FALSE(WaylandDisplayReachable("other", pattern));
  }
  EXPECT_FALSE(XDisplayReachable(path + ":0"));  // the socket file stays, nobody listens
  EXPECT_FALSE(WaylandDisplayReachable("X0", pattern));
  std::filesystem::remove_all(pattern);
  // A local display number that no server serves.
  EXPECT_FALSE(XDisplayReachable(":987654"));
  EXPECT_FALSE(XDisplayReachable("unix:987654"));
}

TEST(XDisplay, TcpDisplayAnswersWhereAServerListens) {
  Listener listener(::socket(AF_INET, SOCK_STREAM, 0));
  ASSERT_GE(listener.Fd(), 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener.Fd(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener.Fd(), 8), 0);
  socklen_t size = sizeof address;
  ASSERT_EQ(::getsockname(listener.Fd(), reinterpret_cast<sockaddr*>(&address), &size), 0);
  const int port = ntohs(address.sin_port);
  if (port <= 6000) GTEST_SKIP() << "port " << port << " is below the X base port";
  const std::string number = std::to_string(port - 6000);
  EXPECT_TRUE(XDisplayReachable("127.0.0.1:" + number));
  EXPECT_TRUE(XDisplayReachable("tcp/127.0.0.1:" + number + ".0"));
}

}  // namespace
}  // namespace vantorel
