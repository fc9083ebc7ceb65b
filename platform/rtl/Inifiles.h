#pragma once
// Settings files of sections and key=value lines. Sections and keys compare
// without regard to case; the file is rewritten whole through a temporary file
// so that a failed write leaves the old one. A file that is there but cannot
// be read (a file in UTF-16 or holding a NUL byte among them) reads as empty,
// and is never written over: a write would rebuild it from nothing. A NUL
// byte in a line written becomes a blank, so that no write makes the file one
// that cannot be read.
#include "platform/rtl/Fileutils.h"
#include "platform/rtl/Stringlist.h"

#include <functional>
#include <vector>

class EIniFileException : public Exception {
public:
  using Exception::Exception;
};

// The file was replaced, but could not be synced to the disk.
class EIniFileUnsynced : public EIniFileException {
public:
  using EIniFileException::EIniFileException;
};

// What both kinds of settings file share: the reads and writes, over the
// file's lines as the kind holds them.
class TCustomIniFile : public TObject {
public:
  explicit TCustomIniFile(AnsiString fileName) : fileName(std::move(fileName)) {}
  ~TCustomIniFile() override = default;

  const AnsiString& FileName() const { return fileName; }

  // Blanks around the value and one pair of enclosing quotes are dropped.
  AnsiString ReadString(const AnsiString& section, const AnsiString& ident,
                        const AnsiString& defaultValue) const;
  // Decimal, "$" or "0x" hexadecimal; anything else gives the default.
  int ReadInteger(const AnsiString& section, const AnsiString& ident, int defaultValue) const;
  bool ReadBool(const AnsiString& section, const AnsiString& ident, bool defaultValue) const;
  // True when a file is there but cannot be read whole (no permission, a
  // folder, a failing read, text in UTF-16 or with a NUL byte); a missing
  // file is not unreadable.
  virtual bool Unreadable() const = 0;

  // Raise EIniFileException when the file cannot be read or rewritten.
  void WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value);
  void WriteInteger(const AnsiString& section, const AnsiString& ident, int value);
  void WriteBool(const AnsiString& section, const AnsiString& ident, bool value);

  bool SectionExists(const AnsiString& section) const;
  bool ValueExists(const AnsiString& section, const AnsiString& ident) const;
  // The keys of a section, in file order.
  void ReadSection(const AnsiString& section, TStrings& strings) const;
  void ReadSections(TStrings& strings) const;
  void EraseSection(const AnsiString& section);
  void DeleteKey(const AnsiString& section, const AnsiString& ident);
  // Puts what was written into the file; raises EIniFileException when it
  // cannot, std::bad_alloc when the memory ran out on the way.
  virtual void UpdateFile() = 0;
  // How the last write of the file went (Durable before any), so that its
  // writer can tell the user of a folder that is never synced.
  TSafeWrite LastWrite() const { return lastWrite; }

protected:
  using Lines = std::vector<AnsiString>;
  // The lines reads look at.
  virtual const Lines& Current() const = 0;
  // Applies edit, which says whether it changed anything, to the lines a
  // change starts from.
  virtual void Change(const std::function<bool(Lines&)>& edit) = 0;
  // The file made of the lines, all or nothing; EIniFileUnsynced when it
  // replaced the old one but may not be on the disk.
  void Store(const Lines& lines) const;

private:
  AnsiString fileName;
  mutable TSafeWrite lastWrite = TSafeWrite::Durable;
};

// Every write reaches the file at once, rewriting it whole.
class TIniFile : public TCustomIniFile {
public:
  using TCustomIniFile::TCustomIniFile;

  bool Unreadable() const override;
  // Writes reach the file at once; kept for callers that flush.
  void UpdateFile() override {}

protected:
  const Lines& Current() const override;
  void Change(const std::function<bool(Lines&)>& edit) override;

private:
  mutable Lines read;
};

// The file read once when made; writes change the lines in memory, and
// UpdateFile writes them whole in one go, so that a save of many keys is one
// replacement of the file, and a failed one keeps all of the old file.
class TMemIniFile : public TCustomIniFile {
public:
  explicit TMemIniFile(AnsiString fileName);

  bool Unreadable() const override { return unreadable; }
  // Refused for an unreadable file.
  void UpdateFile() override;

protected:
  const Lines& Current() const override { return lines; }
  void Change(const std::function<bool(Lines&)>& edit) override;

private:
  Lines lines;
  bool unreadable = false;
};
