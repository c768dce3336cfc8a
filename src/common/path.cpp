/*
 * Takes paths apart and normalises them as plain text, without touching the file system. The
 * functions that build a path pass their result through clean, which splits it at "/" and resolves
 * the elements on a stack. The others return views into the caller's text, which must outlive
 * them.
 */
#include "common/path.h"

#include <vector>

namespace quirel::path {

namespace {
bool isAnySeparator(char c) { return c == '/' || c == '\\'; }
}  // namespace

std::string_view extension(std::string_view path) {
  for (size_t i = path.size(); i > 0; --i) {
    char c = path[i - 1];
    if (isAnySeparator(c)) break;
    if (c == '.') return path.substr(i - 1);
  }
  return {};
}

std::string_view baseName(std::string_view path) {
  if (path.empty()) return ".";
  while (!path.empty() && isAnySeparator(path.back())) path.remove_suffix(1);
  if (path.empty()) return "/";
  size_t i = path.size();
  while (i > 0 && !isAnySeparator(path[i - 1])) --i;
  return path.substr(i);
}

std::string dirName(std::string_view path) {
  // Stops just after the last "/", so the root survives: "/a" leaves "/". A trailing slash counts
  // as an empty last element, and "a/b/" gives "a/b".
  size_t i = path.size();
  while (i > 0 && path[i - 1] != '/') --i;
  return clean(path.substr(0, i));
}

std::string clean(std::string_view path) {
  if (path.empty()) return ".";
  const bool rooted = path.front() == '/';
  std::vector<std::string_view> parts;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t next = path.find('/', pos);
    if (next == std::string_view::npos) next = path.size();
    std::string_view part = path.substr(pos, next - pos);
    // When no "/" is left this becomes size + 1, which ends the loop.
    pos = next + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // A ".." with nothing to remove is kept in a relative path and dropped at the root:
      // "a/../../b" gives "../b", while "/../b" gives "/b".
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!rooted) {
        parts.push_back(part);
      }
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  if (rooted) out.push_back('/');
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '/';
    out += parts[i];
  }
  if (out.empty()) out.push_back('.');
  return out;
}

std::string join(std::string_view a, std::string_view b) {
  if (a.empty() && b.empty()) return "";
  if (a.empty()) return clean(b);
  if (b.empty()) return clean(a);
  std::string joined(a);
  joined += '/';
  joined += b;
  return clean(joined);
}

bool isAbsolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

}  // namespace quirel::path
