/*
 * Filters, formats and delivers log lines for the whole process through one Logger. write checks
 * the level and picks the format; emitLine, under the logger's mutex, keeps a plain copy of
 * warnings if asked and sends the line to the thread's HeldLines, the test sink or standard error.
 * HeldLines collects a piece of work's lines, kept copies and counts until release() passes them
 * on together. Where both locks are needed at once, the logger's mutex is taken before that of
 * HeldLines.
 */
#include "log/log.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <utility>

#include "log/line.h"
#include "log/style.h"

namespace quirel::log {

namespace {

struct Logger {
  std::mutex mutex;
  // Written by setupLogger on the main thread before any task runs; the
  // atomics keep the lock-free level test well defined all the same.
  std::atomic<int> minimum{static_cast<int>(Level::Info)};
  // Set last by setupLogger with release order and read with acquire in write, so a thread that
  // sees true also sees the finished format.
  std::atomic<bool> configured{false};
  LineFormat format;
  // Not owned; while set, it takes the place of standard error.
  std::string* sink = nullptr;
  std::atomic<unsigned> warnings{0};
  std::atomic<unsigned> errors{0};
  std::atomic<bool> keeping{false};
  std::vector<std::string> kept;
};

// Built on first use, so logging also works during the start-up of other static objects.
Logger& console() {
  static Logger logger;
  return logger;
}

// The fallback logger is made on first use and kept: info level,
// timestamps, capital labels.
const LineFormat& fallbackFormat() {
  static const LineFormat format{true, false, detectPalette()};
  return format;
}

void writeAll(const std::string& line) {
  const char* data = line.data();
  size_t left = line.size();
  while (left > 0) {
    // A write may take only part of the line, so the loop goes on from where it stopped; an
    // interrupted call is repeated.
    ssize_t n = ::write(STDERR_FILENO, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // nowhere left to report a failing standard error
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
}

// Per thread and not owned: Holding sets and restores it, and null means lines go out directly.
thread_local HeldLines* held = nullptr;

// The line as the banner shows it: no colour, no level mark, no caller.
std::string keptLine(Level level, std::string_view message, Fields fields) {
  std::string line = formatLine(LineFormat{false, false, Palette::None}, level, message, fields,
                                std::source_location::current(), "");
  // The short layout starts with a mark that has no blank in it, so everything up to the first
  // blank goes: "! disk full" is kept as "disk full". A line with nothing but a mark becomes
  // empty.
  size_t mark = line.find(' ');
  line.erase(0, mark == std::string::npos ? line.size() : mark + 1);
  if (line.ends_with('\n')) line.pop_back();
  return line;
}

void emitLine(Logger& logger, const LineFormat& format, Level level, std::string_view message,
              Fields fields, const std::source_location& where, bool show = true) {
  LineFormat effective = format;
  std::lock_guard lock(logger.mutex);
  // Tested again under the lock that takeKeptWarnings also holds, so no line is added to the
  // logger's list after it has been taken.
  if (level >= Level::Warn && logger.keeping.load(std::memory_order_relaxed)) {
    std::string line = keptLine(level, message, fields);
    if (held) {
      held->keep(std::move(line));
    } else {
      logger.kept.push_back(std::move(line));
    }
  }
  // A line below the minimum level gets this far only for its kept copy.
  if (!show) return;
  if (logger.sink) effective.palette = Palette::None;
  // Taken when the line is made, so a held line shows the time of the event and not of its
  // release.
  std::string timestamp = effective.fallback ? localTimestamp() : std::string();
  std::string line = formatLine(effective, level, message, fields, where, timestamp);
  if (held) {
    held->add(std::move(line));
  } else if (logger.sink) {
    *logger.sink += line;
  } else {
    writeAll(line);
  }
}

}  // namespace

Tally tally() {
  Logger& logger = console();
  return {logger.warnings.load(std::memory_order_relaxed),
          logger.errors.load(std::memory_order_relaxed)};
}

void count(Level level) {
  // Held work counts in its own tally, which reaches the process tally only through release().
  if (held) {
    held->count(level);
    return;
  }
  Logger& logger = console();
  if (level == Level::Warn) logger.warnings.fetch_add(1, std::memory_order_relaxed);
  // Fatal counts as an error as well.
  if (level >= Level::Error) logger.errors.fetch_add(1, std::memory_order_relaxed);
}

bool enabled(Level level) {
  // Levels are ordered numbers: with a minimum of Warn (4), Error (8) passes and Info (0) does
  // not.
  return static_cast<int>(level) >= console().minimum.load(std::memory_order_relaxed);
}

void write(Level level, std::string_view message, Fields fields, std::source_location where) {
  Logger& logger = console();
  const bool show = enabled(level);
  if (!show && !keeping()) return;
  if (!logger.configured.load(std::memory_order_acquire)) {
    emitLine(logger, fallbackFormat(), level, message, fields, where, show);
    return;
  }
  emitLine(logger, logger.format, level, message, fields, where, show);
}

bool keeping() {
  return console().keeping.load(std::memory_order_relaxed);
}

void keepWarnings() {
  Logger& logger = console();
  std::lock_guard lock(logger.mutex);
  logger.kept.clear();
  logger.keeping.store(true, std::memory_order_relaxed);
}

std::vector<std::string> takeKeptWarnings() {
  Logger& logger = console();
  std::lock_guard lock(logger.mutex);
  logger.keeping.store(false, std::memory_order_relaxed);
  // Hands over the lines and leaves the list empty.
  return std::exchange(logger.kept, {});
}

void setupLogger(std::string_view logLevel) {
  // "info" and any unknown setting end up at this level.
  Level minimum = Level::Info;
  if (logLevel == "debug") {
    minimum = Level::Debug;
  } else if (logLevel == "warn") {
    minimum = Level::Warn;
  } else if (logLevel == "error") {
    minimum = Level::Error;
  } else if (logLevel == "fatal") {
    minimum = Level::Fatal;
  }
  Logger& logger = console();
  {
    std::lock_guard lock(logger.mutex);
    // The caller is shown at debug level only.
    logger.format = LineFormat{false, minimum == Level::Debug, detectPalette()};
  }
  logger.minimum.store(static_cast<int>(minimum), std::memory_order_relaxed);
  logger.configured.store(true, std::memory_order_release);
}

namespace fallback {
// Ignores the configured minimum and leaves the tally alone, but shares emitLine, so holding,
// keeping and the test sink still apply.
void emit(Level level, std::string_view message, Fields fields) {
  if (static_cast<int>(level) < static_cast<int>(Level::Info)) return;
  emitLine(console(), fallbackFormat(), level, message, fields, std::source_location::current());
}
}  // namespace fallback

void HeldLines::add(std::string line) {
  std::lock_guard lock(mutex_);
  lines_.push_back(std::move(line));
}

void HeldLines::keep(std::string line) {
  std::lock_guard lock(mutex_);
  kept_.push_back(std::move(line));
}

void HeldLines::count(Level level) {
  std::lock_guard lock(mutex_);
  if (level == Level::Warn) ++counted_.warnings;
  if (level >= Level::Error) ++counted_.errors;
}

// Goes straight to the sink or standard error, even if the calling thread is itself holding lines.
// A second call writes only what was added since.
void HeldLines::release() {
  std::vector<std::string> lines;
  std::vector<std::string> kept;
  Tally counted;
  {
    // The contents are swapped out and this lock dropped before the logger's is taken. emitLine
    // locks in the opposite order, so holding both here could deadlock.
    std::lock_guard lock(mutex_);
    lines.swap(lines_);
    kept.swap(kept_);
    std::swap(counted, counted_);
  }
  Logger& logger = console();
  logger.warnings.fetch_add(counted.warnings, std::memory_order_relaxed);
  logger.errors.fetch_add(counted.errors, std::memory_order_relaxed);
  std::lock_guard lock(logger.mutex);
  // Copies kept for a run that has since been collected are dropped.
  if (logger.keeping.load(std::memory_order_relaxed)) {
    for (std::string& line : kept) logger.kept.push_back(std::move(line));
  }
  // The logger's lock is held for the whole loop, so no other thread's line lands between these.
  for (const std::string& line : lines) {
    if (logger.sink) {
      *logger.sink += line;
    } else {
      writeAll(line);
    }
  }
}

// Remembering the previous target lets Holdings nest. Each must end on the thread that made it,
// innermost first.
Holding::Holding(HeldLines* lines) : previous_(held) {
  held = lines;
}

Holding::~Holding() {
  held = previous_;
}

HeldLines* heldHere() {
  return held;
}

// The string has to stay alive until another sink or null is set; null returns to standard error.
void captureForTesting(std::string* sink) {
  Logger& logger = console();
  std::lock_guard lock(logger.mutex);
  logger.sink = sink;
}

// The tally and the keeping of warnings carry on as they were.
void resetForTesting() {
  Logger& logger = console();
  std::lock_guard lock(logger.mutex);
  logger.sink = nullptr;
  logger.format = LineFormat{};
  logger.minimum.store(static_cast<int>(Level::Info), std::memory_order_relaxed);
  logger.configured.store(false, std::memory_order_release);
}

}  // namespace quirel::log
