#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "settings/labels.h"
#include "settings/look.h"
#include "settings/paper.h"

namespace quirel {

// The process-wide settings record: written once by the settings step on the
// main thread before any task starts, only read afterwards.
struct Config {
  bool ShowAST = false;
  bool EmbedFonts = false;
  std::string LogLevel;
  std::string OutputDirectory;
  std::string TemplatePath;
  std::string JSPath;
  std::string PagedPath;
  std::string BaseStylePath;
  std::string WebStylePath;
  std::string PrintStylePath;
  // Empty: the first known browser on PATH.
  std::string BrowserPath;
  // Seconds one PDF may take from the browser's start or the page's load.
  double PdfTimeout = 60;
  std::vector<std::string> FileKeys;  // every key the settings file set, lower-cased
  // --no-notes, or --pdf without --with-notes: speaker notes are left out of
  // the page entirely.
  bool LeaveOutNotes = false;
  // --with-notes: the page prints its speaker notes.
  bool PrintNotes = false;
  // A document's front matter may set these for its own page.
  settings::PageBreak PageBreak = settings::PageBreak::Auto;
  settings::Paper Paper;
  // The page's language, and the writer's words in place of the built-in ones.
  std::string Lang = "en";
  settings::Labels Labels;
  // Stylesheets embedded after the built-in ones, screen and print; a
  // document's front matter may add its own.
  std::vector<std::string> StyleAdd;
  // CSS values, checked by settings/look.h; empty keeps the built-in one.
  std::string AccentColor;
  std::string FontBody;
  std::string FontHeading;
  // A document's front matter may set it for its own page.
  settings::ColorScheme ColorScheme = settings::ColorScheme::Auto;
  // --jobs: how many threads bind renders the sections on; 0, one per core.
  unsigned Jobs = 0;
};

// Reads the settings file (empty path: the default one), applies the
// defaults, decodes into `config` and configures the console logger with
// the level override or else log_level. A file named by the user that is
// missing, and any file that cannot be read or parsed, is an error (logged
// here); everything else is logged and the defaults fill in.
Status InitConfig(Config& config, std::string_view path, std::string_view levelOverride = {});

// A word the page writes, in the page's language or as the writer set it.
std::string_view label(const Config& config, std::string_view name);

// Whether the settings file set the key, rather than a default.
bool setInFile(const Config& config, std::string_view key);

}  // namespace quirel
