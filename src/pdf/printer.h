#pragma once

#include <memory>
#include <string>

#include "common/error.h"
#include "pdf/browser.h"
#include "pdf/devtools.h"
#include "pdf/info.h"
#include "pdf/interrupt.h"

namespace quirel::pdf {

struct PrintSettings {
  std::string browserPath;  // the browser_path setting; empty: look on the search path
  std::string searchPath;   // a PATH-style list of folders
  double timeoutSeconds = 60;
};

// Prints pages to PDF in one headless browser, started with the first page
// and shared by the rest. From open until the printer ends, Ctrl+C ends the
// browser and removes its folder before the program stops.
class Printer {
 public:
  // Finds the browser; fails with the message for a missing one.
  static Result<std::unique_ptr<Printer>> open(PrintSettings settings);
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // The PDF of a whole page, laid out in pages by its own paged-media
  // script exactly as its print button does, then printed with the page's
  // page size and backgrounds; the page's title and author (its meta
  // element) become the PDF's. A browser that exits or runs out of time is
  // ended, and the next page starts a new one. Relative links and sources
  // resolve against `folder` (the page's own), when one is given.
  Result<std::string> print(const std::string& html, const std::string& folder = "");

 private:
  explicit Printer(std::string executable, double timeoutSeconds)
      : executable_(std::move(executable)), timeoutSeconds_(timeoutSeconds) {}
  Result<std::string> printIn(const std::string& pageFile, Deadline deadline);
  Result<std::string> printLaidOut(const std::string& session, const DocumentInfo& info,
                                   Deadline deadline);
  Error stopped(const Stop& stop, std::string_view doing);
  void close(bool politely);

  InterruptGuard guard_;  // declared first, so that it ends after the browser
  std::string executable_;
  double timeoutSeconds_;
  std::unique_ptr<Browser> browser_;
  std::unique_ptr<DevTools> devtools_;
  int pagesPrinted_ = 0;
};

}  // namespace quirel::pdf
