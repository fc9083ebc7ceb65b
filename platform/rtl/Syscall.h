#pragma once
// System calls that a signal may cut short: each is made again until it
// gives an answer of its own.
#include <cerrno>
#include <cstddef>

// Call's result, made again while it fails with EINTR.
template <class TCall> auto RetryOnSignal(TCall&& Call) {
  for (;;) {
    const auto result = Call();
    if (result >= 0 || errno != EINTR)
      return result;
  }
}

// Moves Size bytes piece by piece: Piece(Done, Left) makes one read, write,
// send or receive of the Left bytes after the first Done and answers as the
// call does. Ends when every byte is moved, a call fails or a call moves
// nothing; answers the bytes moved.
template <class TPiece> size_t TransferAll(size_t Size, TPiece&& Piece) {
  size_t done = 0;
  while (done < Size) {
    const auto n = RetryOnSignal([&] { return Piece(done, Size - done); });
    if (n <= 0)
      break;
    done += static_cast<size_t>(n);
  }
  return done;
}
