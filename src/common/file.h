#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/error.h"

namespace quirel {

// The largest file readFile accepts: 256 MiB.
inline constexpr size_t kMaxFileBytes = size_t{256} << 20;

// Reads a whole regular file of at most kMaxFileBytes; directories, FIFOs and
// devices are refused rather than read (or waited on) without end. Errors read like "open
// notes/talk.md: no such file or directory" (the operation, the path, the system's reason in lower
// case).
Result<std::string> readFile(const std::string& path);

// readFile for a text: a UTF-8 byte-order mark at its start, which some
// editors write, is no part of the text and is left out.
Result<std::string> readTextFile(const std::string& path);

// Creates or truncates the file with the given permission bits (before the
// umask) and writes all bytes in one go.
Status writeFile(const std::string& path, std::string_view bytes, unsigned mode = 0666);

// Writes the bytes to a new file beside the path and renames it over the
// path once complete, so readers see either the old file or the new one.
// On failure the old file is left as it was and no partial file remains.
// Errors name the path, not the temporary file.
Status replaceFile(const std::string& path, std::string_view bytes, unsigned mode = 0666);

// "op path: reason" for the current errno, the system's reason in lower case.
Error systemError(std::string_view op, std::string_view path, int err);

}  // namespace quirel
