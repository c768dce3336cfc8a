#include "lookup.h"

#include <KSyntaxHighlighting/WildcardMatcher>
#include <QByteArray>
#include <QString>
#include <QVector>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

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
  const QByteArray key = alias.toUtf8();
  const std::string_view wanted(key.constData(), static_cast<std::size_t>(key.size()));
  for (const LanguageAlias& entry : languageAliases) {
    if (entry.alias != wanted) continue;
    if (entry.definition == plainText) return Definition();
    return byName(repository, toQString(entry.definition), Qt::CaseSensitive);
  }
  return std::nullopt;
}

QString lastPathElement(const QString& path) {
  return path.mid(path.lastIndexOf(u'/') + 1);
}

// The file name, and the file name without each backup suffix it ends in. A
// pattern followed by a literal suffix matches a name exactly when the name
// ends in the suffix and the pattern matches the rest, so this is the same as
// appending every suffix to every pattern, at a fraction of the matching.
void addWithoutBackupSuffixes(std::vector<QString>& names, const QString& fileName) {
  names.push_back(fileName);
  for (const char* suffix : backupSuffixes) {
    if (fileName.endsWith(QLatin1String(suffix))) {
      names.push_back(fileName.chopped(static_cast<int>(std::strlen(suffix))));
    }
  }
}

std::optional<Definition> byFileName(const Repository& repository, const QString& language) {
  std::vector<QString> fileNames;
  addWithoutBackupSuffixes(fileNames, lastPathElement(QStringLiteral("filename.") + language));
  addWithoutBackupSuffixes(fileNames, lastPathElement(language));
  std::optional<Definition> best;
  int bestPriority = 0;
  for (const Definition& definition : repository.definitions()) {
    bool matched = false;
    for (const QString& pattern : definition.extensions()) {
      for (const QString& fileName : fileNames) {
        matched = matched || KSyntaxHighlighting::WildcardMatcher::exactMatch(fileName, pattern);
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

Definition lookUp(const Repository& repository, std::string_view language) {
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

}  // namespace

Definition findDefinition(const Repository& repository, std::string_view language) {
  // A document names few languages but many blocks, and matching file names
  // against every definition is slow: remember each answer. Only the one
  // process-wide repository is ever passed in.
  static std::unordered_map<std::string, Definition> known;
  const std::string key(language);
  if (auto found = known.find(key); found != known.end()) return found->second;
  Definition definition = lookUp(repository, language);
  known.emplace(key, definition);
  return definition;
}

}  // namespace quirel::highlight::module
