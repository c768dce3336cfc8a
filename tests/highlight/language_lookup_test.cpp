#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "highlight/definition_lookup.h"
#include "highlight/language_aliases.h"
#include "highlight/module_loader.h"
#include "highlight/syntax_data.h"

namespace quirel::highlight {
namespace {

// The name of the definition a language name leads to in the library-based
// module; "" for plain text.
std::string moduleDefinitionFor(std::string_view language) {
  const Result<HighlighterModule>& module = sharedModule();
  if (!module) return "module unavailable: " + module.error().message;
  Result<TokenizedCode> tokenized = tokenizeWith(*module, "x", language);
  if (!tokenized) return "error: " + tokenized.error().message;
  return tokenized->definition;
}

// The same for the built-in engine, which must agree with the module.
std::string definitionFor(std::string_view language) {
  const std::optional<std::size_t> index = findDefinition(language);
  const std::string engine = index ? std::string(syntaxData().definitions[*index].name) : "";
  const std::string module = moduleDefinitionFor(language);
  return engine == module ? engine : "engine: " + engine + ", module: " + module;
}

TEST(LanguageLookup, FindsDefinitionsByEveryRoute) {
  const struct {
    const char* language;
    const char* definition;
  } cases[] = {
      {"Python", "Python"},  // exact name
      {"py", "Python"},      // alias
      {"PYTHON", "Python"},  // name, ignoring case
      {"Py", "Python"},      // alias, lower-cased
      {"lisp", "Common Lisp"},
      {"Lisp", "Common Lisp"},
      {"LISP", "Common Lisp"},
      {"mjs", "JavaScript"},
      {"cjs", "JavaScript"},
      {"c++", "C++"},
      {"rs", "Rust"},
      // The alias beats OpenCL, which also claims "*.cl" with a higher priority.
      {"cl", "Common Lisp"},
      // File extensions and file names.
      {"rkt", "Racket"},
      {"hxx", "C++"},
      {"CMakeLists.txt", "CMake"},
      {"Jenkinsfile", "Groovy"},
      {"src/CMakeLists.txt", "CMake"},
      {"py.orig", "Python"},
      {"rkt~", "Racket"},
      // "*.inc" is claimed by several definitions; the highest priority wins.
      {"inc", "PHP (HTML)"},
      // Plain text: on purpose, unknown, empty, or more than a name.
      {"text", ""},
      {"plaintext", ""},
      {"no-such-language", ""},
      {"", ""},
      {"python title=\"setup.py\"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(definitionFor(c.language), c.definition) << "language: " << c.language;
  }
}

TEST(LanguageLookup, EveryAliasReachesItsDefinition) {
  for (const LanguageAlias& entry : languageAliases) {
    const std::string alias(entry.alias);
    std::string lowered = alias;
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Upper-case keys could never match: names are lower-cased before the
    // second alias lookup.
    EXPECT_EQ(alias, lowered) << "alias key not lower case";
    EXPECT_EQ(definitionFor(alias), entry.definition) << "alias: " << alias;
  }
}

}  // namespace
}  // namespace quirel::highlight
