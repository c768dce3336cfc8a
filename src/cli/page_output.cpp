/*
 * Decides the file name and content of each page: HTML as it is, a PDF printed from it, or a
 * finished e-book. open and forEpub fix the mode through printer_ and epub_, of which at most one
 * is set, and fileOf and write follow it.
 */
#include "cli/page_output.h"

#include <cstdlib>

#include "common/file.h"
#include "common/path.h"
#include "log/log.h"
#include "settings/config.h"

namespace quirel::cli {

Result<PageOutput> PageOutput::open(const Config& config, bool pdf) {
  PageOutput output;
  if (!pdf) return output;
  // getenv gives null when PATH is unset, and a string can't be made from null.
  const char* searchPath = std::getenv("PATH");
  Result<std::unique_ptr<pdf::Printer>> printer = pdf::Printer::open(
      {config.BrowserPath, searchPath != nullptr ? searchPath : "", config.PdfTimeout});
  if (!printer) {
    log::error(printer.error().message);
    return std::unexpected(printer.error());
  }
  output.printer_ = std::move(*printer);
  return output;
}

PageOutput PageOutput::forEpub() {
  PageOutput output;
  output.epub_ = true;
  return output;
}

std::string PageOutput::fileOf(const std::string& htmlPath) const {
  if (!printer_ && !epub_) return htmlPath;
  std::string_view stem = htmlPath;
  // "a.html" becomes "a.pdf", while a name without that ending just gets the new one added.
  if (stem.ends_with(".html")) stem.remove_suffix(5);
  return std::string(stem) + (epub_ ? ".epub" : ".pdf");
}

Status PageOutput::write(const std::string& path, const std::string& page) {
  std::string printed;
  if (printer_) {
    log::debug("printing", {{"file", path}});
    Result<std::string> pdf = printer_->print(page, path::dirName(path));
    // Returning before replaceFile leaves an older file in place when printing fails.
    if (!pdf) return fail("print " + path + ": " + pdf.error().message);
    printed = std::move(*pdf);
  }
  return replaceFile(path, printer_ ? printed : page, 0666);
}

binder::PageOutput PageOutput::forBinder() {
  binder::PageOutput output;
  // Both callbacks hold `this`, so call this only once the object has reached its final place;
  // moving it would leave them pointing at the old one.
  output.fileOf = [this](const std::string& htmlPath) { return fileOf(htmlPath); };
  output.emit = [this](const std::string& path, std::string page) { return write(path, page); };
  return output;
}

}  // namespace quirel::cli
