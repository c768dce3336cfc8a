#pragma once

#include <memory>
#include <string>

#include "binder/binder.h"
#include "common/error.h"
#include "pdf/printer.h"
#include "settings/config.h"

namespace quirel::cli {

// Where the pages of a run go: HTML files, or with --pdf PDF files printed
// by one browser for the whole run.
class PageOutput {
 public:
  // For PDF output the browser is looked for first, so that a missing one
  // fails the run before anything is written.
  static Result<PageOutput> open(const Config& config, bool pdf);
  // E-books, made whole by the epub folder and only written here.
  static PageOutput forEpub();
  bool epub() const { return epub_; }

  // The file made of the page meant for htmlPath: that path itself, or the
  // PDF or e-book beside it (".pdf" or ".epub" for ".html").
  std::string fileOf(const std::string& htmlPath) const;

  // Writes the page, or the PDF printed from it, to `path`, a name fileOf
  // gave, replacing the old file only when the new one is complete. An
  // error's message names the file; the caller reports it.
  Status write(const std::string& path, const std::string& page);

  // The same, as the binder takes it; valid while this output lives.
  binder::PageOutput forBinder();

 private:
  std::unique_ptr<pdf::Printer> printer_;
  bool epub_ = false;
};

}  // namespace quirel::cli
