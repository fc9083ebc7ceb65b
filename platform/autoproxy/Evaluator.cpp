#include "platform/autoproxy/Evaluator.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/autoproxy/Autoproxy.h"
#include "platform/autoproxy/Pacscript.h"
#include "platform/rtl/Descriptors.h"
#include "platform/rtl/Syscall.h"

const char AutoProxyEvaluatorArgument[] = "--proxy-script-evaluator";

namespace {

// The caller sends the script with its URL and host; the evaluator asks
// the host services, each question answered by a reply, and ends with the
// script's answer.
enum class TKind : char {
  Script = 'S',
  IsResolvable = 'I',
  LocalAddress = 'L',
  ResolveHost = 'H',
  IsInNet = 'N',
  Reply = 'R',
  Answer = 'A',
};

struct TMessage {
  TKind Kind;
  std::vector<std::string> Fields;
};

// The evaluator's end of its connection to the caller.
constexpr int LinkFd = STDERR_FILENO + 1;

void PutNumber(std::string& bytes, size_t number) {
  const uint32_t value = static_cast<uint32_t>(number);
  bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

bool GetNumber(const std::string& bytes, size_t& at, uint32_t& number) {
  if (bytes.size() - at < sizeof number)
    return false;
  std::memcpy(&number, bytes.data() + at, sizeof number);
  at += sizeof number;
  return true;
}

// The body's length, then the kind and each field after its length.
std::string Encode(const TMessage& message) {
  std::string body(1, static_cast<char>(message.Kind));
  for (const std::string& field : message.Fields) {
    PutNumber(body, field.size());
    body += field;
  }
  std::string bytes;
  PutNumber(bytes, body.size());
  return bytes + body;
}

enum class TTaken { Nothing, Message, Broken };

// Takes the first message off the front of bytes once it is whole.
TTaken Take(std::string& bytes, TMessage& message) {
  size_t at = 0;
  uint32_t length = 0;
  if (!GetNumber(bytes, at, length) || bytes.size() - at < length)
    return TTaken::Nothing;
  if (length == 0)
    return TTaken::Broken;
  const std::string body = bytes.substr(at, length);
  bytes.erase(0, at + length);
  message = {static_cast<TKind>(body[0]), {}};
  for (size_t in = 1; in < body.size();) {
    uint32_t size = 0;
    if (!GetNumber(body, in, size) || body.size() - in < size)
      return TTaken::Broken;
    message.Fields.push_back(body.substr(in, size));
    in += size;
  }
  return TTaken::Message;
}

std::string Flag(bool value) {
  return value ? "1" : "0";
}

// The evaluator's side: blocking calls on its connection; an evaluator
// whose caller is gone or answers amiss ends.

bool SendAll(const std::string& bytes) {
  return TransferAll(bytes.size(), [&](size_t done, size_t left) {
           return send(LinkFd, bytes.data() + done, left, MSG_NOSIGNAL);
         }) == bytes.size();
}

// What came from the caller and was not taken yet; made on first use, as
// the evaluator runs before the program's initialisation.
std::string& Received() {
  static std::string bytes;
  return bytes;
}

bool Receive(TMessage& message) {
  for (;;) {
    const TTaken taken = Take(Received(), message);
    if (taken != TTaken::Nothing)
      return taken == TTaken::Message;
    char buffer[16384];
    const ssize_t got = RetryOnSignal([&] { return recv(LinkFd, buffer, sizeof buffer, 0); });
    if (got <= 0)
      return false;
    Received().append(buffer, static_cast<size_t>(got));
  }
}

std::vector<std::string> Ask(TKind kind, std::vector<std::string> fields, size_t replyFields) {
  TMessage reply;
  if (!SendAll(Encode({kind, std::move(fields)})) || !Receive(reply) ||
      reply.Kind != TKind::Reply || reply.Fields.size() != replyFields)
    _exit(1);
  return reply.Fields;
}

uint32_t CopyReply(const std::vector<std::string>& reply, char* buffer, uint32_t size) {
  if (size > 0) {
    const size_t length = std::min<size_t>(reply[1].size(), size - 1);
    std::memcpy(buffer, reply[1].data(), length);
    buffer[length] = '\0';
  }
  return static_cast<uint32_t>(std::strtoul(reply[0].c_str(), nullptr, 10));
}

bool AskIsResolvable(const char* host) {
  return Ask(TKind::IsResolvable, {host}, 1)[0] == Flag(true);
}

uint32_t AskLocalAddress(char* buffer, uint32_t* size) {
  return CopyReply(Ask(TKind::LocalAddress, {std::to_string(*size)}, 2), buffer, *size);
}

uint32_t AskResolveHost(const char* host, char* buffer, uint32_t* size) {
  return CopyReply(Ask(TKind::ResolveHost, {host, std::to_string(*size)}, 2), buffer, *size);
}

bool AskIsInNet(const char* address, const char* network, const char* mask) {
  return Ask(TKind::IsInNet, {address, network, mask}, 1)[0] == Flag(true);
}

const TAutoProxyHelpers AskingHelpers = {AskIsResolvable, AskLocalAddress, AskResolveHost,
                                         AskIsInNet};

[[noreturn]] void Evaluate() {
  TMessage request;
  if (!Receive(request) || request.Kind != TKind::Script || request.Fields.size() != 3)
    _exit(1);
  std::string answer, error;
  if (!RunProxyScript(request.Fields[0], request.Fields[1], request.Fields[2], AskingHelpers,
                      answer, error))
    _exit(1);
  _exit(SendAll(Encode({TKind::Answer, {answer}})) ? 0 : 1);
}

// Every program that links the library may start evaluators of itself, so
// each can become one. This runs before the program's own initialisation,
// none of which is then done in an evaluator.
__attribute__((constructor(101))) void EvaluateWhenAsked(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], AutoProxyEvaluatorArgument) == 0)
    Evaluate();
}

// The caller's side.

// A buffer size the evaluator asks for, within reason.
size_t BufferSize(const std::string& text) {
  const unsigned long size = std::strtoul(text.c_str(), nullptr, 10);
  return std::clamp<unsigned long>(size, 1, 4096);
}

std::vector<std::string> Filled(uint32_t code, const std::vector<char>& buffer) {
  return {std::to_string(code), std::string(buffer.data(), strnlen(buffer.data(), buffer.size()))};
}

// The host services' reply to a question; false for a message that is none.
bool Serve(const TMessage& question, const TAutoProxyHelpers& helpers, TMessage& reply) {
  const std::vector<std::string>& f = question.Fields;
  reply = {TKind::Reply, {}};
  if (question.Kind == TKind::IsResolvable && f.size() == 1) {
    reply.Fields = {Flag(helpers.IsResolvable(f[0].c_str()))};
  } else if (question.Kind == TKind::LocalAddress && f.size() == 1) {
    std::vector<char> buffer(BufferSize(f[0]), '\0');
    uint32_t size = static_cast<uint32_t>(buffer.size());
    reply.Fields = Filled(helpers.GetIPAddress(buffer.data(), &size), buffer);
  } else if (question.Kind == TKind::ResolveHost && f.size() == 2) {
    std::vector<char> buffer(BufferSize(f[1]), '\0');
    uint32_t size = static_cast<uint32_t>(buffer.size());
    reply.Fields = Filled(helpers.ResolveHostName(f[0].c_str(), buffer.data(), &size), buffer);
  } else if (question.Kind == TKind::IsInNet && f.size() == 3) {
    reply.Fields = {Flag(helpers.IsInNet(f[0].c_str(), f[1].c_str(), f[2].c_str()))};
  } else {
    return false;
  }
  return true;
}

// A host service asked on a thread of its own, so that neither the time
// limit nor a stop waits for a slow look-up: a service that outlasts its
// evaluation ends unheeded. Done becomes readable once the reply is there.
struct TServiceCall {
  std::mutex Lock;
  bool Served = false;
  TMessage Reply;
  const int Done = OutsideReserve(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  ~TServiceCall() {
    if (Done >= 0)
      close(Done);
  }
};

std::shared_ptr<TServiceCall> StartService(TMessage question, const TAutoProxyHelpers& helpers) {
  auto call = std::make_shared<TServiceCall>();
  if (call->Done < 0)
    return nullptr;
  try {
    std::thread([call, question = std::move(question), helpers] {
      TMessage reply;
      const bool served = Serve(question, helpers, reply);
      {
        std::lock_guard guard(call->Lock);
        call->Served = served;
        call->Reply = std::move(reply);
      }
      const uint64_t one = 1;
      [[maybe_unused]] const ssize_t written = write(call->Done, &one, sizeof one);
    }).detach();
  } catch (const std::system_error&) {
    return nullptr;
  }
  return call;
}

// One evaluation as its caller sees it: the connection to the evaluator with
// what is to be sent and what came in, and the host service under way.
struct TConversation {
  int Link;
  std::string Out, In;
  std::shared_ptr<TServiceCall> Service;
};

// Reads what the evaluator sent: the outcome once it answered or failed,
// nothing while it runs on or asks a host service (then started).
std::optional<TEvaluation> Hear(TConversation& talk, const TAutoProxyHelpers& helpers,
                                std::string& answer) {
  char buffer[16384];
  const ssize_t got = recv(talk.Link, buffer, sizeof buffer, MSG_DONTWAIT);
  if (got < 0 && (errno == EINTR || errno == EAGAIN))
    return std::nullopt;
  if (got <= 0)
    return TEvaluation::Failed;
  talk.In.append(buffer, static_cast<size_t>(got));
  TMessage message;
  const TTaken taken = Take(talk.In, message);
  if (taken == TTaken::Nothing)
    return std::nullopt;
  // The evaluator waits for each reply before it sends more.
  if (taken == TTaken::Broken || !talk.In.empty() || talk.Service)
    return TEvaluation::Failed;
  if (message.Kind == TKind::Answer && message.Fields.size() == 1) {
    answer = message.Fields[0];
    return TEvaluation::Answered;
  }
  talk.Service = StartService(std::move(message), helpers);
  if (!talk.Service)
    return TEvaluation::Failed;
  return std::nullopt;
}

// Queues the reply of the host service that has ended; false when the
// evaluator asked for no service at all.
bool TakeReply(TConversation& talk) {
  const std::shared_ptr<TServiceCall> service = std::move(talk.Service);
  std::lock_guard guard(service->Lock);
  talk.Out += Encode(service->Reply);
  return service->Served;
}

bool SendSome(int link, std::string& out) {
  const ssize_t sent = send(link, out.data(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  if (sent > 0)
    out.erase(0, static_cast<size_t>(sent));
  return sent > 0 || errno == EINTR || errno == EAGAIN;
}

// Talks with the evaluator until it answers, fails, runs out of its time or
// the caller is told to stop.
TEvaluation Converse(int link, std::string request, const TAutoProxyHelpers& helpers, int stopFd,
                     std::string& answer) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(AutoProxyScriptTimeLimitMs);
  TConversation talk{link, std::move(request), "", nullptr};
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0)
      return TEvaluation::Failed;
    // A negative descriptor is not polled.
    pollfd polls[3] = {{link, static_cast<short>(POLLIN | (talk.Out.empty() ? 0 : POLLOUT)), 0},
                       {stopFd, POLLIN, 0},
                       {talk.Service ? talk.Service->Done : -1, POLLIN, 0}};
    const int ready = poll(polls, 3, static_cast<int>(left));
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready < 0)
      return TEvaluation::Failed;
    if (polls[1].revents != 0)
      return TEvaluation::Stopped;
    if (polls[2].revents != 0 && !TakeReply(talk))
      return TEvaluation::Failed;
    if ((polls[0].revents & POLLOUT) != 0 && !SendSome(link, talk.Out))
      return TEvaluation::Failed;
    if ((polls[0].revents & ~POLLOUT) == 0)
      continue;
    if (const auto outcome = Hear(talk, helpers, answer))
      return *outcome;
  }
}

// The descriptor a name of /proc/self/fd stands for; -1 for "." and "..".
int DescriptorNumber(const char* name) {
  if (*name < '0' || *name > '9')
    return -1;
  int number = 0;
  for (; *name >= '0' && *name <= '9'; ++name)
    number = number * 10 + (*name - '0');
  return number;
}

// Closes what /proc/self/fd lists from lowest up; false when the listing
// cannot be opened. A listing reads on by descriptor number, so a close
// behind the reading place moves nothing still to be read.
bool CloseListedDescriptorsFrom(int lowest) {
  const int listing = open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0)
    return false;
  alignas(dirent64) char entries[4096];
  ssize_t size;
  while ((size = getdents64(listing, entries, sizeof entries)) > 0)
    for (ssize_t at = 0; at < size;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
      at += entry->d_reclen;
      const int fd = DescriptorNumber(entry->d_name);
      if (fd >= lowest && fd != listing)
        close(fd);
    }
  close(listing);
  return true;
}

} // namespace

void CloseDescriptorsFrom(int lowest) {
  if (close_range(static_cast<unsigned>(lowest), ~0U, 0) == 0)
    return;
  // A kernel without close_range (before 5.9): the open ones by their list,
  // not every number up to a limit that may be a million.
  if (CloseListedDescriptorsFrom(lowest))
    return;
  // No descriptor was left for the list: the limit is then reached, and no
  // higher than what is open.
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  const rlim_t end = std::min<rlim_t>(limit.rlim_cur, INT_MAX);
  for (rlim_t fd = static_cast<rlim_t>(lowest); fd < end; ++fd)
    close(static_cast<int>(fd));
}

namespace {

bool Readable(int fd) {
  pollfd poller{fd, POLLIN, 0};
  return fd >= 0 && poll(&poller, 1, 0) > 0;
}

// The evaluator holds nothing of its caller's but its connection (not the
// data lock, the sockets or the X connection, which would outlive a killed
// caller), ends with the thread that started it, and ends by itself once its
// processor time is spent, whether anyone waits for it or not. Up to the
// exec it makes only the system calls a copy of a threaded process may make.
void BecomeEvaluator(pid_t parent, int link) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent may have gone before the line above.
  if (getppid() != parent)
    _exit(1);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // Out of the way of the standard descriptors, should they have been closed.
  link = fcntl(link, F_DUPFD, LinkFd + 1);
  const int nothing = open("/dev/null", O_RDWR);
  for (int standard : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
    dup2(nothing, standard);
  dup2(link, LinkFd);
  CloseDescriptorsFrom(LinkFd + 1);
  rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  const rlim_t seconds = (AutoProxyScriptTimeLimitMs + 999) / 1000;
  rlimit cpu{seconds, seconds + 1};
  setrlimit(RLIMIT_CPU, &cpu);
}

pid_t StartEvaluator(int link) {
  char* const arguments[] = {program_invocation_name, const_cast<char*>(AutoProxyEvaluatorArgument),
                             nullptr};
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child != 0)
    return child;
  BecomeEvaluator(parent, link);
  execve("/proc/self/exe", arguments, environ);
  _exit(127);
}

} // namespace

TEvaluation RunBounded(const std::string& script, const std::string& url, const std::string& host,
                       const TAutoProxyHelpers& helpers, int stopFd, std::string& answer) {
  if (Readable(stopFd))
    return TEvaluation::Stopped;
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
    return TEvaluation::Failed;
  if (InDescriptorReserve(std::max(ends[0], ends[1]))) {
    close(ends[0]);
    close(ends[1]);
    return TEvaluation::Failed;
  }
  const pid_t child = StartEvaluator(ends[1]);
  close(ends[1]);
  if (child < 0) {
    close(ends[0]);
    return TEvaluation::Failed;
  }
  const TEvaluation outcome =
      Converse(ends[0], Encode({TKind::Script, {script, url, host}}), helpers, stopFd, answer);
  close(ends[0]);
  if (outcome != TEvaluation::Answered)
    kill(child, SIGKILL);
  int status = 0;
  RetryOnSignal([&] { return waitpid(child, &status, 0); });
  if (outcome == TEvaluation::Answered && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
    return TEvaluation::Failed;
  return outcome;
}
