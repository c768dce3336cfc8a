#pragma once

#include <string>

namespace quirel::epub {

// The language its front matter's `lang` gives the Markdown file at `path`,
// or "" when it gives none (or none that is a language tag, which is
// warned about).
std::string frontMatterLanguage(const std::string& path);

// "en", "pt-BR", "de-CH-1996", "x-klingon": letters and digits in parts
// of one to eight, the first of two or more letters, or a private "x".
bool isLanguageTag(const std::string& text);

}  // namespace quirel::epub
