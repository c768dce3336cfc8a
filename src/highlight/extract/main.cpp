// Build-time tool: writes the syntax definitions and the code theme of the
// installed highlighting library, together with the character tables its
// rules depend on, into the compact form the engine embeds, and the notice
// that names each definition's authors and licence.
//   quirel-syntax-extract DATA_FILE NOTICE_FILE
#include <KSyntaxHighlighting/Definition>
#include <KSyntaxHighlighting/Repository>
#include <KSyntaxHighlighting/Theme>
#include <QChar>
#include <QCoreApplication>
#include <cstdio>
#include <fstream>
#include <functional>

#include "blob_writer.h"
#include "definition_writer.h"
#include "highlight/module/repository.h"
#include "highlight/module/styles.h"
#include "highlight/syntax_format.h"

namespace {

// A property of UTF-16 code units as the boundaries where it changes, so
// that the engine classifies a unit exactly as the library does.
void writeUnitProperty(BlobWriter& out, const std::function<bool(QChar)>& property) {
  std::vector<std::uint32_t> boundaries;
  bool inside = false;
  for (std::uint32_t unit = 0; unit <= 0x10000; ++unit) {
    const bool now = unit < 0x10000 && property(QChar(static_cast<char16_t>(unit)));
    if (now != inside) boundaries.push_back(unit);
    inside = now;
  }
  out.number(boundaries.size());
  std::uint32_t previous = 0;
  for (std::uint32_t boundary : boundaries) {
    out.number(boundary - previous);
    previous = boundary;
  }
}

// Case folding of every code point that folds to another one.
void writeFolding(BlobWriter& out) {
  BlobWriter pairs;
  std::uint64_t count = 0;
  std::uint32_t previous = 0;
  for (std::uint32_t point = 0; point <= 0x10FFFF; ++point) {
    const std::uint32_t folded = QChar::toCaseFolded(point);
    if (folded == point) continue;
    pairs.number(point - previous);
    pairs.number(folded);
    previous = point;
    ++count;
  }
  out.number(count);
  out.raw(pairs.bytes());
}

void writeCharacterTables(BlobWriter& out) {
  writeUnitProperty(out, [](QChar c) { return c.isSpace(); });
  writeUnitProperty(out, [](QChar c) { return c.isLetter(); });
  writeUnitProperty(out, [](QChar c) { return c.isLetterOrNumber(); });
  writeFolding(out);
}

QString noticeEntry(const KSyntaxHighlighting::Definition& definition) {
  QString entry = definition.name() + QLatin1Char('\n');
  if (!definition.author().isEmpty())
    entry += QStringLiteral("  Authors: ") + definition.author() + QLatin1Char('\n');
  entry += QStringLiteral("  Licence: ") +
           (definition.license().isEmpty() ? QStringLiteral("not stated") : definition.license()) +
           QLatin1Char('\n');
  return entry;
}

bool writeFile(const char* path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: quirel-syntax-extract DATA_FILE NOTICE_FILE\n");
    return 2;
  }
  QCoreApplication app(argc, argv);
  const auto& repository = quirel::highlight::module::repository();
  const KSyntaxHighlighting::Theme theme = quirel::highlight::module::codeTheme();

  BlobWriter header;
  header.raw("QSYN");
  header.number(quirel::highlight::syntax::syntaxDataVersion);
  header.text(QString::fromStdString(quirel::highlight::module::blockStyle(theme)));
  writeCharacterTables(header);

  QString notice = QStringLiteral(
      "The code highlighting of quirel runs the syntax definitions of the KDE "
      "syntax-highlighting framework, compiled into the program. Each definition keeps "
      "the licence its authors gave it:\n\n");
  BlobWriter index;
  BlobWriter bodies;
  std::uint64_t count = 0;
  for (const KSyntaxHighlighting::Definition& definition : repository.definitions()) {
    if (!definition.isValid()) continue;
    BlobWriter body;
    QString error;
    if (!writeDefinitionBody(definition, theme, body, error)) {
      std::fprintf(stderr, "quirel-syntax-extract: %s\n", qPrintable(error));
      return 1;
    }
    index.text(definition.name());
    // Zigzag, so that a negative priority survives.
    const std::int64_t priority = definition.priority();
    index.number(static_cast<std::uint64_t>((priority << 1) ^ (priority >> 63)));
    index.number(static_cast<std::uint64_t>(definition.extensions().size()));
    for (const QString& pattern : definition.extensions()) index.text(pattern);
    index.number(bodies.size());
    index.number(body.size());
    bodies.raw(body.bytes());
    notice += noticeEntry(definition);
    ++count;
  }
  header.number(count);
  header.raw(index.bytes());
  // Body offsets count from the end of the index.
  if (!writeFile(argv[1], header.bytes() + bodies.bytes()) ||
      !writeFile(argv[2], notice.toStdString())) {
    std::fprintf(stderr, "quirel-syntax-extract: cannot write the output files\n");
    return 1;
  }
  return 0;
}
