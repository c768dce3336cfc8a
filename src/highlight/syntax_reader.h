#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quirel::highlight {

// Reads the numbers and strings the extraction tool wrote (see
// syntax_format.h). The data is compiled into the program, so a read past
// the end is a build fault; it yields zeros and empty strings and sets
// `broken` rather than reading out of bounds.
class SyntaxReader {
 public:
  explicit SyntaxReader(std::string_view bytes) : bytes_(bytes) {}

  std::uint64_t number() {
    std::uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (at_ >= bytes_.size()) {
        broken = true;
        return 0;
      }
      const auto byte = static_cast<std::uint8_t>(bytes_[at_++]);
      value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) return value;
    }
    broken = true;
    return value;
  }

  bool flag() { return number() != 0; }

  std::string_view text() {
    const std::uint64_t size = number();
    if (size > bytes_.size() - at_) {
      broken = true;
      at_ = bytes_.size();
      return {};
    }
    const std::string_view value = bytes_.substr(at_, size);
    at_ += size;
    return value;
  }

  std::string_view rest() const { return bytes_.substr(at_); }
  std::size_t position() const { return at_; }

  bool broken = false;

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

// UTF-8 from the data (always well formed) as UTF-16, the unit the rules count in.
std::u16string toUtf16(std::string_view text);

}  // namespace quirel::highlight
