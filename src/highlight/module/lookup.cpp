#include "lookup.h"

#include <KSyntaxHighlighting/WildcardMatcher>
#include <QString>
#include <QVector>
#include <array>
#include <optional>

#include "highlight/language_aliases.h"

namespace quirel::highlight::module {
namespace {

using KSyntaxHighlighting::Definition;
using KSyntaxHighlighting::Repository;

// Editors and package managers leave copies with these suffixes; a pattern
// for "*.py" should also claim "x.py.orig".
constexpr std::array<const char*, 13> backupSuffixes = {
    "~",        ".bak",     ".old",    ".orig",    ".dpkg-dist", ".dpkg-old", ".ucf-dist",
    ".ucf-new", ".ucf-old", ".rpmnew", ".rpmorig", ".rpmsave",   ".in"};

QString toQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

std::optional<Definition> byName(const Repository& repository, const QString& name,
                                 Qt::CaseSensitivity sensitivity) {
  for (const Definition& definition : repository.definitions()) {
    if (definition.name().compare(name, sensitivity) == 0) return definition;
  }
  return std::nullopt;
}

// An alias may also stand for plain text, which is an invalid definition.
std::optional<Definition> byAlias(const Repository& repository, const QString& alias) {
  for (const LanguageAlias& entry : languageAliases) {
    if (toQString(entry.alias) != alias) continue;
    if (entry.definition == plainText) return Definition();
    return byName(repository, toQString(entry.definition), Qt::CaseSensitive);
  }
  return std::nullopt;
}

QString lastPathElement(const QString& path) {
  return path.mid(path.lastIndexOf(u'/') + 1);
}

bool matchesPattern(const QString& fileName, const QString& pattern) {
  if (KSyntaxHighlighting::WildcardMatcher::exactMatch(fileName, pattern)) return true;
  for (const char* suffix : backupSuffixes) {
    if (KSyntaxHighlighting::WildcardMatcher::exactMatch(fileName,
                                                         pattern + QLatin1String(suffix))) {
      return true;
    }
  }
  return false;
}

std::optional<Definition> byFileName(const Repository& repository, const QString& language) {
  const std::array<QString, 2> fileNames = {lastPathElement(QStringLiteral("filename.") + language),
                                            lastPathElement(language)};
  std::optional<Definition> best;
  int bestPriority = 0;
  for (const Definition& definition : repository.definitions()) {
    bool matched = false;
    for (const QString& pattern : definition.extensions()) {
      for (const QString& fileName : fileNames) {
        if (matchesPattern(fileName, pattern)) matched = true;
      }
    }
    if (!matched) continue;
    // A definition without a priority must still outrank nothing at all,
    // and ties keep the first definition in the registry's order.
    const int priority = definition.priority() == 0 ? 1 : definition.priority();
    if (!best || priority > bestPriority) {
      best = definition;
      bestPriority = priority;
    }
  }
  return best;
}

}  // namespace

Definition findDefinition(const Repository& repository, std::string_view language) {
  if (language.empty()) return Definition();
  const QString name = toQString(language);
  const QString lowered = name.toLower();
  // Names are compared ignoring case in the third step because the
  // definitions are named in mixed case ("Python", "JavaScript"), which a
  // lower-cased fence name could otherwise never reach.
  if (auto found = byName(repository, name, Qt::CaseSensitive)) return *found;
  if (auto found = byAlias(repository, name)) return *found;
  if (auto found = byName(repository, lowered, Qt::CaseInsensitive)) return *found;
  if (auto found = byAlias(repository, lowered)) return *found;
  if (auto found = byFileName(repository, name)) return *found;
  return Definition();
}

}  // namespace quirel::highlight::module
