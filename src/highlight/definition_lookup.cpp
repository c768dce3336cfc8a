#include "highlight/definition_lookup.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "highlight/language_aliases.h"
#include "highlight/syntax_data.h"
#include "highlight/syntax_reader.h"
#include "highlight/utf16_text.h"

namespace quirel::highlight {
namespace {

// Editors and package managers leave copies with these suffixes; a pattern
// for "*.py" should also claim "x.py.orig".
constexpr std::array<std::u16string_view, 13> backupSuffixes = {
    u"~",        u".bak",     u".old",    u".orig",    u".dpkg-dist", u".dpkg-old", u".ucf-dist",
    u".ucf-new", u".ucf-old", u".rpmnew", u".rpmorig", u".rpmsave",   u".in"};

using Lookup = std::optional<std::optional<std::size_t>>;  // outer: decided or not

// Every definition's name, as written and case-folded, in the data's order:
// a page's blocks look names up again and again.
struct Names {
  std::vector<std::u16string> written;
  std::vector<std::u16string> folded;
};

const Names& definitionNames() {
  static const Names names = [] {
    const SyntaxData& data = syntaxData();
    Names all;
    for (const DefinitionEntry& entry : data.definitions) {
      all.written.push_back(toUtf16(entry.name));
      all.folded.push_back(foldCase(all.written.back(), data.chars));
    }
    return all;
  }();
  return names;
}

std::optional<std::size_t> byName(std::u16string_view name, bool ignoreCase) {
  const Names& names = definitionNames();
  const std::u16string wanted =
      ignoreCase ? foldCase(name, syntaxData().chars) : std::u16string(name);
  const std::vector<std::u16string>& candidates = ignoreCase ? names.folded : names.written;
  const auto found = std::find(candidates.begin(), candidates.end(), wanted);
  if (found == candidates.end()) return std::nullopt;
  return static_cast<std::size_t>(found - candidates.begin());
}

Lookup byAlias(std::u16string_view alias) {
  for (const LanguageAlias& entry : languageAliases) {
    if (toUtf16(entry.alias) != alias) continue;
    if (entry.definition == plainText) return std::optional<std::size_t>();
    if (auto found = byName(toUtf16(entry.definition), false)) return found;
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

// Matched from the right, as the library matches them.
bool matchesFilePattern(std::u16string_view name, std::u16string_view pattern) {
  while (!pattern.empty()) {
    const char16_t last = pattern.back();
    if (last == u'*') {
      if (pattern.size() == 1) return true;
      const std::u16string_view before = pattern.substr(0, pattern.size() - 1);
      for (std::size_t keep = 0; keep <= name.size(); ++keep) {
        if (matchesFilePattern(name.substr(0, keep), before)) return true;
      }
      return false;
    }
    if (name.empty() || (last != u'?' && name.back() != last)) return false;
    name.remove_suffix(1);
    pattern.remove_suffix(1);
  }
  return name.empty();
}

namespace {

std::u16string_view lastPathElement(std::u16string_view path) {
  const std::size_t slash = path.rfind(u'/');
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

// The file name and the file name without each backup suffix it ends in:
// the same as appending every suffix to every pattern, with less matching.
void addWithoutBackupSuffixes(std::vector<std::u16string>& names, std::u16string_view name) {
  names.emplace_back(name);
  for (std::u16string_view suffix : backupSuffixes) {
    if (name.ends_with(suffix)) names.emplace_back(name.substr(0, name.size() - suffix.size()));
  }
}

std::optional<std::size_t> byFileName(std::u16string_view language) {
  std::vector<std::u16string> names;
  const std::u16string withPrefix = u"filename." + std::u16string(language);
  addWithoutBackupSuffixes(names, lastPathElement(withPrefix));
  addWithoutBackupSuffixes(names, lastPathElement(language));
  const SyntaxData& data = syntaxData();
  std::optional<std::size_t> best;
  std::int64_t bestPriority = 0;
  for (std::size_t i = 0; i < data.definitions.size(); ++i) {
    bool matched = false;
    for (const std::u16string& pattern : data.definitions[i].patterns) {
      for (const std::u16string& name : names)
        matched = matched || matchesFilePattern(name, pattern);
    }
    if (!matched) continue;
    // A definition without a priority still outranks nothing at all; ties
    // keep the first in the library's order.
    const std::int64_t priority =
        data.definitions[i].priority == 0 ? 1 : data.definitions[i].priority;
    if (!best || priority > bestPriority) {
      best = i;
      bestPriority = priority;
    }
  }
  return best;
}

std::u16string lowered(std::u16string_view name) {
  std::u16string result(name);
  for (char16_t& c : result) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    if (c == 0x212A) c = u'k';  // the Kelvin sign, the one letter that lowers to ASCII
  }
  return result;
}

std::optional<std::size_t> lookUp(std::string_view language) {
  if (language.empty()) return std::nullopt;
  const std::u16string name = decodeUtf8(language).units;
  const std::u16string lower = lowered(name);
  if (auto found = byName(name, false)) return found;
  if (Lookup found = byAlias(name)) return *found;
  if (auto found = byName(lower, true)) return found;
  if (Lookup found = byAlias(lower)) return *found;
  return byFileName(name);
}

}  // namespace

std::optional<std::size_t> findDefinition(std::string_view language) {
  thread_local std::unordered_map<std::string, std::optional<std::size_t>> known;
  const std::string key(language);
  if (auto found = known.find(key); found != known.end()) return found->second;
  const std::optional<std::size_t> definition = lookUp(language);
  known.emplace(key, definition);
  return definition;
}

}  // namespace quirel::highlight
