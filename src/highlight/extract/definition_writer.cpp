/*
 * Reads one definition's XML in a single forward pass and writes it as a flat sequence of numbers,
 * flags and strings whose order is the format. Keyword settings and lists are collected as values,
 * while contexts and their rules are encoded into side buffers, because their counts must come
 * before them and are known only after reading. Formats come from the library's Definition object
 * instead of the XML. The functions that read an element start on its opening tag and leave the
 * reader on its closing tag; writeRule is the exception and does not move the reader, so its
 * caller must skip the element.
 */
#include "definition_writer.h"

#include <KSyntaxHighlighting/Format>
#include <QFile>
#include <QXmlStreamReader>
#include <bitset>
#include <vector>

#include "highlight/module/styles.h"
#include "highlight/syntax_format.h"

namespace {

using quirel::highlight::syntax::RuleType;

// A missing attribute arrives as an empty view and so counts as false, as does any other spelling
// such as "yes".
bool attrIsTrue(QStringView value) {
  return value == QLatin1String("1") ||
         value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// The delimiters a definition's words end at: the default set, then the
// definition's additions and removals.
struct Delimiters {
  // One bit per ASCII character; delimiters from 128 up are kept in `other`.
  std::bitset<128> ascii;
  QString other;

  Delimiters() {
    // Quotes, '#', '$', '@' and '_' are not in the default set, so they end a word only if the
    // definition adds them.
    for (const char* c = "\t !%&()*+,-./:;<=>?[\\]^{|}~"; *c != 0; ++c) ascii.set(*c);
  }
  void add(QStringView chars) {
    for (QChar c : chars) {
      if (c.unicode() < 128) {
        ascii.set(c.unicode());
      } else {
        // May append a character already present; that is harmless, since QString::remove takes
        // out every occurrence.
        other.append(c);
      }
    }
  }
  void remove(QStringView chars) {
    for (QChar c : chars) {
      if (c.unicode() < 128) {
        ascii.reset(c.unicode());
      } else {
        other.remove(c);
      }
    }
  }
};

// The defaults stand when the XML has no keywords element.
struct General {
  bool caseSensitive = true;
  Delimiters delimiters;
};

// Includes stay as the names found in the XML; they are written out unresolved, not expanded into
// items.
struct KeywordList {
  QString name;
  QStringList items;
  QStringList includes;
};

void readGeneral(QXmlStreamReader& reader, General& general) {
  // Only the keywords element matters for highlighting; it may sit at any depth.
  int depth = 1;
  // The caller has already read the opening tag, so depth starts at 1 and reaches 0 at its closing
  // tag. The atEnd test stops the loop on malformed XML, where that tag may never come.
  while (depth > 0 && !reader.atEnd()) {
    const auto token = reader.readNext();
    if (token == QXmlStreamReader::EndElement) {
      --depth;
    } else if (token == QXmlStreamReader::StartElement) {
      ++depth;
      // Tested after the depth is raised, so that the closing tag of a passed-over element still
      // balances.
      if (reader.name() != QLatin1String("keywords")) continue;
      const auto attrs = reader.attributes();
      // Without this test a missing attribute would read as false and undo the case-sensitive
      // default.
      if (attrs.hasAttribute(QLatin1String("casesensitive"))) {
        general.caseSensitive = attrIsTrue(attrs.value(QLatin1String("casesensitive")));
      }
      general.delimiters.add(attrs.value(QLatin1String("additionalDeliminator")));
      // Removal follows addition, so a character named in both attributes is not a delimiter.
      general.delimiters.remove(attrs.value(QLatin1String("weakDeliminator")));
    }
  }
}

KeywordList readList(QXmlStreamReader& reader) {
  KeywordList list;
  list.name = reader.attributes().value(QLatin1String("name")).toString();
  while (reader.readNextStartElement()) {
    if (reader.name() == QLatin1String("item")) {
      // readElementText also consumes the closing tag. A nested element in the text raises a
      // reader error, which writeDefinitionBody reports.
      list.items.append(reader.readElementText().trimmed());
    } else if (reader.name() == QLatin1String("include")) {
      list.includes.append(reader.readElementText().trimmed());
    } else {
      reader.skipCurrentElement();
    }
  }
  return list;
}

// Writes both strings even when the attributes are absent, as empty texts, so the number of fields
// stays fixed.
void writeDelimiterOverrides(const QXmlStreamAttributes& attrs, BlobWriter& out) {
  out.text(attrs.value(QLatin1String("additionalDeliminator")));
  out.text(attrs.value(QLatin1String("weakDeliminator")));
}

// The fields shared by the rules other than IncludeRules, written after the type's own fields.
void writeCommon(const QXmlStreamAttributes& attrs, BlobWriter& out) {
  const bool lookAhead = attrIsTrue(attrs.value(QLatin1String("lookAhead")));
  out.text(attrs.value(QLatin1String("context")));
  // A look-ahead rule never shows its own attribute.
  out.text(lookAhead ? QStringView() : attrs.value(QLatin1String("attribute")));
  out.flag(attrIsTrue(attrs.value(QLatin1String("firstNonSpace"))));
  out.flag(lookAhead);
  bool isNumber = false;
  const int column = attrs.value(QLatin1String("column")).toInt(&isNumber);
  // Stored one higher so that 0 can mean no column: "0" becomes 1, "5" becomes 6, and a missing,
  // malformed or negative value becomes 0.
  out.number(isNumber && column >= 0 ? static_cast<std::uint64_t>(column) + 1 : 0);
}

// Has to be the first thing written for a rule, because the type decides which fields follow.
void writeType(RuleType type, BlobWriter& out) {
  out.number(static_cast<std::uint8_t>(type));
}

// A text to find; one or two plain characters are found by the cheaper
// rule that finds the same.
bool writeStringDetect(const QXmlStreamAttributes& attrs, BlobWriter& rule) {
  const QStringView text = attrs.value(QLatin1String("String"));
  if (text.isEmpty()) return false;
  const bool insensitive = attrIsTrue(attrs.value(QLatin1String("insensitive")));
  const bool dynamic = attrIsTrue(attrs.value(QLatin1String("dynamic")));
  // Sizes count UTF-16 units, so a character outside the basic plane has size 2 and is found as
  // its two surrogates.
  if (!dynamic && text.size() == 1) {
    const QChar c = text.at(0);
    // A character without case, such as '-', needs no second form. An insensitive "a" goes to the
    // other branch and becomes the set "aA".
    if (!insensitive || c.toLower() == c.toUpper()) {
      writeType(RuleType::DetectChar, rule);
      rule.number(c.unicode());
      // Not dynamic and no capture number: the same fields writeRule gives a DetectChar.
      rule.flag(false);
      rule.number(0);
    } else {
      writeType(RuleType::AnyChar, rule);
      rule.text(QString(c.toLower()) + c.toUpper());
    }
  } else if (!insensitive && !dynamic && text.size() == 2) {
    writeType(RuleType::Detect2Chars, rule);
    rule.number(text.at(0).unicode());
    rule.number(text.at(1).unicode());
  } else {
    writeType(RuleType::StringDetect, rule);
    rule.text(text);
    rule.flag(insensitive);
    rule.flag(dynamic);
  }
  return true;
}

// A set of characters; a set of one is found as that character.
bool writeAnyChar(const QXmlStreamAttributes& attrs, BlobWriter& rule) {
  const QStringView chars = attrs.value(QLatin1String("String"));
  if (chars.isEmpty()) return false;
  if (chars.size() == 1) {
    writeType(RuleType::DetectChar, rule);
    rule.number(chars.at(0).unicode());
    // Fills in the dynamic flag and capture number that a DetectChar must carry.
    rule.flag(false);
    rule.number(0);
  } else {
    writeType(RuleType::AnyChar, rule);
    rule.text(chars);
  }
  return true;
}

// One rule in the normalised form the loader gives it, or nothing when the
// loader would drop it (a missing or malformed attribute, an unknown element).
bool writeRule(QXmlStreamReader& reader, BlobWriter& out) {
  const QStringView name = reader.name();
  const auto attrs = reader.attributes();
  const auto value = [&](const char* key) { return attrs.value(QLatin1String(key)); };
  const auto single = [&](const char* key) { return value(key).size() == 1; };
  // Built aside so that a rule given up halfway leaves nothing in `out`, which would put the
  // caller's count out of step.
  BlobWriter rule;

  if (name == QLatin1String("DetectChar")) {
    if (!single("char")) return false;
    writeType(RuleType::DetectChar, rule);
    const QChar c = value("char").at(0);
    rule.number(c.unicode());
    const bool dynamic = attrIsTrue(value("dynamic"));
    rule.flag(dynamic);
    // A dynamic rule's char is the digit of a capture, stored one higher: '1' becomes 2, and a
    // non-digit, whose digitValue is -1, becomes 0.
    rule.number(static_cast<std::uint64_t>(dynamic ? c.digitValue() + 1 : 0));
  } else if (name == QLatin1String("RegExpr")) {
    if (value("String").isEmpty()) return false;
    writeType(RuleType::RegExpr, rule);
    rule.text(value("String"));
    rule.flag(attrIsTrue(value("insensitive")));
    rule.flag(attrIsTrue(value("minimal")));
    rule.flag(attrIsTrue(value("dynamic")));
  } else if (name == QLatin1String("IncludeRules")) {
    if (value("context").isEmpty()) return false;
    writeType(RuleType::IncludeRules, rule);
    rule.text(value("context"));
    rule.flag(attrIsTrue(value("includeAttrib")));
    // Returns before writeCommon: an include carries only its target and the includeAttrib flag.
    out.raw(rule.bytes());
    return true;
  } else if (name == QLatin1String("Detect2Chars") || name == QLatin1String("RangeDetect")) {
    if (!single("char") || !single("char1")) return false;
    // Both types take the same two characters, so only the type tells them apart.
    writeType(name == QLatin1String("RangeDetect") ? RuleType::RangeDetect : RuleType::Detect2Chars,
              rule);
    rule.number(value("char").at(0).unicode());
    rule.number(value("char1").at(0).unicode());
  } else if (name == QLatin1String("keyword")) {
    if (value("String").isEmpty()) return false;
    writeType(RuleType::Keyword, rule);
    rule.text(value("String"));
    writeDelimiterOverrides(attrs, rule);
    // Two flags keep "not given" apart from "given as false", which a single flag would merge.
    const bool overrides = attrs.hasAttribute(QLatin1String("insensitive"));
    rule.flag(overrides);
    rule.flag(overrides && attrIsTrue(value("insensitive")));
  } else if (name == QLatin1String("StringDetect")) {
    if (!writeStringDetect(attrs, rule)) return false;
  } else if (name == QLatin1String("WordDetect")) {
    if (value("String").isEmpty()) return false;
    writeType(RuleType::WordDetect, rule);
    rule.text(value("String"));
    writeDelimiterOverrides(attrs, rule);
    rule.flag(attrIsTrue(value("insensitive")));
  } else if (name == QLatin1String("AnyChar")) {
    if (!writeAnyChar(attrs, rule)) return false;
  } else if (name == QLatin1String("LineContinue")) {
    writeType(RuleType::LineContinue, rule);
    // The continuation character is a backslash unless the rule names another.
    rule.number(value("char").isEmpty() ? u'\\' : value("char").at(0).unicode());
  } else if (name == QLatin1String("Int") || name == QLatin1String("Float") ||
             name == QLatin1String("HlCOct") || name == QLatin1String("HlCHex")) {
    writeType(name == QLatin1String("Int")      ? RuleType::Int
              : name == QLatin1String("Float")  ? RuleType::Float
              : name == QLatin1String("HlCOct") ? RuleType::HlCOct
                                                : RuleType::HlCHex,
              rule);
    writeDelimiterOverrides(attrs, rule);
  } else if (name == QLatin1String("DetectSpaces")) {
    writeType(RuleType::DetectSpaces, rule);
  } else if (name == QLatin1String("DetectIdentifier")) {
    writeType(RuleType::DetectIdentifier, rule);
  } else if (name == QLatin1String("HlCStringChar")) {
    writeType(RuleType::HlCStringChar, rule);
  } else if (name == QLatin1String("HlCChar")) {
    writeType(RuleType::HlCChar, rule);
  } else {
    return false;
  }
  writeCommon(attrs, rule);
  out.raw(rule.bytes());
  return true;
}

void writeContext(QXmlStreamReader& reader, BlobWriter& out) {
  const auto attrs = reader.attributes();
  out.text(attrs.value(QLatin1String("name")));
  out.text(attrs.value(QLatin1String("attribute")));
  out.text(attrs.value(QLatin1String("lineEndContext")));
  out.text(attrs.value(QLatin1String("lineEmptyContext")));
  out.text(attrs.value(QLatin1String("fallthroughContext")));
  BlobWriter rules;
  std::uint64_t count = 0;
  while (reader.readNextStartElement()) {
    // Counts only the rules actually written, so dropped ones do not disturb the number that
    // precedes them.
    if (writeRule(reader, rules)) ++count;
    // Sub-elements of a rule are an old form the loader ignores.
    reader.skipCurrentElement();
  }
  out.number(count);
  out.raw(rules.bytes());
}

// What the highlighting element yields: lists as values, contexts already encoded, with their
// count kept beside them.
struct Highlighting {
  std::vector<KeywordList> lists;
  BlobWriter contexts;
  std::uint64_t contextCount = 0;
};

void readContexts(QXmlStreamReader& reader, Highlighting& highlighting) {
  while (reader.readNextStartElement()) {
    if (reader.name() == QLatin1String("context")) {
      writeContext(reader, highlighting.contexts);
      ++highlighting.contextCount;
    } else {
      reader.skipCurrentElement();
    }
  }
}

// Once contexts have been seen, a later list falls through to the last branch and is skipped.
void readHighlighting(QXmlStreamReader& reader, Highlighting& highlighting) {
  // Keyword lists after the contexts are never read by the loader.
  bool contextsSeen = false;
  while (reader.readNextStartElement()) {
    if (reader.name() == QLatin1String("list") && !contextsSeen) {
      highlighting.lists.push_back(readList(reader));
    } else if (reader.name() == QLatin1String("contexts")) {
      contextsSeen = true;
      readContexts(reader, highlighting);
    } else {
      reader.skipCurrentElement();
    }
  }
}

// Names are written next to the styles because contexts and rules refer to a format by its name,
// in their attribute text.
void writeFormats(const KSyntaxHighlighting::Definition& definition,
                  const KSyntaxHighlighting::Theme& theme, BlobWriter& out) {
  const auto formats = definition.formats();
  out.number(static_cast<std::uint64_t>(formats.size()));
  for (const KSyntaxHighlighting::Format& format : formats) {
    out.text(format.name());
    out.text(QString::fromStdString(quirel::highlight::module::formatStyle(format, theme)));
  }
}

}  // namespace

// Nothing goes to `out` until the XML has been read without error, so a failure leaves it
// untouched.
bool writeDefinitionBody(const KSyntaxHighlighting::Definition& definition,
                         const KSyntaxHighlighting::Theme& theme, BlobWriter& out, QString& error) {
  QFile file(definition.filePath());
  if (!file.open(QFile::ReadOnly)) {
    error = QStringLiteral("cannot open ") + definition.filePath();
    return false;
  }
  QXmlStreamReader reader(&file);
  General general;
  Highlighting highlighting;
  // The general and highlighting elements may come in either order, since both are only collected
  // here and written afterwards.
  while (!reader.atEnd()) {
    if (reader.readNext() != QXmlStreamReader::StartElement) continue;
    if (reader.name() == QLatin1String("highlighting")) {
      readHighlighting(reader, highlighting);
    } else if (reader.name() == QLatin1String("general")) {
      readGeneral(reader, general);
    }
  }
  // Also catches errors met inside the nested readers, which just stop early and leave the error
  // set on the reader.
  if (reader.hasError()) {
    error = definition.filePath() + QStringLiteral(": ") + reader.errorString();
    return false;
  }

  out.flag(general.caseSensitive);
  // Exactly 128 flags of one byte each, with no count in front; a reader must expect that number.
  for (std::size_t c = 0; c < 128; ++c) out.flag(general.delimiters.ascii.test(c));
  out.text(general.delimiters.other);
  writeFormats(definition, theme, out);
  out.number(highlighting.lists.size());
  for (const KeywordList& list : highlighting.lists) {
    out.text(list.name);
    out.number(static_cast<std::uint64_t>(list.items.size()));
    for (const QString& item : list.items) out.text(item);
    out.number(static_cast<std::uint64_t>(list.includes.size()));
    for (const QString& include : list.includes) out.text(include);
  }
  // The contexts follow in document order, each already holding its own rule count.
  out.number(highlighting.contextCount);
  out.raw(highlighting.contexts.bytes());
  return true;
}
