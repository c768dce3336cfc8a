#include "render/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <cerrno>

#include "common/file.h"
#include "common/path.h"
#include "render/slug.h"
#include "settings/config.h"

namespace quirel::render {

namespace {

bool isDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates the folder and its missing parents, element by element; folders
// that are there already are fine.
Status makeDirectories(const std::string& directory) {
  if (directory.empty() || directory == "." || isDirectory(directory)) return {};
  size_t pos = 0;
  while (pos != std::string::npos) {
    pos = directory.find('/', pos + 1);
    std::string prefix = directory.substr(0, pos);
    if (prefix.empty() || ::mkdir(prefix.c_str(), 0777) == 0) continue;
    int err = errno;
    if (err == EEXIST) {
      if (isDirectory(prefix)) continue;
      err = ENOTDIR;
    }
    return std::unexpected(systemError("mkdir", err == ENOTDIR ? directory : prefix, err));
  }
  return {};
}

}  // namespace

std::string pageFileName(std::string_view input) {
  std::string_view base = path::baseName(input);
  std::string_view stem = base.substr(0, base.find('.'));
  return makeSlug(stem) + ".html";
}

std::string OutputPath(const Config& config, std::string_view input) {
  return path::join(config.OutputDirectory, pageFileName(input));
}

Status MakeWritableOutputFolder(const Config& config) {
  const std::string folder = config.OutputDirectory.empty() ? "." : config.OutputDirectory;
  if (Status made = makeDirectories(folder); !made) return made;
  // A file really made and removed: permission bits alone say nothing of a
  // read-only mount, nor of what the superuser may do.
  std::string probe = path::join(folder, ".quirel-write-check-XXXXXX");
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) return std::unexpected(systemError("write in", folder, errno));
  ::close(fd);
  ::unlink(probe.c_str());
  return {};
}

Result<std::string> makeOutputFolderFor(const Config& config, std::string_view input) {
  std::string output = OutputPath(config, input);
  // The page itself is written whole later, so a failed run leaves an
  // earlier page as it was.
  if (Status made = makeDirectories(path::dirName(output)); !made) {
    return std::unexpected(made.error());
  }
  return output;
}

}  // namespace quirel::render
