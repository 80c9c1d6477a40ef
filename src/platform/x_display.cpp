#include "platform/x_display.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace vantorel {

namespace {

constexpr int kTcpBasePort = 6000;
constexpr int kConnectWaitMs = 2000;

class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int Fd() const { return fd_; }

 private:
  int fd_;
};

// Connects fd to address, waiting at most kConnectWaitMs for a connection in progress.
bool ConnectWithin(int fd, const sockaddr* address, socklen_t length) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return false;
  if (::connect(fd, address, length) == 0) return true;
  // A local socket whose server has a full queue of connections to accept: it is there.
  if (errno == EAGAIN) return address->sa_family == AF_UNIX;
  if (errno != EINPROGRESS) return false;
  pollfd p{fd, POLLOUT, 0};
  if (::poll(&p, 1, kConnectWaitMs) != 1) return false;
  int error = 0;
  socklen_t size = sizeof error;
  return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

// path names a socket in the file system, or with abstract set one in the abstract
// name space (Linux; the X server listens on both).
bool LocalSocketAnswers(const std::string& path, bool abstract) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const size_t offset = abstract ? 1 : 0;
  if (path.size() + offset >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  const socklen_t length =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
  Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  return socket.Fd() >= 0 && ConnectWithin(socket.Fd(), reinterpret_cast<const sockaddr*>(&address), length);
}

bool TcpAnswers(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  bool answered = false;
  for (addrinfo* a = found; a != nullptr && !answered; a = a->ai_next) {
    Socket socket(::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol));
    answered = socket.Fd() >= 0 && ConnectWithin(socket.Fd(), a->ai_addr, a->ai_addrlen);
  }
  ::freeaddrinfo(found);
  return answered;
}

// The display number of "number[.screen]"; -1 when it is not one.
int DisplayNumber(const std::string& text) {
  const std::string digits = text.substr(0, text.find('.'));
  if (digits.empty() || digits.size() > 6) return -1;
  for (char c : digits)
    if (c < '0' || c > '9') return -1;
  return std::stoi(digits);
}

}  // namespace

bool WaylandDisplayReachable(const std::string& display, const std::string& runtimeDir) {
  if (display.empty()) return false;
  if (display[0] == '/') return LocalSocketAnswers(display, false);
  if (runtimeDir.empty()) return false;
  return LocalSocketAnswers(runtimeDir + "/" + display, false);
}

bool XDisplayReachable(const std::string& display) {
  const size_t colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  std::string host = display.substr(0, colon);
  const int number = DisplayNumber(display.substr(colon + 1));
  if (number < 0) return false;
  if (!host.empty() && host[0] == '/') return LocalSocketAnswers(host, false);  // a socket path
  // "protocol/host": only the host matters here.
  const size_t slash = host.find('/');
  if (slash != std::string::npos) host = host.substr(slash + 1);
  if (!host.empty() && host.back() == ':') return false;  // DECnet "host::n" is not served
  if (host.empty() || host == "unix") {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    return LocalSocketAnswers(path, true) || LocalSocketAnswers(path, false);
  }
  return TcpAnswers(host, kTcpBasePort + number);
}

}  // namespace vantorel
