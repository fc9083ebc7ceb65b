#pragma once
// Waiting for a state rather than for a time: the condition is asked again
// every step until it holds. The deadline is for a loaded machine and only
// ends a wait that would never end.
#include <chrono>
#include <thread>

template <class Done>
bool PollUntil(Done done, std::chrono::milliseconds patience = std::chrono::seconds(30),
               std::chrono::milliseconds step = std::chrono::milliseconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
    std::this_thread::sleep_for(step);
  }
  return true;
}
