/*
 * Rewrites a chapter's rendered HTML as an XHTML document for an e-book. The chapter is parsed
 * first, its ids are added to a table shared by the whole book, and only when that table is
 * complete can it be written, as links are checked against it. While writing, one rules object is
 * asked about the elements: it adapts links and images, drops notes for the speaker and remembers
 * which footnotes were referenced. The footnotes are then written with the same object, so that
 * references and notes agree on their ids.
 */
#include "epub/chapter.h"

#include "epub/links.h"
#include "log/log.h"

namespace quirel::epub {

namespace {

// Compares whole names between spaces, so "footnotes" does not count as "notes".
bool hasClass(const GumboElement& element, std::string_view wanted) {
  const std::optional<std::string_view> classes = attributeOf(element, "class");
  if (!classes) return false;
  size_t start = 0;
  while (start < classes->size()) {
    size_t end = classes->find(' ', start);
    if (end == std::string_view::npos) end = classes->size();
    if (classes->substr(start, end - start) == wanted) return true;
    start = end + 1;
  }
  return false;
}

// Attributes come out in the order of `names`; those the element lacks are skipped, and those not
// named are lost.
std::vector<Attribute> keptAttributes(const GumboElement& element,
                                      std::initializer_list<const char*> names) {
  std::vector<Attribute> attributes;
  for (const char* name : names) {
    if (auto value = attributeOf(element, name)) attributes.push_back({name, std::string(*value)});
  }
  return attributes;
}

// The footnotes' ids, which the renderer gives as data attributes because
// its page shows each note twice: here each note is once in its chapter,
// under an id no heading took.
class NoteIds {
 public:
  // Keeps a pointer into `ids`, which must outlive this object. A file without an entry leaves it
  // null, and wanted ids are then used as they are.
  explicit NoteIds(const BookIds& ids, const std::string& file) {
    if (auto found = ids.find(file); found != ids.end()) taken_ = &found->second;
  }
  std::string noteOf(std::string_view number) { return idFor("note-" + std::string(number)); }
  std::string referenceOf(std::string_view number) {
    return idFor("note-" + std::string(number) + "-ref");
  }
  // The first reference to a note gets the id its back link leads to.
  bool firstReference(std::string_view number) { return referenced_.emplace(number).second; }
  bool referenced(std::string_view number) const {
    return referenced_.contains(std::string(number));
  }

 private:
  // Remembers its choice, so that a reference and its note, written at different times, get the
  // same id. If a heading already has "note-3", the note becomes "note-3-1", and later requests
  // return that again.
  std::string idFor(const std::string& wanted) {
    if (auto known = chosen_.find(wanted); known != chosen_.end()) return known->second;
    std::string id = wanted;
    for (int n = 1; taken_ != nullptr && taken_->contains(id); ++n) {
      id = wanted + "-" + std::to_string(n);
    }
    chosen_.emplace(wanted, id);
    return id;
  }
  const std::set<std::string>* taken_ = nullptr;
  std::map<std::string, std::string> chosen_;
  std::set<std::string, std::less<>> referenced_;
};

// Decides how an element changes on its way into the book; an empty result asks for no edit. It is
// handed on with std::ref, because a copy would have its own `notes` and the footnotes would not
// learn which references the body held.
struct ChapterRules {
  const ChapterSource& source;
  const BookIds& ids;
  MediaStore& media;
  NoteIds notes;
  ChapterXhtml& result;

  std::optional<ElementEdit> operator()(const GumboElement& element) {
    // Set in the result as a side effect; the manifest must declare chapters that hold SVG or
    // MathML.
    if (element.tag_namespace == GUMBO_NAMESPACE_SVG) result.hasSvg = true;
    if (element.tag_namespace == GUMBO_NAMESPACE_MATHML) result.hasMathml = true;
    // Elements inside SVG and MathML are left alone, even an SVG "a", as the rules below concern
    // HTML only.
    if (element.tag_namespace != GUMBO_NAMESPACE_HTML) return std::nullopt;
    // Speaker notes, and the description the page keeps with them, stay
    // out of the book.
    if (hasClass(element, "notes")) return ElementEdit{ElementEdit::Action::Drop, {}, {}, {}};
    switch (element.tag) {
      case GUMBO_TAG_A:
        return link(element);
      case GUMBO_TAG_IMG:
        return image(element);
      default:
        return std::nullopt;
    }
  }

  std::optional<ElementEdit> link(const GumboElement& element) {
    if (hasClass(element, "footnote-link")) {
      const std::string number(attributeOf(element, "data-id").value_or(""));
      ElementEdit edit;
      // Replaces the renderer's attributes. For data-id "3" the link leads to "#note-3", and the
      // first such reference gets the id "note-3-ref". Later ones get none, as an id may occur
      // only once in a document.
      edit.attributes = {{"class", "footnote-link"},
                         {"epub:type", "noteref"},
                         {"role", "doc-noteref"},
                         {"href", "#" + notes.noteOf(number)}};
      if (notes.firstReference(number))
        edit.attributes.push_back({"id", notes.referenceOf(number)});
      return edit;
    }
    const std::optional<std::string_view> href = attributeOf(element, "href");
    // An anchor without an href leads nowhere and needs no check.
    if (!href || linkResolves(*href, source.file, ids)) return std::nullopt;
    log::warn("link leads out of the e-book, kept as text",
              {{"file", source.sourcePath}, {"link", std::string(*href)}});
    return ElementEdit{ElementEdit::Action::Unwrap, {}, {}, {}};
  }

  std::optional<ElementEdit> image(const GumboElement& element) {
    const std::string_view src = attributeOf(element, "src").value_or("");
    // The store decides whether the image can be kept and returns its path; without one the
    // alternative text takes its place.
    if (std::optional<std::string> stored = media.add(src)) {
      ElementEdit edit;
      // Chapters lie one folder below the book's root, from which the stored path is counted.
      edit.attributes = {{"src", "../" + *stored}};
      for (Attribute& kept : keptAttributes(element, {"alt", "title", "width", "height"})) {
        edit.attributes.push_back(std::move(kept));
      }
      // An image without alternative text gets an empty one, so that those kept all have the
      // attribute.
      if (!attributeOf(element, "alt")) edit.attributes.push_back({"alt", ""});
      return edit;
    }
    // The renderer has reported an image it could not read; one it read in
    // a format e-readers need not show is reported here.
    if (src.starts_with("data:")) {
      log::warn("image not put in the e-book: not PNG, JPEG, GIF or SVG",
                {{"file", source.sourcePath}});
    }
    const std::string alt(attributeOf(element, "alt").value_or(""));
    // Escaped here because the replacement is XHTML, not plain text; without an alt nothing is
    // left of the image.
    return ElementEdit{ElementEdit::Action::Replace, {}, {}, escapeXml(alt)};
  }
};

// Looks at direct children only, which is enough to tell whether the content can go inside a
// single paragraph.
bool holdsBlocks(const GumboNode& item) {
  const GumboVector& children = item.v.element.children;
  for (unsigned i = 0; i < children.length; ++i) {
    const auto* child = static_cast<const GumboNode*>(children.data[i]);
    // The node's data is a union, so its type must be checked before the element is read.
    if (child->type != GUMBO_NODE_ELEMENT) continue;
    switch (child->v.element.tag) {
      case GUMBO_TAG_P:
      case GUMBO_TAG_DIV:
      case GUMBO_TAG_UL:
      case GUMBO_TAG_OL:
      case GUMBO_TAG_PRE:
      case GUMBO_TAG_BLOCKQUOTE:
      case GUMBO_TAG_TABLE:
      case GUMBO_TAG_FIGURE:
      case GUMBO_TAG_DL:
        return true;
      default:
        break;
    }
  }
  return false;
}

// Each footnote as an aside that readers show where its reference is
// followed, numbered with a link back to the first reference.
std::string writeFootnotes(const GumboNode& list, ChapterRules& rules) {
  std::string out;
  // An explicit stack takes the place of recursion. Children are pushed last to first, so that
  // they are popped, and the notes written, in document order.
  std::vector<const GumboNode*> stack{&list};
  while (!stack.empty()) {
    const GumboNode* node = stack.back();
    stack.pop_back();
    if (node->type != GUMBO_NODE_ELEMENT) continue;
    const GumboElement& element = node->v.element;
    const std::optional<std::string_view> note = attributeOf(element, "data-note");
    // Anything but a footnote's list item is searched for notes further down. A matching item is
    // written whole instead, and its children are not pushed.
    if (element.tag != GUMBO_TAG_LI || !note || !note->starts_with("footnote-")) {
      for (unsigned i = element.children.length; i > 0; --i) {
        stack.push_back(static_cast<const GumboNode*>(element.children.data[i - 1]));
      }
      continue;
    }
    // Drops the nine characters of "footnote-". From "footnote-2-5" the number is "2-5" and the
    // label "5"; without a hyphen, rfind gives npos, which plus 1 is 0, and the label is the whole
    // number.
    const std::string_view number = note->substr(9);
    const std::string label(number.substr(number.rfind('-') + 1));
    std::string mark = escapeXml(label) + ".";
    // A note that nothing has referenced so far gets a plain mark, as the id its back link needs
    // would not exist.
    if (rules.notes.referenced(number)) {
      mark = "<a class=\"footnote-back\" href=\"#" + rules.notes.referenceOf(number) + "\">" +
             mark + "</a>";
    }
    // The same rules apply inside a note, so its images are stored and its links checked too, and
    // a reference found here counts for the notes after it.
    std::string content = writeChildren(*node, std::ref(rules));
    // Removes the leading blanks so that the text follows the mark directly; content of blanks
    // alone is erased entirely.
    content.erase(0, content.find_first_not_of(" \n"));
    out += "<aside epub:type=\"footnote\" role=\"doc-footnote\" class=\"footnote\" id=\"" +
           rules.notes.noteOf(number) + "\">";
    // A paragraph cannot hold block elements, so the mark gets a paragraph of its own when the
    // note has them.
    out += holdsBlocks(*node) ? "<p>" + mark + "</p>" + content
                              : "<p>" + mark + " " + content + "</p>";
    out += "</aside>\n";
  }
  return out;
}

}  // namespace

// Keeps a pointer to `source`, which must outlive the parsed chapter.
ParsedChapter parseChapter(const ChapterSource& source) {
  return ParsedChapter{&source, ParsedHtml(source.body), ParsedHtml(source.footnotes)};
}

// Takes ids from the body only, as the footnotes get theirs while being written. The file gets an
// entry even when no id is found.
void addIds(const ParsedChapter& chapter, BookIds& ids) {
  std::vector<std::string> found;
  collectIds(chapter.body.body(), found);
  ids[chapter.source->file].insert(found.begin(), found.end());
}

ChapterXhtml writeChapter(const ParsedChapter& chapter, const BookIds& ids,
                          const std::string& language, MediaStore& media) {
  const ChapterSource& source = *chapter.source;
  ChapterXhtml result;
  // One object serves both body and footnotes. It refers to `result`, so the SVG and MathML flags
  // it sets end up in the value returned.
  ChapterRules rules{source, ids, media, NoteIds(ids, source.file), result};
  // The body first: the footnotes link back to the references found there.
  const std::string body = writeChildren(chapter.body.body(), std::ref(rules));
  const std::string notes = writeFootnotes(chapter.footnotes.body(), rules);
  // The chapter's own language wins over the book's.
  result.text = documentStart(source.title, source.language.empty() ? language : source.language,
                              "../styles/reader.css");
  result.text += source.titlePage
                     ? "<body>\n<section epub:type=\"titlepage\">\n"
                     : "<body>\n<section epub:type=\"chapter\" role=\"doc-chapter\">\n";
  result.text += body;
  result.text += "\n</section>\n";
  // Without footnotes the section is left out rather than written empty.
  if (!notes.empty()) {
    result.text +=
        "<section class=\"footnotes\" epub:type=\"footnotes\">\n" + notes + "</section>\n";
  }
  result.text += "</body>\n</html>\n";
  return result;
}

}  // namespace quirel::epub
