/*
 * Takes the home folder from the environment and builds the table of default settings around it.
 * The two are separate steps, so a missing home is dealt with before the defaults are asked for,
 * and defaultValues itself has no way to report an error.
 */
#include "settings/home.h"

#include <cstdlib>

#include "common/path.h"

namespace quirel {

namespace settings {

Result<std::string> homeFolder() {
  const char* home = std::getenv("HOME");
  // getenv gives null for an unset variable, so that test must come before the first character is
  // read.
  if (home == nullptr || *home == '\0') return fail("$HOME is not defined");
  return std::string(home);
}

Values defaultValues(const std::string& home) {
  auto under = [&](std::string_view suffix) { return Value::of(path::join(home, suffix)); };
  return {
      {"show_ast", Value::of(false)},
      {"embed_fonts", Value::of(true)},
      {"tmpl_path", under(".quirel/templates/**")},
      {"js_path", under(".quirel/assets/scripts/script.js")},
      {"paged_path", under(".quirel/assets/scripts/paged.polyfill.js")},
      {"base_style_path", under(".quirel/assets/styles/base.css")},
      {"web_style_path", under(".quirel/assets/styles/web.css")},
      {"print_style_path", under(".quirel/assets/styles/print.css")},
      {"browser_path", Value::of(std::string())},
      {"pdf_timeout", Value::of(60LL)},
      {"page_break", Value::of(std::string())},
      {"paper", Value::of(std::string("A4"))},
      {"lang", Value::of(std::string("en"))},
  };
}

}  // namespace settings

}  // namespace quirel
