#pragma once

#include <expected>
#include <string>
#include <utility>

namespace quirel {

// An error carries the text the user sees; callers that can name the
// situation log it, nobody throws across module borders.
struct Error {
  std::string message;
};

template <class T>
using Result = std::expected<T, Error>;
using Status = std::expected<void, Error>;

inline std::unexpected<Error> fail(std::string message) {
  return std::unexpected<Error>(Error{std::move(message)});
}

}  // namespace quirel
