/*
 * Runs a loopback TCP server whose acceptor thread gives each connection an index, an empty
 * request slot and a worker thread. The worker picks its scripted reply by that index, reads and
 * stores the request, then delays, sends, holds and closes as the reply says. The vectors and stop
 * flag sit under mutex_, and changed_ is signalled on each acceptance and stored request. The
 * destructor raises the stop flag, which the acceptor and Hold check at least every 20 ms.
 */
#include "tests/support/ScriptedServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/rtl/Syscall.h"
#include "tests/support/Loopback.h"

namespace {

using Clock = std::chrono::steady_clock;

int Remaining(Clock::time_point deadline) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
}

// True when fd has data or an end of stream within ms.
bool Readable(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, ms) > 0;
}

// Reads the request head: until the blank line, the client's close, or a
// second without data.
std::string ReadRequest(int fd) {
  std::string request;
  char buf[4096];
  // Bytes past the blank line that arrive in the same recv are kept, so part of a body may follow
  // the head.
  while (request.find("\r\n\r\n") == std::string::npos && Readable(fd, 1000)) {
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0)
      break;
    request.append(buf, static_cast<size_t>(n));
  }
  return request;
}

bool SendAll(int fd, const char* bytes, size_t length) {
  return TransferAll(length, [&](size_t done, size_t left) {
           // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error rather than a
           // SIGPIPE.
           return send(fd, bytes + done, left, MSG_NOSIGNAL);
         }) == length;
}

void SendReply(int fd, const TScriptedReply& reply) {
  if (!SendAll(fd, reply.Bytes.data(), reply.Bytes.size()))
    return;
  // Fill bytes go out in 64 KiB pieces: a FillLength of 150000 sends 65536, 65536 and 18928.
  const std::string chunk(64 * 1024, reply.FillByte);
  for (size_t left = reply.FillLength; left > 0;) {
    const size_t n = std::min(left, chunk.size());
    if (!SendAll(fd, chunk.data(), n))
      return;
    left -= n;
  }
}

void CloseConnection(int fd, bool reset) {
  if (reset) {
    // Linger on with a zero timeout makes close discard unsent data and send a reset.
    linger l{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  } else {
    shutdown(fd, SHUT_WR);
  }
  close(fd);
}

} // namespace

TScriptedServer::TScriptedServer() {
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port is left zero so the system picks one, read back by getsockname.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(listenFd_, 64) != 0 ||
      getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("scripted server: cannot listen on 127.0.0.1");
  port_ = ntohs(addr.sin_port);
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

TScriptedServer::~TScriptedServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  // The acceptor is joined before the listening socket closes and before workers_ is walked, so no
  // thread is added during the joins.
  acceptor_.join();
  close(listenFd_);
  for (auto& worker : workers_)
    worker.join();
}

std::string TScriptedServer::Url(const std::string& path) const {
  return LoopbackUrl(port_, path);
}

std::string TScriptedServer::HostPort() const {
  return "127.0.0.1:" + std::to_string(port_);
}

void TScriptedServer::Add(TScriptedReply reply) {
  std::lock_guard lock(mutex_);
  replies_.push_back(std::move(reply));
}

int TScriptedServer::Connections() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(requests_.size());
}

bool TScriptedServer::WaitForConnections(int count, int timeoutMs) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return static_cast<int>(requests_.size()) >= count; });
}

std::string TScriptedServer::Request(int index) const {
  std::lock_guard lock(mutex_);
  return index >= 0 && index < static_cast<int>(requests_.size()) ? requests_[index] : "";
}

std::string TScriptedServer::RequestLine(int index) const {
  const std::string request = Request(index);
  return request.substr(0, request.find("\r\n"));
}

std::vector<std::string> TScriptedServer::RequestLines() const {
  std::vector<std::string> lines;
  for (int i = 0; i < Connections(); ++i)
    lines.push_back(RequestLine(i));
  return lines;
}

bool TScriptedServer::HasRequestLine(const std::string& line) const {
  const std::vector<std::string> lines = RequestLines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TScriptedReply TScriptedServer::ReplyFor(int index) const {
  std::lock_guard lock(mutex_);
  if (replies_.empty())
    return {};
  // Past the last reply the last is reused: with three replies, index 5 gets replies_[2]. A copy
  // is returned.
  return replies_[std::min<size_t>(static_cast<size_t>(index), replies_.size() - 1)];
}

bool TScriptedServer::Stopping() const {
  std::lock_guard lock(mutex_);
  return stopping_;
}

void TScriptedServer::AcceptLoop() {
  while (!Stopping()) {
    // A 20 ms poll lets the loop see the stop flag instead of blocking in accept.
    if (!Readable(listenFd_, 20))
      continue;
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
      continue;
    // Slot, index and worker are added together under the lock, so Serve's requests_[index] always
    // exists.
    std::lock_guard lock(mutex_);
    const int index = static_cast<int>(requests_.size());
    requests_.emplace_back();
    workers_.emplace_back([this, fd, index] { Serve(fd, index); });
    changed_.notify_all();
  }
}

bool TScriptedServer::Hold(int ms, int watchFd) const {
  // A negative ms means no deadline; Remaining is then never called on the maximum time point.
  const auto deadline =
      ms < 0 ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(ms);
  while (ms < 0 || Remaining(deadline) > 0) {
    if (Stopping())
      return false;
    // At most 20 ms so Stopping is checked often, at least 1 ms.
    const int slice = ms < 0 ? 20 : std::min(20, std::max(1, Remaining(deadline)));
    if (watchFd < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(slice));
      continue;
    }
    char probe;
    // A byte the client sends is consumed and the hold goes on; only an end of stream or an error
    // ends it early.
    if (Readable(watchFd, slice) && recv(watchFd, &probe, 1, MSG_DONTWAIT) <= 0)
      return false; // the client closed or reset the connection
  }
  return true;
}

void TScriptedServer::Serve(int fd, int index) {
  const TScriptedReply reply = ReplyFor(index);
  if (reply.CloseAtOnce) {
    CloseConnection(fd, reply.Reset);
    return;
  }
  const std::string request = ReadRequest(fd);
  {
    std::lock_guard lock(mutex_);
    requests_[index] = request;
  }
  changed_.notify_all();
  if (reply.BeforeReply)
    reply.BeforeReply();
  // If the server stops during the delay nothing is sent.
  if (reply.DelayMs > 0 && !Hold(reply.DelayMs, -1)) {
    CloseConnection(fd, reply.Reset);
    return;
  }
  SendReply(fd, reply);
  if (reply.HoldOpenMs != 0)
    Hold(reply.HoldOpenMs, fd);
  CloseConnection(fd, reply.Reset);
}
