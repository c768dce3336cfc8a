/*
 * Sets title and author by appending an incremental update, leaving the existing bytes as they
 * are. readTrailer finds the last table and its trailer, infoObject follows the trailer's Info
 * reference through objectOffset and gathers the entries to keep, and withDocumentInfo writes a
 * new object, a one-entry table and a trailer that points back to the old table. Parsing is narrow
 * on purpose: a form the readers do not know yields nothing, which becomes an error and not a
 * guessed update.
 */
#include "pdf/info.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <vector>

#include "common/utf8.h"

namespace quirel::pdf {

namespace {

// One entry of a dictionary: its key without the slash, its value as written.
struct Entry {
  // Keys and values are copies, so they stay valid while withDocumentInfo appends to the PDF they
  // were read from.
  std::string key;
  std::string value;
};

struct Dictionary {
  std::vector<Entry> entries;
  size_t end = 0;  // just past its closing ">>"

  const Entry* find(std::string_view key) const {
    for (const Entry& entry : entries)
      if (entry.key == key) return &entry;
    return nullptr;
  }
};

bool isBlank(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool isDelimiter(char c) {
  return std::string_view("()<>[]{}/%").find(c) != std::string_view::npos;
}

size_t skipBlanks(std::string_view text, size_t at) {
  while (at < text.size() && isBlank(text[at])) ++at;
  return at;
}

// Starts one past `at`, since the name's own slash is a delimiter and would end it at once.
size_t nameEnd(std::string_view text, size_t at) {
  ++at;
  while (at < text.size() && !isBlank(text[at]) && !isDelimiter(text[at])) ++at;
  return at;
}

// Past the closing parenthesis of the literal string at `at`.
std::optional<size_t> literalEnd(std::string_view text, size_t at) {
  // Parentheses nest and a backslash hides the character after it: in "(a\)b(c))" the depth goes
  // 1, 2, 1, 0 and the result is 9, the whole length.
  int depth = 0;
  for (; at < text.size(); ++at) {
    if (text[at] == '\\') {
      ++at;
    } else if (text[at] == '(') {
      ++depth;
    } else if (text[at] == ')' && --depth == 0) {
      return at + 1;
    }
  }
  return std::nullopt;
}

// Past the value at `at`: a string, a name, a flat array, or plain tokens
// such as a number or a reference ("13 0 R"), which end where the next key
// or the dictionary does. A nested dictionary is not read.
std::optional<size_t> valueEnd(std::string_view text, size_t at) {
  if (at >= text.size()) return std::nullopt;
  switch (text[at]) {
    case '(':
      return literalEnd(text, at);
    case '/':
      return nameEnd(text, at);
    case '<': {
      if (text.substr(at, 2) == "<<") return std::nullopt;
      size_t close = text.find('>', at);
      return close == std::string_view::npos ? std::nullopt : std::optional(close + 1);
    }
    case '[': {
      for (at = skipBlanks(text, at + 1); at < text.size() && text[at] != ']';
           at = skipBlanks(text, at)) {
        if (text[at] == '[') return std::nullopt;
        std::optional<size_t> end = valueEnd(text, at);
        // An end equal to `at`, as with a stray '>', would keep the loop at the same place for
        // good.
        if (!end || *end == at) return std::nullopt;
        at = *end;
      }
      return at < text.size() ? std::optional(at + 1) : std::nullopt;
    }
    default: {
      // For "13 0 R /Next" the scan stops at the slash and the trailing blank is trimmed, leaving
      // "13 0 R", which readReference can match to its last character.
      size_t end = at;
      while (end < text.size() && text[end] != '/' && text[end] != '>' && text[end] != '[' &&
             text[end] != '(' && text[end] != '<' && text[end] != ']') {
        ++end;
      }
      while (end > at && isBlank(text[end - 1])) --end;
      return end;
    }
  }
}

std::optional<Dictionary> readDictionary(std::string_view text, size_t at) {
  at = skipBlanks(text, at);
  if (text.substr(at, 2) != "<<") return std::nullopt;
  Dictionary dictionary;
  for (at = skipBlanks(text, at + 2); at < text.size(); at = skipBlanks(text, at)) {
    if (text.substr(at, 2) == ">>") {
      dictionary.end = at + 2;
      return dictionary;
    }
    if (text[at] != '/') return std::nullopt;
    const size_t keyEnd = nameEnd(text, at);
    const size_t valueAt = skipBlanks(text, keyEnd);
    std::optional<size_t> end = valueEnd(text, valueAt);
    // A value of no length means that the key is followed by something no value starts with, such
    // as the closing ">>".
    if (!end || *end == valueAt) return std::nullopt;
    dictionary.entries.push_back({std::string(text.substr(at + 1, keyEnd - at - 1)),
                                  std::string(text.substr(valueAt, *end - valueAt))});
    at = *end;
  }
  return std::nullopt;
}

// Leaves `at` just past the digits, so that calls can be chained; on failure only the blanks are
// skipped. Overflow and a minus sign both count as failure.
std::optional<size_t> readNumber(std::string_view text, size_t& at) {
  at = skipBlanks(text, at);
  size_t value = 0;
  auto [end, ec] = std::from_chars(text.data() + at, text.data() + text.size(), value);
  if (ec != std::errc()) return std::nullopt;
  at = static_cast<size_t>(end - text.data());
  return value;
}

// The object and generation numbers of a reference ("1 0 R").
std::optional<std::pair<size_t, size_t>> readReference(std::string_view text) {
  size_t at = 0;
  std::optional<size_t> object = readNumber(text, at);
  std::optional<size_t> generation = readNumber(text, at);
  if (!object || !generation || text.substr(skipBlanks(text, at)) != "R") return std::nullopt;
  return std::pair(*object, *generation);
}

// Where the object starts, by the classic cross-reference table at `xref`;
// nothing when that table does not list it in use.
std::optional<size_t> objectOffset(std::string_view pdf, size_t xref, size_t object) {
  if (xref >= pdf.size() || pdf.substr(xref, 4) != "xref") return std::nullopt;
  size_t at = xref + 4;
  while (true) {
    at = skipBlanks(pdf, at);
    if (at >= pdf.size() || pdf.substr(at, 7) == "trailer") return std::nullopt;
    std::optional<size_t> first = readNumber(pdf, at);
    std::optional<size_t> count = readNumber(pdf, at);
    // Each entry takes 20 bytes, so a larger count cannot fit in the file; the limit also keeps
    // count * 20 from overflowing.
    if (!first || !count || *count > pdf.size() / 20) return std::nullopt;
    at = skipBlanks(pdf, at);
    if (object >= *first && object < *first + *count) {
      // The fixed width lets entries be indexed: in a section starting at 0, object 3 is 60 bytes
      // in. Within "0000000015 00000 n \n" the in-use mark is at index 17, after ten digits, a
      // blank, five digits and a blank.
      const size_t entryAt = at + (object - *first) * 20;
      if (entryAt >= pdf.size()) return std::nullopt;
      const std::string_view entry = pdf.substr(entryAt, 20);
      if (entry.size() < 18 || entry[17] != 'n') return std::nullopt;
      size_t offsetAt = 0;
      return readNumber(entry, offsetAt);
    }
    at += *count * 20;
  }
}

void appendText(std::string& out, std::string_view key, std::string_view text) {
  if (!text.empty()) out += "/" + std::string(key) + " " + pdfTextString(text) + "\n";
}

struct Trailer {
  size_t xref = 0;  // where the last cross-reference table starts
  size_t size = 0;  // the number of objects
  Dictionary dictionary;
};

Result<Trailer> readTrailer(std::string_view pdf) {
  size_t at = pdf.rfind("startxref");
  if (at == std::string_view::npos) return fail("the PDF has no cross-reference table");
  at += 9;
  const std::optional<size_t> xref = readNumber(pdf, at);
  const size_t keyword = pdf.rfind("trailer");
  std::optional<Dictionary> dictionary;
  // The trailer must come after the table that startxref names; one before it belongs to an older
  // section.
  if (xref && keyword != std::string_view::npos && keyword > *xref) {
    dictionary = readDictionary(pdf, keyword + 7);
  }
  const Entry* size = dictionary ? dictionary->find("Size") : nullptr;
  size_t sizeAt = 0;
  std::optional<size_t> count = size ? readNumber(size->value, sizeAt) : std::nullopt;
  if (!count) return fail("the PDF has no trailer after its last cross-reference table");
  return Trailer{*xref, *count, std::move(*dictionary)};
}

// The document information as it is to be written again.
struct InfoObject {
  size_t number = 0;
  size_t generation = 0;
  std::string entries;  // "/Key value" lines
};

// The old entries stay but for those replaced; without old ones the
// object is new, under the next free number.
Result<InfoObject> infoObject(std::string_view pdf, const Trailer& trailer,
                              const DocumentInfo& info) {
  // Object numbers run from 0 to Size - 1, so Size itself is the first unused one.
  InfoObject object{trailer.size, 0, {}};
  if (const Entry* infoEntry = trailer.dictionary.find("Info")) {
    auto reference = readReference(infoEntry->value);
    std::optional<size_t> offset =
        reference ? objectOffset(pdf, trailer.xref, reference->first) : std::nullopt;
    std::optional<Dictionary> old;
    if (offset) {
      const size_t body = pdf.find("obj", *offset);
      if (body != std::string_view::npos) old = readDictionary(pdf, body + 3);
    }
    if (!old) return fail("the PDF's document information could not be read");
    object.number = reference->first;
    object.generation = reference->second;
    for (const Entry& entry : old->entries) {
      // A replaced key is left out here because appendText adds it below; a key must not stand
      // twice in a dictionary.
      const bool replaced = (entry.key == "Title" && !info.title.empty()) ||
                            (entry.key == "Author" && !info.author.empty());
      if (!replaced) object.entries += "/" + entry.key + " " + entry.value + "\n";
    }
  }
  appendText(object.entries, "Title", info.title);
  appendText(object.entries, "Author", info.author);
  return object;
}

}  // namespace

std::string pdfTextString(std::string_view text) {
  std::string out = "<FEFF";
  auto unit = [&out](unsigned value) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "%04X", value & 0xFFFF);
    out += hex;
  };
  for (size_t at = 0; at < text.size();) {
    const utf8::Decoded decoded = utf8::decode(text, at);
    at += decoded.length;
    const char32_t c = decoded.codePoint;
    if (c < 0x10000) {
      unit(c);
    } else {
      // A code point above 0xFFFF becomes a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose
      // upper bits 0x3D give D83D and lower ten bits 0x200 give DE00.
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return out + ">";
}

Result<std::string> withDocumentInfo(std::string pdf, const DocumentInfo& info) {
  if (info.title.empty() && info.author.empty()) return pdf;
  Result<Trailer> trailer = readTrailer(pdf);
  if (!trailer) return std::unexpected(trailer.error());
  Result<InfoObject> object = infoObject(pdf, *trailer, info);
  if (!object) return std::unexpected(object.error());

  if (!pdf.ends_with('\n')) pdf += '\n';
  // Offsets are taken just before each part is appended, as the table and startxref need the byte
  // where it begins.
  const size_t objectAt = pdf.size();
  const std::string number =
      std::to_string(object->number) + " " + std::to_string(object->generation);
  pdf += number + " obj\n<<" + object->entries + ">>\nendobj\n";
  const size_t tableAt = pdf.size();
  char line[32];
  // Exactly 20 bytes for offsets of up to ten digits, newline included, the width objectOffset
  // counts on.
  std::snprintf(line, sizeof line, "%010zu %05zu n \n", objectAt, object->generation);
  // With Size 14 and no old Info, the object is number 14 and the new Size 15; an object already
  // counted leaves Size as it was.
  pdf += "xref\n" + std::to_string(object->number) + " 1\n" + line + "trailer\n<</Size " +
         std::to_string(std::max(trailer->size, object->number + 1));
  for (const Entry& entry : trailer->dictionary.entries) {
    // These three are written anew; the rest, such as Root, must be repeated because a reader
    // starts from the last trailer.
    if (entry.key != "Size" && entry.key != "Info" && entry.key != "Prev") {
      pdf += "\n/" + entry.key + " " + entry.value;
    }
  }
  // Prev links to the former table, through which the untouched objects are still found.
  pdf += "\n/Info " + number + " R\n/Prev " + std::to_string(trailer->xref) + ">>\nstartxref\n" +
         std::to_string(tableAt) + "\n%%EOF\n";
  return pdf;
}

}  // namespace quirel::pdf
