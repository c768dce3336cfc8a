#pragma once

#include <initializer_list>
#include <mutex>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"

// The process-wide console logger. Lines go to standard error, each written
// with one write under the logger's lock. Until setupLogger has run, the
// console logger writes like the fallback logger (timestamp, capital labels).
namespace quirel::log {

enum class Level : int { Debug = -4, Info = 0, Warn = 4, Error = 8, Fatal = 12 };

// One key/value pair of a line. The value is kept as its plain text form;
// quoting and block layout are decided when the line is written.
struct Field {
  std::string_view key;
  std::string value;

  Field(std::string_view k, std::string_view v) : key(k), value(v) {}
  Field(std::string_view k, const std::string& v) : key(k), value(v) {}
  Field(std::string_view k, const char* v) : key(k), value(v) {}
  Field(std::string_view k, long long v) : key(k), value(std::to_string(v)) {}
  Field(std::string_view k, int v) : key(k), value(std::to_string(v)) {}
  Field(std::string_view k, long v) : key(k), value(std::to_string(v)) {}
  Field(std::string_view k, unsigned v) : key(k), value(std::to_string(v)) {}
  Field(std::string_view k, unsigned long v) : key(k), value(std::to_string(v)) {}
  Field(std::string_view k, unsigned long long v) : key(k), value(std::to_string(v)) {}
  Field(std::string_view k, bool v) : key(k), value(v ? "true" : "false") {}
  Field(std::string_view k, const quirel::Error& e) : key(k), value(e.message) {}
};

using Fields = std::initializer_list<Field>;

// True when a line of this level would be written by the console logger.
bool enabled(Level level);

void write(Level level, std::string_view message, Fields fields,
           std::source_location where = std::source_location::current());

inline void debug(std::string_view message, Fields fields = {},
                  std::source_location where = std::source_location::current()) {
  if (enabled(Level::Debug)) write(Level::Debug, message, fields, where);
}
inline void info(std::string_view message, Fields fields = {},
                 std::source_location where = std::source_location::current()) {
  if (enabled(Level::Info)) write(Level::Info, message, fields, where);
}
// Warnings and errors are counted whether or not they are shown, so that a
// run can tell afterwards whether a step warned (--strict) or reported its
// own failure.
struct Tally {
  unsigned warnings = 0;
  unsigned errors = 0;
};
Tally tally();
void count(Level level);

// True while warnings are being kept (see keepWarnings).
bool keeping();

inline void warn(std::string_view message, Fields fields = {},
                 std::source_location where = std::source_location::current()) {
  count(Level::Warn);
  if (enabled(Level::Warn) || keeping()) write(Level::Warn, message, fields, where);
}
inline void error(std::string_view message, Fields fields = {},
                  std::source_location where = std::source_location::current()) {
  count(Level::Error);
  if (enabled(Level::Error) || keeping()) write(Level::Error, message, fields, where);
}

// From now on every warning and error, from any thread and whether shown or
// not, is also kept as its line reads without colour or level mark, until
// takeKeptWarnings. The preview server shows a render run's lines on the
// page it made.
void keepWarnings();
std::vector<std::string> takeKeptWarnings();

// Configures the console logger from the log_level setting, once per process.
void setupLogger(std::string_view logLevel);

// The fallback logger: info level, timestamps, capital level labels. Used by
// the settings step before the console logger is configured.
namespace fallback {
void emit(Level level, std::string_view message, Fields fields);
inline void warn(std::string_view message, Fields fields = {}) {
  emit(Level::Warn, message, fields);
}
inline void error(std::string_view message, Fields fields = {}) {
  emit(Level::Error, message, fields);
}
}  // namespace fallback

// Lines held back: work done side by side (the sections of a collection)
// reports in a set order, each piece of work's lines together, instead of
// as the threads happen to reach them.
class HeldLines {
 public:
  void add(std::string line);
  // A line for the preview's banner, kept in the same turn.
  void keep(std::string line);
  // Warnings and errors count when their lines are released, shown or not:
  // work whose lines are never released leaves the tally as it was.
  void count(Level level);
  // Writes the lines held so far in the order they came, and forgets them.
  void release();

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
  std::vector<std::string> kept_;
  Tally counted_;
};

// While a Holding lives, the lines this thread writes go to `lines` (none:
// written at once); threads that work for this one pass it on with
// heldHere().
class Holding {
 public:
  explicit Holding(HeldLines* lines);
  ~Holding();
  Holding(const Holding&) = delete;
  Holding& operator=(const Holding&) = delete;

 private:
  HeldLines* previous_;
};
HeldLines* heldHere();

// Tests capture lines instead of writing to standard error, and reset the
// logger to its unconfigured state.
void captureForTesting(std::string* sink);
void resetForTesting();

}  // namespace quirel::log
