#include "platform/shell/Fileurl.h"

#include "platform/net/Url.h"

#include <filesystem>
#include <system_error>

namespace {

// The canonical form of a path that may not exist: what exists of it with
// its links resolved, the rest with its dots resolved.
bool Canonical(const AnsiString& path, AnsiString& canonical) {
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(path.c_str(), error);
  if (error)
    return false;
  canonical = resolved.string();
  return true;
}

} // namespace

AnsiString FileUrlInsideFolder(const AnsiString& url, const AnsiString& folder) {
  AnsiString path, file, inside;
  if (folder.empty() || !FileUrlPath(url, path) || !Canonical(path, file) ||
      !Canonical(folder, inside))
    return "";
  if (inside.empty() || inside.back() != '/')
    inside += '/';
  if (file.size() <= inside.size() || file.compare(0, inside.size(), inside) != 0)
    return "";
  return FileUrlOf(file);
}
