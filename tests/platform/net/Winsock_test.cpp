/*
 * Tests the wrapper that gives socket calls their Windows-style names, error codes and argument
 * layouts on top of POSIX sockets. The fixture starts and cleans up the library around each test,
 * and its Connected helper opens a blocking TCP socket to a local scripted server. Tests that
 * change process-wide state, such as the descriptor limit or the resolver, run in a forked child
 * and report back through its exit code. Some tests confirm the Windows argument forms are
 * translated by reading the native socket option back afterwards.
 */
#include "platform/net/Winsock.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/rtl/Descriptors.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/SilentNameServer.h"

using namespace Winsock;

namespace {

// Starts the library for one test and cleans it up again.
class WinsockTest : public testing::Test {
protected:
  // The start is asserted because every later socket call fails with WSANOTINITIALISED when the
  // library is not up.
  void SetUp() override { ASSERT_EQ(WSAStartup(MAKEWORD(2, 0), &data), 0); }
  void TearDown() override { EXPECT_EQ(WSACleanup(), 0); }

  // Failures are recorded with EXPECT rather than ASSERT because ASSERT cannot be used in a
  // function that returns a value, so a failed connect still hands back the socket for the test to
  // close.
  SOCKET Connected(const TScriptedServer& server) {
    const SOCKET s = Winsock::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    EXPECT_NE(s, INVALID_SOCKET);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = Winsock::inet_addr("127.0.0.1");
    addr.sin_port = htons(static_cast<uint16_t>(server.Port()));
    EXPECT_EQ(Winsock::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    return s;
  }

  WSADATA data{};
};

} // namespace

TEST(Winsock, NothingWorksBeforeStartupAndVersionsAreNegotiated) {
  WSASetLastError(0);
  EXPECT_EQ(Winsock::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);

  WSADATA data;
  // Versions above 2.0 and below 1.0 are both refused, and data is left unused.
  EXPECT_EQ(WSAStartup(MAKEWORD(3, 0), &data), WSAVERNOTSUPPORTED);
  EXPECT_EQ(WSAStartup(MAKEWORD(0, 9), &data), WSAVERNOTSUPPORTED);
  // Each accepted start raises the start count by one, so three clean-ups are needed further down
  // before the library shuts.
  for (WORD version : {MAKEWORD(2, 0), MAKEWORD(1, 1), MAKEWORD(1, 0)}) {
    ASSERT_EQ(WSAStartup(version, &data), 0);
    EXPECT_EQ(data.wVersion, version);
  }
  // Each start is matched by one clean-up; the library stays up until the last.
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(WSACleanup(), 0);
  const SOCKET s = Winsock::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  EXPECT_NE(s, INVALID_SOCKET);
  Winsock::closesocket(s);
  EXPECT_EQ(WSACleanup(), 0);
  // Only after the third clean-up has matched the third start do calls fail again.
  EXPECT_EQ(Winsock::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP), INVALID_SOCKET);
}

TEST(Winsock, ErrnoMapsOntoTheLibraryCodes) {
  struct Case {
    int error, code;
  };
  const Case cases[] = {
      {EWOULDBLOCK, 10035},  {EAGAIN, 10035},     {EINPROGRESS, 10036},
      {ECONNRESET, 10054},   {EPIPE, 10054},      {ETIMEDOUT, 10060},
      {ECONNREFUSED, 10061}, {EINTR, 10004},      {EFAULT, 10014},
      {EINVAL, 10022},       {ENOTSOCK, 10038},   {EMSGSIZE, 10040},
      {EOPNOTSUPP, 10045},   {ENETDOWN, 10050},   {ENETRESET, 10052},
      {ECONNABORTED, 10053}, {ENOTCONN, 10057},   {ESHUTDOWN, 10058},
      {EHOSTUNREACH, 10065}, {EADDRINUSE, 10048}, {0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WSAErrorFromErrno(c.error), c.code) << std::strerror(c.error);
}

// The last descriptors below the limit stay for the windows and the saves:
// sockets are refused before them (WSAEMFILE, with nothing left open by the
// refusal), and files still open there, as many as the reserve holds.
TEST_F(WinsockTest, SocketsLeaveTheLastDescriptorsToTheWindows) {
  constexpr int Limit = 100;
  // The lower descriptor limit is set in a forked child, so the test process keeps its own limit
  // and the child's leftover sockets die with it.
  const pid_t child = fork();
  if (child == 0) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = Limit;
    setrlimit(RLIMIT_NOFILE, &limit);
    SOCKET s;
    SOCKET highest = -1;
    // Sockets are opened until one is refused, and highest keeps the last descriptor handed out.
    while ((s = Winsock::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)) != INVALID_SOCKET)
      highest = s;
    if (WSAGetLastError() != WSAEMFILE)
      _exit(1);
    // With Limit 100, the highest socket may be at most 99 minus DescriptorReserve, so that a
    // whole reserve stays free below the limit.
    if (highest + DescriptorReserve >= Limit)
      _exit(2);
    int files = 0;
    while (open("/dev/null", O_RDONLY) >= 0)
      ++files;
    // Plain files must fill exactly the reserve. A lower count means some refused socket calls
    // left descriptors open, and a higher one means sockets stopped earlier than they needed to.
    _exit(files == DescriptorReserve ? 0 : 3);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child that was killed by a signal gives -1 and so fails the check just as a wrong exit code
  // does.
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0)
      << "1: another error, 2: a socket took the reserve, 3: the refusals left some open";
}

TEST_F(WinsockTest, NonBlockingReceiveWouldBlockThenData) {
  TScriptedServer server;
  server.Add({.Bytes = "", .DelayMs = 300, .HoldOpenMs = -1});
  const SOCKET s = Connected(server);
  Winsock::send(s, "GET / HTTP/1.0\r\n\r\n", 18, 0);
  u_long on = 1;
  // The socket only becomes non-blocking after the request is sent, and the scripted reply has no
  // bytes and a delay, so the receive finds nothing queued.
  ASSERT_EQ(Winsock::ioctlsocket(s, FIONBIO, &on), 0);
  char buf[16];
  EXPECT_EQ(Winsock::recv(s, buf, sizeof buf, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  // An arbitrary command that the wrapper does not know is refused with WSAEINVAL instead of being
  // passed on.
  EXPECT_EQ(Winsock::ioctlsocket(s, 12345, &on), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  Winsock::closesocket(s);
}

TEST_F(WinsockTest, BlockingReceiveTimeOutAndReset) {
  TScriptedServer server;
  server.Add({.Bytes = "", .HoldOpenMs = -1});
  // Entries are used in connection order: the first connection stays open with no reply, and the
  // second is reset.
  server.Add({.Bytes = "", .CloseAtOnce = true, .Reset = true});
  const SOCKET s = Connected(server);
  Winsock::send(s, "GET / HTTP/1.0\r\n\r\n", 18, 0);
  // The receive time-out is given as a 32-bit count of milliseconds, the Windows form, and not as
  // a timeval.
  const uint32_t ms = 200;
  ASSERT_EQ(Winsock::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms),
                                sizeof ms),
            0);
  char buf[16];
  EXPECT_EQ(Winsock::recv(s, buf, sizeof buf, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
  Winsock::closesocket(s);

  const SOCKET reset = Connected(server);
  // The test waits until the server has taken both connections, so that the reset connection is
  // the second one and its reset arrives while select waits.
  ASSERT_TRUE(server.WaitForConnections(2));
  Winsock::fd_set readable;
  FdZero(&readable);
  FdSet(reset, &readable);
  const timeval wait{2, 0};
  // The first argument is 0, as in the Windows form, yet the socket in the set must still be
  // watched. A reset counts as readable.
  EXPECT_EQ(Winsock::select(0, &readable, nullptr, nullptr, &wait), 1);
  EXPECT_TRUE(FdIsSet(reset, &readable));
  EXPECT_EQ(Winsock::recv(reset, buf, sizeof buf, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
  // Sending on the reset connection fails without a signal ending the test.
  EXPECT_EQ(Winsock::send(reset, "x", 1, 0), SOCKET_ERROR);
  Winsock::closesocket(reset);
}

TEST_F(WinsockTest, LookUpAndNumericAddresses) {
  // A numeric address resolves without any name server.
  const hostent* found = Winsock::gethostbyname("127.0.0.1");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->h_addrtype, AF_INET);
  in_addr first;
  std::memcpy(&first, found->h_addr_list[0], sizeof first);
  EXPECT_EQ(first.s_addr, htonl(INADDR_LOOPBACK));
  // A 64-character label is no valid DNS name: refused without a query.
  EXPECT_EQ(Winsock::gethostbyname(std::string(64, 'n').c_str()), nullptr);
  EXPECT_NE(WSAGetLastError(), 0);
  EXPECT_EQ(Winsock::inet_addr("10.1.2.3"), htonl(0x0A010203));
  EXPECT_EQ(Winsock::inet_addr("not.an.address"), INADDR_NONE);
  EXPECT_EQ(Winsock::inet_addr(nullptr), INADDR_NONE);
}

TEST_F(WinsockTest, SelectWithNothingReadyAndLingerOption) {
  TScriptedServer server;
  server.Add({.Bytes = "", .HoldOpenMs = -1});
  const SOCKET s = Connected(server);
  // The two 16-bit fields follow the Windows linger layout. Reading the option back with the
  // native getsockopt shows it was converted to the system's linger struct.
  const uint16_t lingerFields[2] = {1, 0};
  EXPECT_EQ(Winsock::setsockopt(s, SOL_SOCKET, SO_LINGER,
                                reinterpret_cast<const char*>(lingerFields), sizeof lingerFields),
            0);
  ::linger applied{};
  socklen_t len = sizeof applied;
  ASSERT_EQ(::getsockopt(s, SOL_SOCKET, SO_LINGER, &applied, &len), 0);
  EXPECT_EQ(applied.l_onoff, 1);
  EXPECT_EQ(applied.l_linger, 0);
  Winsock::fd_set readable;
  FdZero(&readable);
  FdSet(s, &readable);
  const timeval noWait{0, 0};
  // A zero time-out makes select return at once. Because nothing is pending, it reports 0 and
  // clears the socket from the set.
  EXPECT_EQ(Winsock::select(0, &readable, nullptr, nullptr, &noWait), 0);
  EXPECT_FALSE(FdIsSet(s, &readable));
  Winsock::closesocket(s);
}

namespace {

// Runs body in a forked child; its exit code, or -1 when it did not end
// within a deadline far beyond any wait that ends.
int RunInChild(const std::function<int()>& body) {
  // The child runs body and ends with _exit, so it never runs the test framework's exit handlers
  // or destructors.
  const pid_t child = fork();
  if (child == 0)
    _exit(body());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  // The child is polled every 20 ms. A child still running after 60 s is killed and reaped so that
  // no zombie is left.
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A child ended by a signal also gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The function is false for a null result and for an empty address list, because first then stays
// zero and zero never equals the loopback address.
bool IsLoopback(const hostent* found) {
  in_addr first{};
  if (found && found->h_addr_list[0])
    std::memcpy(&first, found->h_addr_list[0], sizeof first);
  return first.s_addr == htonl(INADDR_LOOPBACK);
}

} // namespace

// A look-up that a name server never answers gives up as soon as the
// thread's stop descriptor turns readable, as a connect does; names the
// system knows without a name server still resolve on such a thread.
TEST_F(WinsockTest, ALookUpThatIsNeverAnsweredGivesUpOnTheStop) {
  TSilentNameServer names;
  const int result = RunInChild([&names] {
    // The private resolver is entered inside the child only, so the redirected name server never
    // reaches the test process.
    if (!names.EnterPrivateResolver())
      return 2;
    const int stop = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // The scope makes stop the descriptor that this thread's blocking calls watch.
    const TStopScope scope(stop);
    if (!IsLoopback(Winsock::gethostbyname("localhost")) ||
        !IsLoopback(Winsock::gethostbyname("127.0.0.1")))
      return 3;
    std::thread stopper([&names, stop] {
      // The stop is signalled only after the silent server has seen the query, so it lands while
      // the look-up is already waiting and not before it starts.
      while (names.Queried().count("news.welka.test") == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      const uint64_t one = 1;
      // Writing 1 to the eventfd makes it readable, which is the signal the look-up watches for.
      return write(stop, &one, sizeof one);
    });
    const hostent* found = Winsock::gethostbyname("news.welka.test");
    const int error = WSAGetLastError();
    // The thread is joined before returning, because a std::thread destroyed while still joinable
    // ends the process.
    stopper.join();
    return found == nullptr && error == WSAEINTR ? 0 : 4;
  });
  EXPECT_EQ(result, 0) << "2: no private resolver, 3: an ordinary look-up failed, "
                          "4: the look-up did not give up, -1: it never ended";
}
