#pragma once

#include <string>
#include <string_view>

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
};

extern Config config;

// Reads the settings file (empty path: the default one), applies the
// defaults, decodes into config and configures the console logger. Every
// problem is logged and handled here.
void InitConfig(std::string_view path);

}  // namespace quirel
