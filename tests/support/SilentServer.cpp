/*
 * Makes a loopback TCP port whose connects hang. It binds a listener on a kernel-chosen port with
 * a backlog of zero and never accepts. It then opens its own non-blocking connections until one
 * does not complete within 200 ms, which shows the accept queue is full. From then on the kernel
 * drops new SYNs to that port. WaitingConnects reads /proc/net/tcp and counts sockets in SYN-SENT
 * towards the port, leaving out the fillers by their recorded local ports. The destructor closes
 * the fillers, then the listener.
 */
#include "tests/support/SilentServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "tests/support/Loopback.h"

namespace {

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// A non-blocking connect begun; true when it completed within waitMs.
bool Connects(int fd, int port, int waitMs) {
  const sockaddr_in address = Loopback(port);
  // On a non-blocking socket, 0 means the connect finished at once; EINPROGRESS means it is
  // pending, and any other error is a failure.
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
    return true;
  if (errno != EINPROGRESS)
    return false;
  pollfd poller{fd, POLLOUT, 0};
  // Both a time-out (0) and an error (-1) count as not connected within waitMs.
  if (poll(&poller, 1, waitMs) != 1)
    return false;
  int error = 0;
  socklen_t length = sizeof error;
  // A socket becomes writable whether the connect succeeded or failed; SO_ERROR holds which one.
  getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
  return error == 0;
}

int LocalPort(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  // The kernel gave the socket its port when it connected; this reads it back.
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

int NonBlockingSocket() {
  return socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

} // namespace

TSilentServer::TSilentServer() {
  listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = Loopback(0);
  socklen_t length = sizeof address;
  // Port 0 lets the kernel pick a free port, and getsockname reads it back into address.
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 0) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("silent server: no listening socket");
  port = ntohs(address.sin_port);
  // Connections nobody accepts fill the queue; the first that stays
  // unanswered shows it is full.
  for (int i = 0; i < 64; ++i) {
    const int fd = NonBlockingSocket();
    fillers.push_back(fd);
    const bool connected = Connects(fd, port, 200);
    // The last, unanswered filler is recorded too, as it stays in SYN-SENT and must not count as a
    // client.
    fillerPorts.push_back(LocalPort(fd));
    if (!connected)
      return;
  }
  throw std::runtime_error("silent server: the queue never filled");
}

TSilentServer::~TSilentServer() {
  for (int fd : fillers)
    close(fd);
  close(listener);
}

std::string TSilentServer::Url(const std::string& path) const {
  return LoopbackUrl(port, path);
}

bool TSilentServer::ConnectStalls(int waitMs) const {
  const int fd = NonBlockingSocket();
  const bool stalls = !Connects(fd, port, waitMs);
  close(fd);
  return stalls;
}

int TSilentServer::WaitingConnects() const {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line); // the column titles
  int waiting = 0;
  while (std::getline(table, line)) {
    unsigned localPort = 0, remotePort = 0, state = 0;
    // Each row gives slot, local address:port and remote address:port in hex, then the state in
    // hex. A local port field of 1F90 reads as 8080.
    if (std::sscanf(line.c_str(), " %*d: %*8x:%x %*8x:%x %x", &localPort, &remotePort, &state) != 3)
      continue;
    // This is the Linux TCP state number for SYN-SENT.
    constexpr unsigned SynSent = 2;
    const bool own = std::find(fillerPorts.begin(), fillerPorts.end(),
                               static_cast<int>(localPort)) != fillerPorts.end();
    // Addresses are not compared, so any socket of this network namespace to this port counts.
    if (state == SynSent && static_cast<int>(remotePort) == port && !own)
      ++waiting;
  }
  return waiting;
}

bool TSilentServer::WaitForWaitingConnects(int count, int timeoutMs) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The count is taken before the deadline is checked, so a timeoutMs of 0 still checks once.
  while (WaitingConnects() < count) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}
