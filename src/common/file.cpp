#include "common/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "common/ascii.h"

namespace quirel {

Error systemError(std::string_view op, std::string_view path, int err) {
  std::string reason = std::strerror(err);
  if (!reason.empty()) reason[0] = asciiLower(reason[0]);
  std::string message(op);
  message += ' ';
  message += path;
  message += ": ";
  message += reason;
  return Error{std::move(message)};
}

Result<std::string> readFile(const std::string& path) {
  // Non-blocking so that opening a FIFO with no writer returns at once
  // instead of waiting forever; only regular files are read below.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::unexpected(systemError("open", path, errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    return std::unexpected(systemError("stat", path, err));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    if (S_ISDIR(st.st_mode)) return std::unexpected(systemError("read", path, EISDIR));
    return fail("read " + path + ": not a regular file");
  }
  auto tooLarge = [&] {
    ::close(fd);
    return fail("read " + path + ": file is larger than " + std::to_string(kMaxFileBytes >> 20) +
                " MiB");
  };
  if (static_cast<unsigned long long>(st.st_size) > kMaxFileBytes) return tooLarge();
  std::string data;
  data.reserve(static_cast<size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return std::unexpected(systemError("read", path, err));
    }
    if (n == 0) break;
    // The file may grow while it is read.
    if (data.size() + static_cast<size_t>(n) > kMaxFileBytes) return tooLarge();
    data.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return data;
}

Result<std::string> readTextFile(const std::string& path) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  auto text = readFile(path);
  if (text && text->starts_with(kByteOrderMark)) text->erase(0, kByteOrderMark.size());
  return text;
}

namespace {

// Writes everything to an open descriptor and closes it; errors name the path.
Status writeAndClose(int fd, const std::string& path, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return std::unexpected(systemError("write", path, err));
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (::close(fd) != 0) return std::unexpected(systemError("close", path, errno));
  return {};
}

// A name beside the path that no other writer uses: the process id and a
// counter, hidden so that a crash leaves nothing that looks like a page.
std::string temporaryName(const std::string& path, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + "." + base + ".tmp-" + std::to_string(::getpid()) + "-" +
         std::to_string(counter++) + "-" + std::to_string(attempt);
}

}  // namespace

Status writeFile(const std::string& path, std::string_view bytes, unsigned mode) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return std::unexpected(systemError("open", path, errno));
  return writeAndClose(fd, path, bytes);
}

Status replaceFile(const std::string& path, std::string_view bytes, unsigned mode) {
  std::string temporary;
  int fd = -1;
  for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary = temporaryName(path, attempt);
    // O_EXCL: never open a file someone else made; the mode passes the umask.
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) return std::unexpected(systemError("open", path, errno));
  }
  if (fd < 0) return std::unexpected(systemError("open", path, EEXIST));
  if (Status written = writeAndClose(fd, path, bytes); !written) {
    ::unlink(temporary.c_str());
    return written;
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(temporary.c_str());
    return std::unexpected(systemError("rename", path, err));
  }
  return {};
}

}  // namespace quirel
