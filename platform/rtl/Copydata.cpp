/*
 * Passes copy-data messages between processes of the same user over abstract Unix sockets named
 * from the user and a handle. A TCopyDataWindow binds a random handle and starts a listener thread
 * that takes one connection at a time. For each connection it checks the peer's uid, reads the
 * header and bytes, and runs the handler on the main thread through Synchronize. The reply is then
 * written back unless ReplyMessage already sent it. SendCopyData connects to the target's name,
 * writes the message and blocks until it has read the one LRESULT reply.
 */
#include "platform/rtl/Copydata.h"

#include "platform/rtl/Syscall.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// Abstract socket names: they vanish with the process that holds them.
socklen_t AddressOf(DWORD handle, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  const std::string name =
      "wt-copydata-" + std::to_string(::getuid()) + "-" + std::to_string(handle);
  // sun_path[0] stays zero from the memset, which makes the name abstract; the length counts that
  // zero and the name, with no terminator.
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

bool SameUser(int fd) {
  ucred cred{};
  socklen_t length = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && cred.uid == ::getuid();
}

bool ReadAll(int fd, void* buffer, size_t size) {
  auto* p = static_cast<char*>(buffer);
  return TransferAll(
             size, [&](size_t done, size_t left) { return ::recv(fd, p + done, left, 0); }) == size;
}

bool WriteAll(int fd, const void* buffer, size_t size) {
  const auto* p = static_cast<const char*>(buffer);
  return TransferAll(size, [&](size_t done, size_t left) {
           // MSG_NOSIGNAL: a peer that has closed gives an error here instead of a SIGPIPE.
           return ::send(fd, p + done, left, MSG_NOSIGNAL);
         }) == size;
}

// The wire form: sender handle, data word, byte count, then the bytes; the
// reply is one LRESULT.
struct THeader {
  uint32_t sender;
  uint64_t data;
  uint32_t bytes;
};

// 64 MiB, checked by both the sender and the listener.
constexpr uint32_t kMaxBytes = 64u << 20;

// The message being handled on this thread, for ReplyMessage.
struct TDelivery {
  int fd;
  bool replied;
};
thread_local TDelivery* currentDelivery = nullptr;

} // namespace

class TCopyDataListener : public TThread {
public:
  TCopyDataListener(int socket, TCopyDataWindow::THandler handler)
      : socket(socket), handler(std::move(handler)) {
    if (::pipe2(wake, O_CLOEXEC) != 0)
      wake[0] = wake[1] = -1;
  }
  ~TCopyDataListener() override {
    ::close(socket);
    ::close(wake[0]);
    ::close(wake[1]);
  }

  // Called on the main thread: serves the deliveries that are under way
  // until the thread has left its loop, so that none waits forever.
  void Stop() {
    // Set before the wake, so a delivery that reaches the main thread from now on returns without
    // calling the handler.
    stopping = true;
    Terminate();
    const char c = 0;
    // One byte on the pipe makes the poll in Execute return, so the loop sees Terminated.
    [[maybe_unused]] const ssize_t n = ::write(wake[1], &c, 1);
    while (!Finished())
      CheckSynchronize(10);
    WaitFor();
  }

protected:
  void Execute() override {
    while (!Terminated()) {
      pollfd fds[2] = {{socket, POLLIN, 0}, {wake[0], POLLIN, 0}};
      // The wake byte is never read, so once woken the loop keeps coming back here until
      // Terminated ends it.
      if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0)
        continue;
      const int client = ::accept4(socket, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0)
        continue;
      // A sender that stops half-way does not hold the others up for long.
      const timeval timeout{5, 0};
      ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
      Serve(client);
      ::close(client);
    }
  }

private:
  void Serve(int client) {
    THeader header{};
    // The peer is checked before anything is read, and the size before anything is allocated.
    if (!SameUser(client) || !ReadAll(client, &header, sizeof header) || header.bytes > kMaxBytes)
      return;
    std::vector<char> bytes(header.bytes);
    if (!ReadAll(client, bytes.data(), bytes.size()))
      return;
    TDelivery delivery{client, false};
    LRESULT result = 0;
    try {
      // The listener blocks here until the main thread has run the handler, so deliveries are
      // handled one at a time.
      Synchronize([&] {
        if (stopping)
          return;
        COPYDATASTRUCT data{static_cast<uintptr_t>(header.data), header.bytes,
                            bytes.empty() ? nullptr : bytes.data()};
        // Points ReplyMessage at this delivery only while the handler runs, and clears it even
        // when the handler throws.
        struct TCurrent {
          explicit TCurrent(TDelivery* d) { currentDelivery = d; }
          ~TCurrent() { currentDelivery = nullptr; }
        } current(&delivery);
        result = handler(header.sender, data);
      });
    } catch (...) {
      // A failing handler answers 0; the window goes on receiving.
      result = 0;
    }
    // The sender reads exactly one LRESULT, so none is written after a ReplyMessage.
    if (!delivery.replied)
      WriteAll(client, &result, sizeof result);
  }

  int socket;
  int wake[2];
  TCopyDataWindow::THandler handler;
  std::atomic<bool> stopping{false};
};

TCopyDataWindow::TCopyDataWindow(THandler handler) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return;
  std::random_device random;
  for (int attempt = 0; attempt < 16 && handle == 0; ++attempt) {
    // The | 1u keeps a candidate from ever being 0, which means no handle; a taken name gets
    // another try, up to 16.
    const DWORD candidate = random() | 1u;
    sockaddr_un address;
    const socklen_t length = AddressOf(candidate, address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0)
      handle = candidate;
  }
  if (handle == 0 || ::listen(fd, 8) != 0) {
    // A window left with handle 0 has no listener, and its destructor does nothing.
    handle = 0;
    ::close(fd);
    return;
  }
  listener = std::make_unique<TCopyDataListener>(fd, std::move(handler));
  listener->Start();
}

TCopyDataWindow::~TCopyDataWindow() {
  if (listener)
    listener->Stop();
}

LRESULT SendCopyData(DWORD target, DWORD sender, const COPYDATASTRUCT& data) {
  if (data.cbData > kMaxBytes || (data.cbData > 0 && data.lpData == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address;
  const socklen_t length = AddressOf(target, address);
  LRESULT result = 0;
  const THeader header{sender, data.dwData, data.cbData};
  // Each step runs only when the one before succeeded; SameUser also checks that the listener
  // belongs to this user.
  const bool sent = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                    SameUser(fd) && WriteAll(fd, &header, sizeof header) &&
                    WriteAll(fd, data.lpData, data.cbData) && ReadAll(fd, &result, sizeof result);
  if (fd >= 0)
    ::close(fd);
  if (!sent) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return result;
}

BOOL ReplyMessage(LRESULT result) {
  if (currentDelivery == nullptr || currentDelivery->replied)
    return 0;
  // Set before writing, so a failed write still counts as the reply and the listener writes none.
  currentDelivery->replied = true;
  if (WriteAll(currentDelivery->fd, &result, sizeof result))
    return 1;
  SetLastError(ERROR_INVALID_HANDLE); // the sender has gone
  return 0;
}
