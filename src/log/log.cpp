// Minimal first version: plain layout without styling. To be completed.
#include "log/log.h"

#include <unistd.h>

#include <mutex>

namespace quirel::log {

namespace {
std::mutex gMutex;
Level gMinimum = Level::Info;
std::string* gSink = nullptr;

void emit(const std::string& line) {
  std::lock_guard lock(gMutex);
  if (gSink) {
    *gSink += line;
    return;
  }
  (void)!::write(2, line.data(), line.size());
}
}  // namespace

bool enabled(Level level) { return static_cast<int>(level) >= static_cast<int>(gMinimum); }

void write(Level level, std::string_view message, Fields fields, std::source_location) {
  std::string line = level == Level::Error || level == Level::Warn ? "!" : "-";
  if (!message.empty()) line += " " + std::string(message);
  for (const Field& f : fields) line += " " + std::string(f.key) + "=" + f.value;
  line += "\n";
  emit(line);
}

void setupLogger(std::string_view) {}

namespace fallback {
void emit(Level level, std::string_view message, Fields fields) {
  log::write(level, message, fields);
}
}  // namespace fallback

void captureForTesting(std::string* sink) { gSink = sink; }
void resetForTesting() { gMinimum = Level::Info; gSink = nullptr; }

}  // namespace quirel::log
