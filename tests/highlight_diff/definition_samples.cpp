/*
 * Produces code samples for each syntax definition, so that two highlighters can be run over the
 * same text. One walk over the machine's code folders builds an index of file names; each
 * definition's patterns then select real files from it, and a seeded generator strings together
 * words taken from the definition's own rules. The real samples depend on what is installed, while
 * the generated ones follow from the definition and its position alone. A definition can therefore
 * contribute two samples, one or none.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <unordered_map>

#include "code_sources.h"
#include "highlight/definition_lookup.h"
#include "highlight/syntax_data.h"
#include "highlight/syntax_model.h"
#include "highlight/utf16_text.h"

namespace quirel::highlight {
namespace {

namespace fs = std::filesystem;

// One file may fill at most half of this, so a full 200 lines need at least two matching files.
constexpr std::size_t realLinesPerDefinition = 200;
constexpr std::size_t madeLinesPerDefinition = 150;
// Counts files that passed the filters in indexFiles, not directory entries visited.
constexpr std::size_t filesIndexed = 200000;

// Where a machine keeps code in many languages.
const char* const codeFolders[] = {QUIREL_SOURCE_DIR "/src",
                                   QUIREL_SOURCE_DIR "/tests",
                                   QUIREL_SOURCE_DIR "/tools",
                                   QUIREL_SOURCE_DIR "/bench",
                                   "/usr/share",
                                   "/usr/include",
                                   "/usr/lib/python3",
                                   "/etc",
                                   "/usr/lib/x86_64-linux-gnu/perl-base",
                                   "/usr/local"};

// The files found, in path order, and the positions of those whose names
// end in each extension (".py", ".tar.gz") or are each whole name.
struct FileIndex {
  // Sorted before `names` and `byEnding` are filled. Positions refer to this order, so sorting or
  // erasing later would make them point at other files.
  std::vector<fs::path> paths;
  std::vector<std::u16string> names;
  std::unordered_map<std::u16string, std::vector<std::size_t>> byEnding;
};

FileIndex indexFiles() {
  FileIndex index;
  for (const char* folder : codeFolders) {
    std::error_code error;
    // With the error_code overloads a folder that does not exist gives the end iterator instead of
    // an exception, so it is simply passed over.
    for (fs::recursive_directory_iterator
             it(folder, fs::directory_options::skip_permission_denied, error),
         end;
         it != end && index.paths.size() < filesIndexed; it.increment(error)) {
      if (error) break;
      // is_regular_file follows links and would accept a link to a file, so links are dropped
      // first. This keeps a file from entering the index again through a link.
      if (it->is_symlink(error) || !it->is_regular_file(error)) continue;
      const auto size = it->file_size(error);
      if (!error && size >= 64 && size <= 256 * 1024) index.paths.push_back(it->path());
    }
  }
  // Directory iteration has no specified order. Sorting makes realCode choose the same files on
  // each run over the same tree.
  std::sort(index.paths.begin(), index.paths.end());
  for (std::size_t i = 0; i < index.paths.size(); ++i) {
    std::u16string name = decodeUtf8(index.paths[i].filename().string()).units;
    index.byEnding[name].push_back(i);
    // Each dot starts another ending: "a.tar.gz" is filed under its whole name, ".tar.gz" and
    // ".gz". A name that begins with a dot, such as ".bashrc", is filed twice under the same key;
    // realCode removes such repeats.
    for (std::size_t dot = name.find(u'.'); dot != std::u16string::npos;
         dot = name.find(u'.', dot + 1)) {
      index.byEnding[name.substr(dot)].push_back(i);
    }
    // Moved only now, because the loop above still cuts endings from the name.
    index.names.push_back(std::move(name));
  }
  return index;
}

// The positions of the files whose names match the pattern, in path order.
std::vector<std::size_t> filesMatching(const FileIndex& index, const std::u16string& pattern) {
  // "*.py" and "*.tar.gz" are answered by one lookup, as is a plain name such as "Makefile". A
  // second wildcard, as in "*.py?", forces the scan over all names below.
  const bool simpleEnding =
      pattern.starts_with(u"*.") && pattern.find_first_of(u"*?", 1) == std::u16string::npos;
  const bool wholeName = pattern.find_first_of(u"*?") == std::u16string::npos;
  if (simpleEnding || wholeName) {
    // Dropping the star but keeping the dot gives the form in which indexFiles stores endings.
    auto found = index.byEnding.find(simpleEnding ? pattern.substr(1) : pattern);
    return found == index.byEnding.end() ? std::vector<std::size_t>() : found->second;
  }
  std::vector<std::size_t> matching;
  for (std::size_t i = 0; i < index.names.size(); ++i) {
    if (matchesFilePattern(index.names[i], pattern)) matching.push_back(i);
  }
  return matching;
}

// Up to `limit` lines of text files whose names match one of the patterns.
std::string realCode(const FileIndex& index, const DefinitionEntry& entry, std::size_t limit) {
  std::vector<std::size_t> candidates;
  for (const std::u16string& pattern : entry.patterns) {
    const std::vector<std::size_t> matching = filesMatching(index, pattern);
    candidates.insert(candidates.end(), matching.begin(), matching.end());
  }
  // One file can match several patterns of an entry. Sorting brings equal positions together for
  // std::unique and restores path order across the patterns.
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  std::string code;
  std::size_t lines = 0;
  int filesTaken = 0;
  for (std::size_t candidate : candidates) {
    if (lines >= limit || filesTaken >= 3) break;
    std::ifstream in(index.paths[candidate], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string content = text.str();
    // A NUL byte is taken as the mark of a binary file. Such a file is skipped before it counts
    // towards the three.
    if (content.find('\0') != std::string::npos) continue;
    ++filesTaken;
    std::istringstream stream(content);
    std::string line;
    // With a limit of 200, files of 30, 500 and 500 lines give 30, 100 and 70. Both counts are
    // tested before getline, so no line is read and then dropped. A last line without a newline
    // gains one.
    for (std::size_t taken = 0; taken < limit / 2 && lines < limit && std::getline(stream, line);
         ++taken, ++lines) {
      code += line;
      code += '\n';
    }
  }
  return code;
}

// Encodes UTF-16 as UTF-8, joining surrogate pairs first. D83D DE00 becomes 0x10000 + (0x3D << 10)
// + 0x200 = 0x1F600, written as F0 9F 98 80; a single unit such as 00E9 becomes C3 A9.
std::string toUtf8(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // The length test keeps a high surrogate at the very end from reading past the text.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The words and characters the definition's rules look for.
std::vector<std::string> definitionWords(const Definition& definition) {
  std::vector<std::string> words;
  for (const auto& [name, list] : definition.keywordLists) {
    for (const auto& keyword : list.keywords) words.push_back(toUtf8(keyword));
  }
  for (const Context& context : definition.contexts) {
    for (const Rule* rule : context.rules) {
      using syntax::RuleType;
      // Rules differ in where they keep their literal: some in `text`, some in one or two
      // characters. Types not named here add no words.
      switch (rule->type) {
        case RuleType::StringDetect:
        case RuleType::WordDetect:
        case RuleType::AnyChar:
          words.push_back(toUtf8(rule->text));
          break;
        case RuleType::DetectChar:
        case RuleType::LineContinue:
          words.push_back(toUtf8(std::u16string(1, rule->char1)));
          break;
        case RuleType::Detect2Chars:
        case RuleType::RangeDetect:
          words.push_back(toUtf8(std::u16string{rule->char1, rule->char2}));
          break;
        default:
          break;
      }
    }
  }
  // madeCode picks words by index, so a fixed order is needed for a seed to give the same code
  // again, and removing repeats gives each word the same chance.
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  return words;
}

// The same definition, line count and seed give the same code with one standard library. The
// output of std::mt19937 is fixed by the standard, but that of the distributions is not, so
// another library may produce other lines.
std::string madeCode(const Definition& definition, std::size_t lines, unsigned seed) {
  // Openers and closers of comments, strings and brackets stand here singly, so they often end up
  // unbalanced. The last two entries bring in characters of more than one byte.
  static const std::vector<std::string> common = {
      "42",   "0x1F", "3.14e-2", "017", "'a'", "\"text\"", "\\n",  "//",     "/*",  "*/", "#",
      "<!--", "-->",  "(",       ")",   "{",   "}",        "[",    "]",      ";",   ",",  ".",
      "=",    "<",    ">",       "$",   "@",   "%",        "name", "Name_2", "\t",  "\\", "'",
      "\"",   "`",    ":",       "-",   "+",   "*",        "/",    "é",      "日本"};
  const std::vector<std::string> own = definitionWords(definition);
  std::mt19937 random(seed);
  const auto pick = [&](const std::vector<std::string>& from) {
    // Needs a list with at least one entry, since size() - 1 would wrap round for an empty one.
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  };
  const std::string separators[] = {"", " ", " ", "  "};
  std::string code;
  for (std::size_t line = 0; line < lines; ++line) {
    // Zero is possible, which gives empty lines too.
    const int tokens = std::uniform_int_distribution<int>(0, 12)(random);
    for (int t = 0; t < tokens; ++t) {
      // About two tokens in three come from the definition. One without words uses the common list
      // alone.
      const bool fromOwn = !own.empty() && std::uniform_int_distribution<int>(0, 2)(random) != 0;
      code += fromOwn ? pick(own) : pick(common);
      code += separators[std::uniform_int_distribution<int>(0, 3)(random)];
    }
    code += '\n';
  }
  return code;
}

}  // namespace

std::vector<CodeSample> definitionSamples() {
  // Walked once and shared by all definitions, because the walk is the costly part.
  const FileIndex files = indexFiles();
  const SyntaxData& data = syntaxData();
  std::vector<CodeSample> samples;
  for (std::size_t i = 0; i < data.definitions.size(); ++i) {
    const DefinitionEntry& entry = data.definitions[i];
    const std::string name(entry.name);
    // Without a matching text file there is no real sample, and the generated one has to serve
    // alone.
    if (const std::string real = realCode(files, entry, realLinesPerDefinition); !real.empty()) {
      samples.push_back({"code found on this machine for " + name, name, real});
    }
    // A definition that does not load gets no generated sample; its real one, if found, stays.
    if (const Definition* definition = loadDefinition(i)) {
      samples.push_back({"lines made from the definition " + name, name,
                         madeCode(*definition, madeLinesPerDefinition, static_cast<unsigned>(i))});
    }
  }
  return samples;
}

}  // namespace quirel::highlight
