/*
 * Provides byte streams. TStream builds exact reads and writes, sizing and copying on the virtual
 * Read, Write and Seek; TMemoryStream keeps its bytes in a vector. TFileStream tracks its own
 * position and file size, reads and writes with pread and pwrite at that position, and goes
 * through one 64 KiB buffer. The buffer's dirty range is written back by FlushBuffer before the
 * buffer moves, before a direct read or write, on a resize and on destruction.
 */
#include "platform/rtl/Streams.h"

#include "platform/rtl/Syscall.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void TStream::ReadBuffer(void* Buffer, int Count) {
  // A count of 0 never calls Read; a short read raises EReadError.
  if (Count != 0 && Read(Buffer, Count) != Count)
    throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* Buffer, int Count) {
  if (Count != 0 && Write(Buffer, Count) != Count)
    throw EWriteError("Stream write error");
}

int64_t TStream::Size() {
  // Seeks to the end to learn the size, then restores the position.
  const int64_t here = Seek(0, soCurrent);
  const int64_t end = Seek(0, soEnd);
  Seek(here, soBeginning);
  return end;
}

void TStream::SetSize(int64_t) {
  throw EStreamError("Stream size cannot be changed");
}

int64_t TStream::CopyFrom(TStream* Source, int64_t Count) {
  // A Count of 0 copies the whole source from its start; otherwise Count bytes are copied from its
  // current position, and a source that runs short raises through ReadBuffer.
  if (Count == 0) {
    Source->SetPosition(0);
    Count = Source->Size();
  }
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(Count, 65536)));
  int64_t left = Count;
  while (left > 0) {
    const int n = static_cast<int>(std::min<int64_t>(left, static_cast<int64_t>(buffer.size())));
    Source->ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    left -= n;
  }
  return Count;
}

int TMemoryStream::Read(void* Buffer, int Count) {
  // A Seek past the end is allowed, and reading there gives 0.
  if (Count <= 0 || position >= Size())
    return 0;
  const int n = static_cast<int>(std::min<int64_t>(Count, Size() - position));
  std::memcpy(Buffer, data.data() + position, static_cast<size_t>(n));
  position += n;
  return n;
}

int TMemoryStream::Write(const void* Buffer, int Count) {
  if (Count <= 0)
    return 0;
  const int64_t end = position + Count;
  // Writing past the end grows the vector, and any gap left by a seek past the end is filled with
  // zero bytes.
  if (end > Size())
    data.resize(static_cast<size_t>(end));
  std::memcpy(data.data() + position, Buffer, static_cast<size_t>(Count));
  position = end;
  return Count;
}

// Only a target before 0 throws; one past the end is allowed. With soEnd, size 100 and offset -10,
// the target is 90.
static int64_t SeekTarget(int64_t Offset, TSeekOrigin Origin, int64_t current, int64_t size) {
  const int64_t base = Origin == soBeginning ? 0 : Origin == soCurrent ? current : size;
  const int64_t target = base + Offset;
  if (target < 0)
    throw EStreamError("Seek before the start of the stream");
  return target;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  position = SeekTarget(Offset, Origin, position, Size());
  return position;
}

void TMemoryStream::SetSize(int64_t NewSize) {
  // A negative size empties the stream, and the position is clamped to the new end.
  data.resize(static_cast<size_t>(std::max<int64_t>(NewSize, 0)));
  position = std::min(position, Size());
}

void TMemoryStream::Clear() {
  data.clear();
  data.shrink_to_fit();
  position = 0;
}

void TMemoryStream::LoadFromStream(TStream* Stream) {
  Stream->SetPosition(0);
  const int64_t n = Stream->Size();
  std::vector<uint8_t> bytes(static_cast<size_t>(n));
  int64_t done = 0;
  while (done < n) {
    // Chunks stay at or below 2^30 bytes because ReadBuffer takes an int. The old contents are
    // replaced only once the whole read has succeeded.
    const int chunk = static_cast<int>(std::min<int64_t>(n - done, 1 << 30));
    Stream->ReadBuffer(bytes.data() + done, chunk);
    done += chunk;
  }
  data = std::move(bytes);
  position = 0;
}

void TMemoryStream::LoadFromFile(const AnsiString& FileName) {
  TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&file);
}

void TMemoryStream::SaveToStream(TStream* Stream) {
  int64_t done = 0;
  while (done < Size()) {
    // Chunks stay at or below 2^30 bytes, the same int limit as in LoadFromStream.
    const int chunk = static_cast<int>(std::min<int64_t>(Size() - done, 1 << 30));
    Stream->WriteBuffer(data.data() + done, chunk);
    done += chunk;
  }
}

void TMemoryStream::SaveToFile(const AnsiString& FileName) {
  TFileStream file(FileName, fmCreate);
  SaveToStream(&file);
  // Flushed here so that a failing write raises to the caller; the destructor would swallow it.
  file.FlushBuffer();
}

namespace {

// Large enough that a picture's blocks come from a handful of reads, small
// enough to keep per open file.
constexpr size_t kFileBufferSize = 64 * 1024;

int OpenFlags(uint16_t Mode) {
  // fmCreate is compared as a whole value first. Other modes take their access from the low two
  // bits, and anything else opens for reading only.
  if (Mode == fmCreate)
    return O_RDWR | O_CREAT | O_TRUNC;
  switch (Mode & 0x3) {
  case fmOpenWrite:
    return O_WRONLY;
  case fmOpenReadWrite:
    return O_RDWR;
  default:
    return O_RDONLY;
  }
}

} // namespace

TFileStream::TFileStream(const AnsiString& FileName, uint16_t Mode) {
  const int flags = OpenFlags(Mode);
  // O_CLOEXEC keeps the descriptor out of child processes; the 0666 mode matters only when O_CREAT
  // makes the file.
  handle = open(FileName.c_str(), flags | O_CLOEXEC, 0666);
  struct stat status {};
  // A folder can be opened for reading but is refused here, so it raises EFOpenError like a
  // missing file.
  const bool opened = handle >= 0 && fstat(handle, &status) == 0 && !S_ISDIR(status.st_mode);
  if (!opened) {
    if (handle >= 0)
      close(handle);
    if (Mode == fmCreate)
      throw EFCreateError("Cannot create file " + FileName);
    throw EFOpenError("Cannot open file " + FileName);
  }
  readable = (flags & O_ACCMODE) != O_WRONLY;
  writable = (flags & O_ACCMODE) != O_RDONLY;
  // The size is taken once; after this it grows only through this stream's own writes and SetSize.
  fileSize = status.st_size;
  buffer.resize(kFileBufferSize);
}

TFileStream::~TFileStream() {
  try {
    FlushBuffer();
  } catch (const EWriteError&) {
    // A saver that cares about a full disk flushes before it lets go.
  }
  close(handle);
}

bool TFileStream::InBuffer() const {
  return position >= bufferStart && position < bufferStart + static_cast<int64_t>(bufferLength);
}

// Writes extend what the buffer holds only without a gap, so that every byte
// it holds is the file's or a newer one.
bool TFileStream::CanWriteInBuffer() const {
  // E.g. a buffer at 1000 holding 200 bytes takes a write at 1200, which extends it, but not one
  // at 1201, which would leave a gap; nothing at or past 1000 + 65536 goes in.
  return position >= bufferStart && position <= bufferStart + static_cast<int64_t>(bufferLength) &&
         position < bufferStart + static_cast<int64_t>(buffer.size());
}

int TFileStream::ReadDirect(uint8_t* Buffer, size_t Count, int64_t At) {
  const ssize_t n = RetryOnSignal([&] { return pread(handle, Buffer, Count, At); });
  // An error counts as 0 bytes, which the callers treat as the end of the file.
  return static_cast<int>(std::max<ssize_t>(n, 0));
}

int TFileStream::WriteDirect(const uint8_t* Buffer, size_t Count, int64_t At) {
  return static_cast<int>(TransferAll(Count, [&](size_t done, size_t left) {
    return pwrite(handle, Buffer + done, left, At + static_cast<int64_t>(done));
  }));
}

bool TFileStream::FillBuffer() {
  // Flushes first, because the refill overwrites any dirty bytes; false at the end of the file.
  FlushBuffer();
  bufferStart = position;
  bufferLength = static_cast<size_t>(ReadDirect(buffer.data(), buffer.size(), position));
  return bufferLength > 0;
}

void TFileStream::FlushBuffer() {
  if (dirtyFrom >= dirtyTo)
    return;
  const size_t from = dirtyFrom;
  const size_t count = dirtyTo - dirtyFrom;
  // The range is cleared before writing, so a failure throws once and a later flush does not try
  // those bytes again.
  dirtyFrom = dirtyTo = 0;
  const int written =
      WriteDirect(buffer.data() + from, count, bufferStart + static_cast<int64_t>(from));
  if (static_cast<size_t>(written) != count)
    throw EWriteError("Stream write error");
}

int TFileStream::Read(void* Buffer, int Count) {
  if (!readable || Count <= 0)
    return 0;
  auto* out = static_cast<uint8_t*>(Buffer);
  size_t left = static_cast<size_t>(Count);
  while (left > 0) {
    if (InBuffer()) {
      const size_t offset = static_cast<size_t>(position - bufferStart);
      const size_t n = std::min(left, bufferLength - offset);
      std::memcpy(out, buffer.data() + offset, n);
      out += n;
      left -= n;
      position += static_cast<int64_t>(n);
      continue;
    }
    // A read smaller than the buffer goes through it; a larger one goes straight to the file.
    if (left < buffer.size()) {
      if (!FillBuffer())
        break;
      continue;
    }
    // A large read skips the buffer; waiting writes it might cover go first.
    FlushBuffer();
    const int n = ReadDirect(out, left, position);
    if (n == 0)
      break;
    out += n;
    left -= static_cast<size_t>(n);
    position += n;
  }
  return Count - static_cast<int>(left);
}

int TFileStream::Write(const void* Buffer, int Count) {
  if (!writable || Count <= 0)
    return 0;
  const auto* in = static_cast<const uint8_t*>(Buffer);
  size_t left = static_cast<size_t>(Count);
  while (left > 0) {
    if (CanWriteInBuffer()) {
      const size_t offset = static_cast<size_t>(position - bufferStart);
      const size_t n = std::min(left, buffer.size() - offset);
      std::memcpy(buffer.data() + offset, in, n);
      // A new dirty range starts at offset; otherwise the range widens to cover both, and any
      // clean bytes between them are rewritten with the file's own content.
      dirtyFrom = dirtyFrom < dirtyTo ? std::min(dirtyFrom, offset) : offset;
      dirtyTo = std::max(dirtyTo, offset + n);
      bufferLength = std::max(bufferLength, offset + n);
      in += n;
      left -= n;
      position += static_cast<int64_t>(n);
      fileSize = std::max(fileSize, position);
      continue;
    }
    FlushBuffer();
    // A small write starts an empty buffer at the position.
    if (left < buffer.size()) {
      bufferStart = position;
      bufferLength = 0;
      continue;
    }
    // A large write skips the buffer, which then no longer holds the file.
    bufferLength = 0;
    const size_t n = static_cast<size_t>(WriteDirect(in, left, position));
    position += static_cast<int64_t>(n);
    fileSize = std::max(fileSize, position);
    // A short pwrite ends the loop, and the count returned shows how much was written.
    const bool refused = n < left;
    in += n;
    left -= n;
    if (refused)
      break;
  }
  return Count - static_cast<int>(left);
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  // Only soEnd needs the size, which comes from the tracked fileSize.
  position = SeekTarget(Offset, Origin, position, Origin == soEnd ? Size() : 0);
  return position;
}

int64_t TFileStream::Size() {
  return fileSize;
}

void TFileStream::SetSize(int64_t NewSize) {
  if (!writable)
    throw EStreamError("Stream size cannot be changed");
  FlushBuffer();
  if (ftruncate(handle, NewSize) != 0)
    throw EStreamError("Stream size cannot be changed");
  fileSize = NewSize;
  // Buffered bytes past the new end are dropped from what the buffer holds.
  if (bufferStart + static_cast<int64_t>(bufferLength) > NewSize)
    bufferLength = static_cast<size_t>(std::max<int64_t>(NewSize - bufferStart, 0));
  position = std::min(position, NewSize);
}
