// Decodes a definition from the syntax data and links it up the way the
// definitions' own library does: keyword lists with their includes, contexts
// with their switches, rules, and the rules that IncludeRules copies in.
#include <memory>
#include <unordered_map>

#include "highlight/compact_style.h"
#include "highlight/regex.h"
#include "highlight/syntax_data.h"
#include "highlight/syntax_model.h"
#include "highlight/syntax_reader.h"

namespace quirel::highlight {
namespace {

using syntax::RuleType;

// A rule as the data gives it, before names are resolved.
struct RuleData {
  // createRule moves this into the definition, so it is spent after that call.
  Rule rule;
  std::u16string contextName;
  std::u16string attributeName;
  std::u16string listName;
  // These units are added to the definition's word delimiters for this rule alone, and the weak
  // ones are then taken away.
  std::u16string additionalDelimiters;
  std::u16string weakDelimiters;
  // When set, a keyword rule's own `insensitive` wins over the case sensitivity of its list.
  bool hasCaseOverride = false;
};

// The switches of a context stay text until every context of the definition exists, since a switch
// may name one that comes later.
struct ContextData {
  std::u16string attribute;
  std::u16string lineEnd;
  std::u16string lineEmpty;
  std::u16string fallthrough;
  std::vector<std::unique_ptr<RuleData>> rules;
};

// The slots run parallel to the entries of syntaxData and are filled on demand. The format counter
// runs across all definitions, so ids are unique within a thread but not between threads.
struct Store {
  std::vector<std::unique_ptr<Definition>> definitions;
  std::uint32_t nextFormatId = 1;
};

// Each thread loads the definitions it uses for itself: a definition's
// rules compile their patterns on first use and keep match state, so two
// threads must never share one.
Store& store() {
  thread_local Store instance;
  return instance;
}

// Declared early because resolving a switch or an include can load another definition, which
// resolves its own in turn.
bool load(Definition& definition);

// Creates the slot with its index and name but decodes nothing; load does that. The slots are
// sized once and hold pointers, so a returned definition keeps its address.
Definition* definitionAt(std::size_t index) {
  const SyntaxData& data = syntaxData();
  if (index >= data.definitions.size()) return nullptr;
  auto& slots = store().definitions;
  if (slots.empty()) slots.resize(data.definitions.size());
  if (!slots[index]) {
    slots[index] = std::make_unique<Definition>();
    slots[index]->index = index;
    slots[index]->name = toUtf16(data.definitions[index].name);
  }
  return slots[index].get();
}

Definition* definitionNamed(std::u16string_view name) {
  // This map is shared by all threads, which is possible because it holds only indexes; the
  // definition itself still comes from the calling thread's store.
  static const std::unordered_map<std::u16string, std::size_t> indexByName = [] {
    std::unordered_map<std::u16string, std::size_t> map;
    const SyntaxData& data = syntaxData();
    // The first of two definitions with one name wins, as in a lookup by name.
    for (std::size_t i = 0; i < data.definitions.size(); ++i) {
      map.emplace(toUtf16(data.definitions[i].name), i);
    }
    return map;
  }();
  auto found = indexByName.find(std::u16string(name));
  return found == indexByName.end() ? nullptr : definitionAt(found->second);
}

void readDelimiters(SyntaxReader& reader, WordDelimiters& delimiters) {
  // The 128 ASCII flags come first, one per character, followed by all other delimiters as text.
  for (std::size_t c = 0; c < 128; ++c) delimiters.ascii.set(c, reader.flag());
  delimiters.other = toUtf16(reader.text());
}

// With a null `keepIn` the formats are read and dropped, just to move the reader past them; no ids
// are used up then.
void readFormats(SyntaxReader& reader, Definition* keepIn) {
  const std::uint64_t count = reader.number();
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::u16string name = toUtf16(reader.text());
    const std::string_view style = reader.text();
    if (keepIn == nullptr) continue;
    auto format = std::make_unique<Format>();
    format->id = store().nextFormatId++;
    format->style = compactStyle(style);
    // The map holds a plain pointer into the object that `formats` owns. When a name occurs twice,
    // the later format is found by name, but both stay alive.
    keepIn->formatsByName[name] = format.get();
    keepIn->formats.push_back(std::move(format));
  }
}

// As with the formats, null means read past. Of two lists with one name the later replaces the
// earlier.
void readLists(SyntaxReader& reader, Definition* keepIn) {
  const std::uint64_t count = reader.number();
  for (std::uint64_t i = 0; i < count; ++i) {
    KeywordList list;
    const std::u16string name = toUtf16(reader.text());
    const std::uint64_t items = reader.number();
    for (std::uint64_t k = 0; k < items; ++k) list.keywords.push_back(toUtf16(reader.text()));
    const std::uint64_t includes = reader.number();
    for (std::uint64_t k = 0; k < includes; ++k) list.includes.push_back(toUtf16(reader.text()));
    if (keepIn != nullptr) keepIn->keywordLists.insert_or_assign(name, std::move(list));
  }
}

// Positions the reader at the keyword lists.
SyntaxReader readerAtLists(const Definition& definition) {
  // The lists follow the case flag, the delimiters and the formats, so those are decoded and
  // thrown away to reach them.
  SyntaxReader reader(syntaxData().definitions[definition.index].body);
  reader.flag();
  WordDelimiters skipped;
  readDelimiters(reader, skipped);
  readFormats(reader, nullptr);
  return reader;
}

bool loadKeywordsOnly(Definition& definition);

// Appends the keywords of each included list, which is named either `list` or `list##definition`.
// Every include is removed before it is followed, so lists that include each other come to an end:
// on the way back the first one has nothing left to resolve. An include that cannot be found is
// ignored.
void resolveListIncludes(KeywordList& list, Definition& definition) {
  while (!list.includes.empty()) {
    const std::u16string include = std::move(list.includes.back());
    list.includes.pop_back();
    KeywordList* included = nullptr;
    const std::size_t split = include.find(u"##");
    if (split != std::u16string::npos) {
      Definition* other = definitionNamed(std::u16string_view(include).substr(split + 2));
      if (other != nullptr && loadKeywordsOnly(*other)) {
        auto found = other->keywordLists.find(include.substr(0, split));
        if (found != other->keywordLists.end()) included = &found->second;
      }
    } else if (auto found = definition.keywordLists.find(include);
               found != definition.keywordLists.end()) {
      included = &found->second;
    }
    if (included == nullptr) continue;
    if (included != &list) resolveListIncludes(*included, definition);
    // The copy matters when a list includes itself, because inserting a vector's own elements by
    // iterator is not allowed.
    const std::vector<std::u16string> copy = included->keywords;
    list.keywords.insert(list.keywords.end(), copy.begin(), copy.end());
  }
}

void loadKeywords(Definition& definition, SyntaxReader& reader) {
  // The lists may already be here because another definition borrowed one. They are then only read
  // past, so that the reader arrives at the contexts and the resolved lists are kept.
  if (definition.keywordsLoaded) {
    readLists(reader, nullptr);
    return;
  }
  readLists(reader, &definition);
  // Set before the includes are resolved: if another definition includes a list from this one,
  // loadKeywordsOnly returns at once instead of starting over.
  definition.keywordsLoaded = true;
  for (auto& [name, list] : definition.keywordLists) resolveListIncludes(list, definition);
}

// Decodes just enough to lend out a list, leaving contexts and rules alone.
bool loadKeywordsOnly(Definition& definition) {
  if (definition.isLoaded() || definition.keywordsLoaded) return true;
  SyntaxReader reader = readerAtLists(definition);
  loadKeywords(definition, reader);
  return !reader.broken;
}

// Reads the fields in their stored order: the type, the fields that belong to that type, then
// those common to all rules but IncludeRules. Each case must consume exactly what was written for
// it, or everything after it is misread.
std::unique_ptr<RuleData> readRule(SyntaxReader& reader) {
  auto data = std::make_unique<RuleData>();
  Rule& rule = data->rule;
  rule.type = static_cast<RuleType>(reader.number());
  const auto unit = [&] { return static_cast<char16_t>(reader.number()); };
  const auto delimiters = [&] {
    data->additionalDelimiters = toUtf16(reader.text());
    data->weakDelimiters = toUtf16(reader.text());
  };
  switch (rule.type) {
    case RuleType::DetectChar:
      rule.char1 = unit();
      rule.dynamic = reader.flag();
      // Stored one higher so that -1 fits an unsigned number: 0 becomes -1 and 2 becomes 1.
      rule.captureIndex = static_cast<int>(reader.number()) - 1;
      break;
    case RuleType::RegExpr:
      rule.text = toUtf16(reader.text());
      rule.insensitive = reader.flag();
      rule.minimal = reader.flag();
      rule.dynamic = reader.flag();
      break;
    case RuleType::IncludeRules:
      rule.text = toUtf16(reader.text());
      rule.includeAttribute = reader.flag();
      // An include has no context, attribute or position fields, so it must return before the
      // common part is read.
      return data;
    case RuleType::Detect2Chars:
    case RuleType::RangeDetect:
      rule.char1 = unit();
      rule.char2 = unit();
      break;
    case RuleType::Keyword:
      data->listName = toUtf16(reader.text());
      delimiters();
      data->hasCaseOverride = reader.flag();
      rule.insensitive = reader.flag();
      break;
    case RuleType::StringDetect:
      rule.text = toUtf16(reader.text());
      rule.insensitive = reader.flag();
      rule.dynamic = reader.flag();
      break;
    case RuleType::WordDetect:
      rule.text = toUtf16(reader.text());
      delimiters();
      rule.insensitive = reader.flag();
      break;
    case RuleType::AnyChar:
      rule.text = toUtf16(reader.text());
      break;
    case RuleType::LineContinue:
      rule.char1 = unit();
      break;
    case RuleType::Int:
    case RuleType::Float:
    case RuleType::HlCOct:
    case RuleType::HlCHex:
      delimiters();
      break;
    case RuleType::DetectSpaces:
    case RuleType::DetectIdentifier:
    case RuleType::HlCStringChar:
    case RuleType::HlCChar:
      break;
  }
  data->contextName = toUtf16(reader.text());
  data->attributeName = toUtf16(reader.text());
  rule.firstNonSpace = reader.flag();
  rule.lookAhead = reader.flag();
  // Shifted by one like the capture index, so a stored 0 becomes -1.
  rule.column = static_cast<int>(reader.number()) - 1;
  return data;
}

std::vector<ContextData> readContexts(SyntaxReader& reader, Definition& definition) {
  const std::uint64_t count = reader.number();
  // A broken reader's count is not used as a size.
  std::vector<ContextData> contexts(reader.broken ? 0 : count);
  // Created at full size in one go. Switches keep pointers to these elements, so the vector must
  // not grow or shrink once they are resolved.
  definition.contexts = std::vector<Context>(contexts.size());
  for (std::size_t i = 0; i < contexts.size() && !reader.broken; ++i) {
    definition.contexts[i].definition = &definition;
    definition.contexts[i].name = toUtf16(reader.text());
    ContextData& data = contexts[i];
    data.attribute = toUtf16(reader.text());
    data.lineEnd = toUtf16(reader.text());
    data.lineEmpty = toUtf16(reader.text());
    data.fallthrough = toUtf16(reader.text());
    const std::uint64_t rules = reader.number();
    for (std::uint64_t r = 0; r < rules && !reader.broken; ++r)
      data.rules.push_back(readRule(reader));
  }
  return contexts;
}

// An unknown name gives the shared `noFormat`, so the result is never null.
const Format* formatNamed(const Definition& definition, const std::u16string& name) {
  auto found = definition.formatsByName.find(name);
  return found == definition.formatsByName.end() ? &noFormat : found->second;
}

// Turns a switch's text into a number of pops and a target. `#pop#pop!Name` pops two contexts and
// then enters Name; `Name##Other` enters a context of another definition, and `##Other` that
// definition's initial one. A name that is not found leaves the target null, while the pops still
// count.
ContextSwitch resolveSwitch(Definition& definition, std::u16string_view text) {
  ContextSwitch result;
  if (text.empty() || text == u"#stay") return result;
  while (text.starts_with(u"#pop")) {
    ++result.popCount;
    if (text.size() > 4 && text[4] == u'!') {
      text.remove_prefix(5);
      break;
    }
    text.remove_prefix(4);
  }
  result.isStay = result.popCount == 0;
  if (text.empty()) return result;
  const std::size_t split = text.find(u"##");
  const std::u16string_view contextName = text.substr(0, split);
  if (split == std::u16string_view::npos) {
    result.context = definition.contextByName(contextName);
  } else if (Definition* other = definitionNamed(text.substr(split + 2));
             other != nullptr && load(*other)) {
    result.context =
        contextName.empty() ? other->initialContext() : other->contextByName(contextName);
  }
  // Finding a target makes this a real switch even without a pop.
  if (result.context != nullptr) result.isStay = false;
  return result;
}

WordDelimiters ruleDelimiters(const Definition& definition, const RuleData& data) {
  WordDelimiters delimiters = definition.delimiters;
  for (char16_t c : data.additionalDelimiters) {
    if (c < 128) {
      delimiters.ascii.set(c);
    } else {
      delimiters.other += c;
    }
  }
  // Removed after the additions, so a character in both lists ends up not being a delimiter.
  for (char16_t c : data.weakDelimiters) {
    if (c < 128) {
      delimiters.ascii.reset(c);
    } else {
      std::erase(delimiters.other, c);
    }
  }
  return delimiters;
}

// The rule ready to match, or null where the library drops it.
Rule* createRule(Definition& definition, RuleData& data) {
  Rule& rule = data.rule;
  // Includes are passed on as they are. resolveIncludes replaces them later, once the contexts
  // have their rules.
  if (rule.type == RuleType::IncludeRules) {
    definition.ownedRules.push_back(std::make_unique<Rule>(std::move(rule)));
    return definition.ownedRules.back().get();
  }
  if (rule.type == RuleType::Keyword) {
    auto found = definition.keywordLists.find(data.listName);
    // A keyword rule whose list is missing or has no words is dropped.
    if (found == definition.keywordLists.end() || found->second.keywords.empty()) return nullptr;
    rule.keywords = &found->second;
    // The list's case sensitivity must be set by now, which load does before it creates any rule.
    rule.insensitive = data.hasCaseOverride ? rule.insensitive : !found->second.caseSensitive;
  }
  rule.delimiters = ruleDelimiters(definition, data);
  if (!data.attributeName.empty()) rule.format = formatNamed(definition, data.attributeName);
  rule.context = resolveSwitch(definition, data.contextName);
  // A look-ahead rule is kept only when its switch pops or enters something.
  if (rule.lookAhead && rule.context.isStay) return nullptr;
  // Each rule gets an allocation of its own, so pointers to it in the contexts stay valid while
  // `ownedRules` grows.
  definition.ownedRules.push_back(std::make_unique<Rule>(std::move(rule)));
  return definition.ownedRules.back().get();
}

// Replaces each include by the rules of the context it names, depth first. The state is set to
// Resolving before descending, so contexts that include each other do not recurse forever: the
// inner call returns at once and the rules present at that moment are copied.
void resolveIncludes(Context& context, Definition& definition) {
  if (context.resolve != Context::Resolve::Unresolved) return;
  context.resolve = Context::Resolve::Resolving;
  for (std::size_t i = 0; i < context.rules.size();) {
    const Rule& rule = *context.rules[i];
    if (rule.type != RuleType::IncludeRules) {
      ++i;
      continue;
    }
    Context* included = nullptr;
    Definition* owner = &definition;
    const std::size_t split = rule.text.find(u"##");
    if (split == std::u16string::npos) {
      included = definition.contextByName(rule.text);
    } else {
      owner = definitionNamed(std::u16string_view(rule.text).substr(split + 2));
      if (owner != nullptr && load(*owner)) {
        included = split == 0
                       ? owner->initialContext()
                       : owner->contextByName(std::u16string_view(rule.text).substr(0, split));
      }
    }
    // An include that names nothing, or the context itself, stays in the list, where matchRule
    // never matches it.
    if (included == nullptr || included == &context) {
      ++i;
      continue;
    }
    // The included context comes first, so that the rules copied from it are already expanded.
    resolveIncludes(*included, *owner);
    if (rule.includeAttribute) context.attribute = included->attribute;
    // Only pointers are copied. Every context that includes a rule shares the one object, along
    // with its compiled patterns.
    const std::vector<Rule*> copied = included->rules;
    context.rules.erase(context.rules.begin() + static_cast<std::ptrdiff_t>(i));
    context.rules.insert(context.rules.begin() + static_cast<std::ptrdiff_t>(i), copied.begin(),
                         copied.end());
    // The copied rules need no second look. With a, include, b and an included x, y the list
    // becomes a, x, y, b, and the index goes from 1 to 3, which is b.
    i += copied.size();
  }
  context.resolve = Context::Resolve::Resolved;
}

bool load(Definition& definition) {
  if (definition.isLoaded()) return true;
  // A failure is remembered, so damaged data is not decoded again on each request.
  if (definition.failed) return false;
  SyntaxReader reader(syntaxData().definitions[definition.index].body);
  definition.caseSensitive = reader.flag();
  readDelimiters(reader, definition.delimiters);
  readFormats(reader, &definition);
  loadKeywords(definition, reader);
  std::vector<ContextData> contexts = readContexts(reader, definition);
  if (reader.broken || contexts.empty()) {
    // Contexts read before the failure are discarded, so no half-built definition is left behind.
    definition.contexts.clear();
    definition.failed = true;
    return false;
  }
  // Must come before the rules are created, as keyword rules take their case handling from the
  // list.
  for (auto& [name, list] : definition.keywordLists) list.caseSensitive = definition.caseSensitive;
  for (std::size_t i = 0; i < contexts.size(); ++i) {
    Context& context = definition.contexts[i];
    const ContextData& data = contexts[i];
    if (!data.attribute.empty()) context.attribute = formatNamed(definition, data.attribute);
  }
  for (std::size_t i = 0; i < contexts.size(); ++i) {
    Context& context = definition.contexts[i];
    ContextData& data = contexts[i];
    // Switches find contexts by name, so this can start only after readContexts has named them
    // all.
    context.lineEnd = resolveSwitch(definition, data.lineEnd);
    context.lineEmpty = resolveSwitch(definition, data.lineEmpty);
    context.fallthroughContext = resolveSwitch(definition, data.fallthrough);
    // A fallthrough that neither pops nor enters a context counts as none.
    context.fallthrough = !context.fallthroughContext.isStay;
    for (auto& rule : data.rules) {
      if (Rule* created = createRule(definition, *rule)) context.rules.push_back(created);
    }
  }
  // Runs last, when all contexts here hold their own rules; otherwise an include could copy a list
  // that is still being filled.
  for (Context& context : definition.contexts) resolveIncludes(context, definition);
  return true;
}

}  // namespace

// Defined here, where regex.h makes Regex a complete type, as destroying a rule's compiled
// patterns requires.
Rule::Rule() = default;
Rule::Rule(Rule&&) noexcept = default;
Rule::~Rule() = default;

// Searches in stored order, so the first context with the name wins; null when there is none.
Context* Definition::contextByName(std::u16string_view wanted) {
  for (Context& context : contexts) {
    if (context.name == wanted) return &context;
  }
  return nullptr;
}

// Null for an index out of range or data that cannot be decoded. The result belongs to the calling
// thread's store and lives no longer than that thread.
Definition* loadDefinition(std::size_t index) {
  Definition* definition = definitionAt(index);
  if (definition == nullptr || !load(*definition)) return nullptr;
  return definition;
}

}  // namespace quirel::highlight
