#include "markdown/parse.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>
#include <cmark-gfm/node.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "common/utf8.h"
#include "markdown/callout.h"
#include "markdown/code_info.h"
#include "markdown/definition_list.h"
#include "markdown/footnote_numbering.h"
#include "markdown/inline_comments.h"
#include "markdown/long_references.h"
#include "markdown/math.h"
#include "markdown/unanswered_references.h"
#include "markdown/written_forms.h"

// Node types of the bundled extensions: exported by the library, missing
// from its installed headers.
extern "C" {
extern cmark_node_type CMARK_NODE_TABLE;
extern cmark_node_type CMARK_NODE_TABLE_ROW;
extern cmark_node_type CMARK_NODE_TABLE_CELL;
extern cmark_node_type CMARK_NODE_STRIKETHROUGH;
}

namespace quirel::markdown {
namespace {

std::string_view viewOf(const cmark_chunk& chunk) {
  if (chunk.len <= 0) return {};
  return {reinterpret_cast<const char*>(chunk.data), static_cast<size_t>(chunk.len)};
}

// The literal of a text, code, HTML or code block node. Read from the node
// itself: the public getter makes a terminated copy of every literal it is
// asked for, which was a good part of the conversion's time.
std::string_view literalOf(cmark_node* node) {
  return viewOf(node->type == CMARK_NODE_CODE_BLOCK ? node->as.code.literal : node->as.literal);
}

// Emphasis that touches a letter or digit on either side sits inside a
// word, and a word keeps its asterisks. An underscore can never open or
// close there, so such emphasis was always written with asterisks.
bool isInsideWord(cmark_node* emphasis) {
  cmark_node* before = cmark_node_previous(emphasis);
  cmark_node* after = cmark_node_next(emphasis);
  return (before && cmark_node_get_type(before) == CMARK_NODE_TEXT &&
          isWordChar(lastCodePoint(literalOf(before)))) ||
         (after && cmark_node_get_type(after) == CMARK_NODE_TEXT &&
          isWordChar(firstCodePoint(literalOf(after))));
}

void appendText(Node* parent, std::string_view text) {
  if (!parent->children.empty() && parent->children.back()->kind == NodeKind::Text) {
    parent->children.back()->literal.append(text);
    return;
  }
  if (text.empty()) return;  // the parser leaves empty texts where it trimmed blanks
  auto node = std::make_unique<Node>(NodeKind::Text);
  node->literal = text;
  parent->appendChild(std::move(node));
}

Node* appendNode(Node* parent, NodeKind kind) {
  return parent->appendChild(std::make_unique<Node>(kind));
}

// The alt text of an image: the plain text of everything inside it. A
// footnote reference there is dropped and takes no number.
std::string altText(cmark_node* image) {
  std::string text;
  cmark_iter* iter = cmark_iter_new(image);
  cmark_event_type event;
  while ((event = cmark_iter_next(iter)) != CMARK_EVENT_DONE) {
    if (event != CMARK_EVENT_ENTER) continue;
    cmark_node* node = cmark_iter_get_node(iter);
    cmark_node_type type = cmark_node_get_type(node);
    if (type == CMARK_NODE_TEXT || type == CMARK_NODE_CODE || type == CMARK_NODE_HTML_INLINE) {
      text.append(literalOf(node));
    } else if (type == CMARK_NODE_SOFTBREAK || type == CMARK_NODE_LINEBREAK) {
      text.push_back('\n');
    }
  }
  cmark_iter_free(iter);
  return text;
}

Align alignmentOf(uint8_t mark) {
  switch (mark) {
    case 'l':
      return Align::Left;
    case 'c':
      return Align::Center;
    case 'r':
      return Align::Right;
    default:
      return Align::None;
  }
}

// A fenced block whose info string is "math" holds one displayed formula.
bool isMathFence(std::string_view info) {
  const std::string_view trimmed = utf8::trimSpace(info);
  return trimmed == "math";
}

// The parser's tree of the text, comments and long references read.
cmark_node* finishedParse(cmark_parser* parser, std::string_view text) {
  // While it reads inlines, every parser switches its extensions'
  // characters on and then off in one table that all parsers share: two
  // parses at once would lose each other's strikethrough and formulas.
  static std::mutex sharedTable;
  std::lock_guard lock(sharedTable);
  cmark_parser_feed(parser, text.data(), text.size());
  cmark_node* root = cmark_parser_finish(parser);
  readInlineComments(root, text);
  keepLongReferencesAsText(root, text);
  return root;
}

cmark_syntax_extension* tasklistExtension() {
  static cmark_syntax_extension* extension = cmark_find_syntax_extension("tasklist");
  return extension;
}

struct Frame {
  cmark_node* source;
  Node* target;
  std::string_view closing;  // delimiter written back when literal emphasis ends
};

class Converter {
 public:
  // `source`: the text the parser read, to tell references written as such
  // from text that only looks like one; empty: do not look for them.
  explicit Converter(std::string_view source = {}) : source_(source), lines_(source) {}

  std::unique_ptr<Node> convert(cmark_node* root) {
    auto document = std::make_unique<Node>(NodeKind::Document);
    NodeArenaScope arena(*document);
    document_ = document.get();
    stack_.push_back({root, document.get(), {}});
    walkBelow(root);
    footnotes_.finish(*document);
    return document;
  }

 private:
  // The notes are parsed here, once, so that everything after the parse
  // (images, headings, the page) sees the same notes. Their markers are gone,
  // so they hold no further notes.
  void appendNotes(std::string_view literal) {
    Node* notes = appendNode(current(), NodeKind::Notes);
    notes->literal = literal;
    const std::string markdown = notesMarkdown(literal);
    cmark_parser* parser = newParser(Syntax::Common);
    cmark_node* root = finishedParse(parser, markdown);
    Converter inner;
    inner.document_ = document_;
    inner.stack_.push_back({root, notes, {}});
    inner.walkBelow(root);
    cmark_node_free(root);
    cmark_parser_free(parser);
  }

  Node* current() const { return stack_.back().target; }

  // Document order through the parser's own links, without the parser's
  // iterator: the tree is read once, and each step costs a pointer or two.
  void walkBelow(cmark_node* root) {
    cmark_node* node = root->first_child;
    while (node != nullptr) {
      if (!enter(node) && node->first_child != nullptr) {
        node = node->first_child;
        continue;
      }
      leave(node);
      while (node->next == nullptr) {
        node = node->parent;
        if (node == root) return;
        leave(node);
      }
      node = node->next;
    }
  }

  void push(cmark_node* source, Node* target, std::string_view closing = {}) {
    stack_.push_back({source, target, closing});
  }

  // Returns true when the node's children have been consumed already.
  bool enter(cmark_node* node) {
    switch (static_cast<cmark_node_type>(node->type)) {
      case CMARK_NODE_TEXT:
      case CMARK_NODE_SOFTBREAK:
      case CMARK_NODE_LINEBREAK:
      case CMARK_NODE_CODE:
      case CMARK_NODE_HTML_INLINE:
      case CMARK_NODE_HTML_BLOCK:
      case CMARK_NODE_CODE_BLOCK:
      case CMARK_NODE_THEMATIC_BREAK:
        appendLeaf(node);
        return false;
      case CMARK_NODE_IMAGE: {
        Node* image = appendNode(current(), NodeKind::Image);
        image->destination = viewOf(node->as.link.url);
        image->info = viewOf(node->as.link.title);
        image->line = lineOf(node);
        appendNode(image, NodeKind::Text)->literal = altText(node);
        return true;
      }
      case CMARK_NODE_FOOTNOTE_REFERENCE: {
        Node* link = appendNode(current(), NodeKind::Link);
        footnotes_.addReference(link, std::atoi(cmark_node_get_literal(node)));
        return true;
      }
      default:
        enterContainer(node);
        return false;
    }
  }

  void appendLeaf(cmark_node* node) {
    switch (static_cast<cmark_node_type>(node->type)) {
      case CMARK_NODE_TEXT:
        appendText(current(), literalOf(node));
        noteUnansweredReferences(node);
        return;
      case CMARK_NODE_SOFTBREAK:
        appendText(current(), "\n");
        return;
      case CMARK_NODE_LINEBREAK:
        appendNode(current(), NodeKind::Hardbreak);
        return;
      case CMARK_NODE_CODE:
        if (isMath(node)) {
          appendMath(literalOf(node), isDisplayMath(node), node->start_line);
        } else {
          appendNode(current(), NodeKind::Code)->literal = literalOf(node);
        }
        return;
      case CMARK_NODE_HTML_INLINE:
        appendNode(current(), NodeKind::HTMLSpan)->literal = literalOf(node);
        return;
      case CMARK_NODE_HTML_BLOCK:
        if (isNotesBlock(literalOf(node))) {
          appendNotes(literalOf(node));
        } else {
          appendNode(current(), NodeKind::HTMLBlock)->literal = literalOf(node);
        }
        return;
      case CMARK_NODE_CODE_BLOCK: {
        if (isMathFence(viewOf(node->as.code.info))) {
          appendMath(literalOf(node), true, node->start_line + 1);
          return;
        }
        Node* code = appendNode(current(), NodeKind::CodeBlock);
        code->literal = literalOf(node);
        code->info = viewOf(node->as.code.info);
        if (hasCodeExtras(code->info)) document_->uses |= kUsesCodeExtras;
        return;
      }
      case CMARK_NODE_THEMATIC_BREAK:
        appendNode(current(), NodeKind::HorizontalRule);
        return;
      default:
        return;
    }
  }

  // A footnote reference that names no note is left as text by the parser;
  // the text node that now ends the current parent says which it holds.
  void noteUnansweredReferences(cmark_node* text) {
    const std::string_view literal = literalOf(text);
    if (source_.empty() || literal.find("[^") == std::string_view::npos) return;
    std::string references;
    appendUnansweredReferences(literal, lines_.from(source_, text->start_line, text->start_column),
                               references);
    if (!references.empty()) current()->children.back()->info.append(references);
  }

  // An inline's own line where the parser kept it, else its block's.
  static int lineOf(cmark_node* node) {
    for (cmark_node* at = node; at != nullptr; at = cmark_node_parent(at)) {
      if (const int line = cmark_node_get_start_line(at); line > 0) return line;
    }
    return 0;
  }

  void appendMath(std::string_view tex, bool display, int line) {
    Node* math = appendNode(current(), NodeKind::Math);
    math->literal = tex;
    math->display = display;
    math->start = line;
    document_->uses |= kUsesMath;
  }

  // Pushes the node that the source's children go into.
  void enterContainer(cmark_node* node) {
    const cmark_node_type type = static_cast<cmark_node_type>(node->type);
    switch (type) {
      case CMARK_NODE_FOOTNOTE_DEFINITION:
        push(node, footnotes_.startDefinition());
        return;
      case CMARK_NODE_EMPH:
      case CMARK_NODE_STRONG:
        enterEmphasis(node, type == CMARK_NODE_EMPH);
        return;
      case CMARK_NODE_LINK: {
        Node* link = appendNode(current(), NodeKind::Link);
        link->destination = viewOf(node->as.link.url);
        link->info = viewOf(node->as.link.title);
        link->line = lineOf(node);
        push(node, link);
        return;
      }
      case CMARK_NODE_HEADING: {
        Node* heading = appendNode(current(), NodeKind::Heading);
        heading->level = cmark_node_get_heading_level(node);
        push(node, heading);
        return;
      }
      case CMARK_NODE_LIST: {
        Node* list = appendNode(current(), NodeKind::List);
        const bool numbered = cmark_node_get_list_type(node) == CMARK_ORDERED_LIST;
        list->listFlags = numbered ? kListFirstItem | kListNumbered : kListFirstItem;
        list->start = numbered ? cmark_node_get_list_start(node) : 1;
        list->tight = cmark_node_get_list_tight(node) != 0;
        push(node, list);
        return;
      }
      case CMARK_NODE_ITEM: {
        Node* item = appendNode(current(), NodeKind::Item);
        if (node->extension != nullptr && node->extension == tasklistExtension()) {
          item->task = node->as.list.checked ? Task::Done : Task::Open;
        }
        push(node, item);
        return;
      }
      case CMARK_NODE_PARAGRAPH:
        push(node, appendNode(current(), NodeKind::Paragraph));
        return;
      case CMARK_NODE_BLOCK_QUOTE:
        push(node, appendNode(current(), NodeKind::BlockQuote));
        return;
      default:
        enterExtension(node, type);
        return;
    }
  }

  void enterEmphasis(cmark_node* node, bool emph) {
    if (isInsideWord(node)) {
      std::string_view delimiter = emph ? "*" : "**";
      appendText(current(), delimiter);
      push(node, current(), delimiter);
      return;
    }
    push(node, appendNode(current(), emph ? NodeKind::Emph : NodeKind::Strong));
  }

  // The node types of the extensions are known only at run time.
  void enterExtension(cmark_node* node, cmark_node_type type) {
    const DefinitionListTypes& definitions = definitionListTypes();
    if (type == CMARK_NODE_TABLE) {
      push(node, appendNode(current(), NodeKind::Table));
    } else if (type == CMARK_NODE_TABLE_ROW) {
      push(node, appendNode(tableSection(node), NodeKind::TableRow));
      column_ = 0;
    } else if (type == CMARK_NODE_TABLE_CELL) {
      Node* cell = appendNode(current(), NodeKind::TableCell);
      cmark_node* row = cmark_node_parent(node);
      cell->header = cmark_gfm_extensions_get_table_row_is_header(row) != 0;
      cell->align = columnAlignment(cmark_node_parent(row), column_++);
      push(node, cell);
    } else if (type == CMARK_NODE_STRIKETHROUGH) {
      push(node, appendNode(current(), NodeKind::Del));
    } else if (type == definitions.list) {
      push(node, definitionList());
    } else if (type == definitions.term) {
      push(node, appendNode(current(), NodeKind::Term));
    } else if (type == definitions.definition) {
      push(node, appendNode(current(), NodeKind::Definition));
    } else {
      // Anything else passes its children through to the enclosing node.
      push(node, current());
    }
  }

  void leave(cmark_node* node) {
    if (stack_.size() < 2 || stack_.back().source != node) return;
    Frame frame = stack_.back();
    stack_.pop_back();
    if (!frame.closing.empty()) appendText(frame.target, frame.closing);
    if (cmark_node_get_type(node) == CMARK_NODE_HEADING) stripHeadingId(frame.target);
    if (cmark_node_get_type(node) == CMARK_NODE_FOOTNOTE_DEFINITION) footnotes_.endDefinition();
    if (cmark_node_get_type(node) == CMARK_NODE_BLOCK_QUOTE) {
      readCallout(*frame.target);
      if (frame.target->kind == NodeKind::Callout) document_->uses |= kUsesCallouts;
    }
  }

  // The header row goes into a head section, every other row into the
  // table's one body section.
  Node* tableSection(cmark_node* row) {
    Node* table = current();
    if (cmark_gfm_extensions_get_table_row_is_header(row)) {
      return appendNode(table, NodeKind::TableHead);
    }
    if (!table->children.empty() && table->children.back()->kind == NodeKind::TableBody) {
      return table->children.back().get();
    }
    return appendNode(table, NodeKind::TableBody);
  }

  static Align columnAlignment(cmark_node* table, int column) {
    if (column >= cmark_gfm_extensions_get_table_columns(table)) return Align::None;
    const uint8_t* marks = cmark_gfm_extensions_get_table_alignments(table);
    return marks == nullptr ? Align::None : alignmentOf(marks[column]);
  }

  // Definition lists separated only by blank lines are one list.
  Node* definitionList() {
    Node* parent = current();
    if (!parent->children.empty()) {
      Node* last = parent->children.back().get();
      if (last->kind == NodeKind::List && last->listFlags == (kListFirstItem | kListDefinition)) {
        return last;
      }
    }
    Node* list = appendNode(parent, NodeKind::List);
    list->listFlags = kListFirstItem | kListDefinition;
    return list;
  }

  std::vector<Frame> stack_;
  std::string_view source_;
  LineStarts lines_;
  Node* document_ = nullptr;
  FootnoteNumbering footnotes_;
  int column_ = 0;  // of the next cell in the current table row
};

}  // namespace

void initParser() {
  static const bool registered = [] {
    cmark_gfm_core_extensions_ensure_registered();
    definitionListExtension();
    mathExtension();
    return true;
  }();
  (void)registered;
}

cmark_parser* newParser(Syntax syntax) {
  // Source positions let the rules of comments and references see text as
  // it was written.
  int options = CMARK_OPT_VALIDATE_UTF8 | CMARK_OPT_SOURCEPOS;
  if (syntax == Syntax::WithFootnotes) options |= CMARK_OPT_FOOTNOTES;
  cmark_parser* parser = cmark_parser_new(options);
  // The definition list goes first: the table's hook ends the search for
  // a block start on any paragraph line it does not take.
  cmark_parser_attach_syntax_extension(parser, definitionListExtension());
  for (const char* name : {"table", "strikethrough", "autolink", "tasklist"}) {
    if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name)) {
      cmark_parser_attach_syntax_extension(parser, extension);
    }
  }
  cmark_parser_attach_syntax_extension(parser, mathExtension());
  return parser;
}

std::unique_ptr<Node> convertParsed(cmark_node* root, std::string_view source) {
  return Converter(source).convert(root);
}

std::unique_ptr<Node> parse(std::string_view text, Syntax syntax) {
  initParser();
  cmark_parser* parser = newParser(syntax);
  cmark_node* root = finishedParse(parser, text);
  std::unique_ptr<Node> document = convertParsed(root, text);
  cmark_node_free(root);
  cmark_parser_free(parser);
  return document;
}

}  // namespace quirel::markdown
