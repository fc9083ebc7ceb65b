// The proxy script's answer ("PROXY host:port; DIRECT").
#include "engine/Usdkthreadurllauncher.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string answer(reinterpret_cast<const char*>(data), size);
  AnsiString host, port, problem;
  const int kind = CHttpProxyConfig::ParseProxyAnswer(answer.c_str(), host, port, problem);
  // A proxy is always one a connection can be made to, and a refusal always
  // says why: anything else would send a request somewhere unasked.
  const long portNumber = std::strtol(port.c_str(), nullptr, 10);
  if (kind == pkProxy && (host.empty() || portNumber < 1 || portNumber > 65535))
    std::abort();
  if ((kind == pkUnusable) == problem.empty() ||
      (kind != pkProxy && !(host.empty() && port.empty())))
    std::abort();
  return 0;
}
