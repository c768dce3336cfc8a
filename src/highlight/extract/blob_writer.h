#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <string>

// The little binary encoding the engine reads back (see
// highlight/syntax_reader.h): unsigned LEB128 numbers and length-prefixed
// UTF-8 strings, nothing else.
class BlobWriter {
 public:
  void number(std::uint64_t value) {
    do {
      std::uint8_t byte = value & 0x7F;
      value >>= 7;
      if (value != 0) byte |= 0x80;
      bytes_.push_back(static_cast<char>(byte));
    } while (value != 0);
  }

  void flag(bool value) { number(value ? 1 : 0); }

  void text(QStringView value) {
    const QByteArray utf8 = value.toUtf8();
    number(static_cast<std::uint64_t>(utf8.size()));
    bytes_.append(utf8.constData(), static_cast<std::size_t>(utf8.size()));
  }

  void raw(const std::string& value) { bytes_ += value; }

  const std::string& bytes() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }

 private:
  std::string bytes_;
};
