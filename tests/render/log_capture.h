#pragma once

#include <string>
#include <string_view>

#include "log/log.h"

namespace quirel::render::testing {

// Captures every log line, debug lines included, while in scope.
class LogCapture {
 public:
  LogCapture() {
    log::captureForTesting(&lines_);
    log::setupLogger("debug");
  }
  ~LogCapture() { log::resetForTesting(); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::string& text() const { return lines_; }

  // Number of captured lines that contain every one of the given pieces.
  template <class... Pieces>
  int count(std::string_view message, Pieces... pieces) const {
    int found = 0;
    size_t start = 0;
    while (start < lines_.size()) {
      size_t end = lines_.find('\n', start);
      if (end == std::string::npos) end = lines_.size();
      std::string_view line(lines_.data() + start, end - start);
      if (line.find(message) != std::string_view::npos &&
          ((line.find(pieces) != std::string_view::npos) && ...)) {
        ++found;
      }
      start = end + 1;
    }
    return found;
  }

 private:
  std::string lines_;
};

}  // namespace quirel::render::testing
