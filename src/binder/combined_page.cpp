#include "binder/combined_page.h"

#include "common/heap.h"
#include "format/format.h"

namespace quirel::binder {

namespace {

constexpr std::size_t kIndentWidth = 2;
constexpr std::size_t kReleaseEvery = 8 << 20;

// Where the mark's line starts its indentation, and how wide that is.
struct MarkLine {
  std::size_t mark = std::string_view::npos;
  std::size_t indent = 0;
};

MarkLine markLine(std::string_view page) {
  const std::size_t mark = page.find(kBodyMark);
  if (mark == std::string_view::npos) return {};
  const std::size_t lineStart = page.rfind('\n', mark);
  if (lineStart == std::string_view::npos) return {};
  const std::string_view before = page.substr(lineStart + 1, mark - lineStart - 1);
  if (before.find_first_not_of(' ') != std::string_view::npos) return {};
  const std::size_t after = mark + kBodyMark.size();
  if (after < page.size() && page[after] != '\n') return {};
  return {mark, before.size()};
}

}  // namespace

std::optional<std::size_t> bodyLevel(std::string_view formattedPage) {
  const MarkLine line = markLine(formattedPage);
  if (line.mark == std::string_view::npos || line.indent % kIndentWidth != 0) return std::nullopt;
  // Deep pages stop indenting, and a level read off them would be wrong.
  const std::size_t level = line.indent / kIndentWidth;
  if (level >= 100) return std::nullopt;
  return level;
}

std::string formatPiece(std::string_view html, std::optional<std::size_t> level) {
  return level ? format::formatAt(html, *level) : std::string(html);
}

std::string withBody(std::string_view formattedPage, std::vector<std::string>& pieces,
                     std::size_t level) {
  const std::size_t mark = markLine(formattedPage).mark;
  const std::string lineStart = "\n" + std::string(level * kIndentWidth, ' ');
  std::size_t size = formattedPage.size();
  for (const std::string& piece : pieces) size += piece.size() + lineStart.size();
  std::string page;
  page.reserve(size);
  page.append(formattedPage.substr(0, mark));
  bool first = true;
  std::size_t freed = 0;
  for (std::string& piece : pieces) {
    if (piece.empty()) continue;
    if (!first) page += lineStart;
    page += piece;
    first = false;
    freed += piece.size();
    std::string().swap(piece);
    // The page grows by what the pieces give up: handed back as it goes,
    // the book is held about once instead of twice.
    if (freed > kReleaseEvery) {
      releaseFreedMemory();
      freed = 0;
    }
  }
  page.append(formattedPage.substr(mark + kBodyMark.size()));
  return page;
}

}  // namespace quirel::binder
