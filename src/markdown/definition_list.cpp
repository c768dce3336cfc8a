#include "markdown/definition_list.h"

#include <cmark-gfm-extension_api.h>

namespace quirel::markdown {
namespace {

DefinitionListTypes types;

constexpr int kCodeIndent = 4;
constexpr int kDefinitionIndent = 2;

bool isSpaceOrTab(unsigned char c) {
  return c == ' ' || c == '\t';
}

// A definition line: up to three blanks, ":", then a blank or a tab.
bool startsDefinition(cmark_parser* parser, const unsigned char* input, int len) {
  int at = cmark_parser_get_first_nonspace(parser);
  return at + 1 < len && input[at] == ':' && isSpaceOrTab(input[at + 1]);
}

cmark_node* addBlock(cmark_syntax_extension* self, cmark_parser* parser, cmark_node* parent,
                     cmark_node_type type) {
  cmark_node* node =
      cmark_parser_add_child(parser, parent, type, cmark_parser_get_first_nonspace_column(parser));
  cmark_node_set_syntax_extension(node, self);
  return node;
}

// Moves the parser past the ":" and one blank, so the rest of the line
// opens blocks inside the definition.
void consumeMarker(cmark_parser* parser, unsigned char* input) {
  const char* line = reinterpret_cast<const char*>(input);
  int toColon = cmark_parser_get_first_nonspace(parser) - cmark_parser_get_offset(parser);
  cmark_parser_advance_offset(parser, line, toColon + 1, 0);
  if (isSpaceOrTab(input[cmark_parser_get_offset(parser)])) {
    cmark_parser_advance_offset(parser, line, 1, 1);
  }
}

cmark_node* tryOpening(cmark_syntax_extension* self, int indented, cmark_parser* parser,
                       cmark_node* container, unsigned char* input, int len) {
  if (indented || !startsDefinition(parser, input, len)) return nullptr;
  cmark_node_type type = cmark_node_get_type(container);

  if (type == types.list) {
    cmark_node* definition = addBlock(self, parser, container, types.definition);
    consumeMarker(parser, input);
    return definition;
  }
  if (type != CMARK_NODE_PARAGRAPH) return nullptr;

  // Adding the list beside the open paragraph makes the parser close that
  // paragraph its own way (taking out link reference definitions, and
  // dropping the paragraph if nothing else was in it); what remains of it
  // moves into the term.
  cmark_node* paragraph = container;
  cmark_node* list = addBlock(self, parser, paragraph, types.list);
  if (cmark_node_previous(list) == paragraph) {
    cmark_node* term = addBlock(self, parser, list, types.term);
    cmark_node_unlink(paragraph);
    cmark_node_append_child(term, paragraph);
  }
  cmark_node* definition = addBlock(self, parser, list, types.definition);
  consumeMarker(parser, input);
  return definition;
}

int matches(cmark_syntax_extension*, cmark_parser* parser, unsigned char* input, int len,
            cmark_node* container) {
  cmark_node_type type = cmark_node_get_type(container);
  bool blank = cmark_parser_is_blank(parser) != 0;
  if (type == types.list) {
    // The list lives on while its last definition does, or a new one starts.
    int indent = cmark_parser_get_indent(parser);
    return blank || indent >= kDefinitionIndent ||
           (indent < kCodeIndent && startsDefinition(parser, input, len));
  }
  if (type == types.definition) {
    if (blank) return 1;
    if (cmark_parser_get_indent(parser) >= kDefinitionIndent) {
      cmark_parser_advance_offset(parser, reinterpret_cast<const char*>(input), kDefinitionIndent,
                                  1);
      return 1;
    }
    return 0;
  }
  return 0;
}

int canContain(cmark_syntax_extension*, cmark_node* node, cmark_node_type child) {
  cmark_node_type type = cmark_node_get_type(node);
  if (type == types.list) return child == types.term || child == types.definition;
  return (child & CMARK_NODE_TYPE_MASK) == CMARK_NODE_TYPE_BLOCK && child != CMARK_NODE_ITEM &&
         child != CMARK_NODE_DOCUMENT && child != types.term && child != types.definition;
}

const char* typeName(cmark_syntax_extension*, cmark_node* node) {
  cmark_node_type type = cmark_node_get_type(node);
  if (type == types.list) return "definition_list";
  if (type == types.term) return "definition_term";
  if (type == types.definition) return "definition_data";
  return "<unknown>";
}

cmark_syntax_extension* create() {
  types.list = cmark_syntax_extension_add_node(0);
  types.term = cmark_syntax_extension_add_node(0);
  types.definition = cmark_syntax_extension_add_node(0);
  cmark_syntax_extension* extension = cmark_syntax_extension_new("definition_list");
  cmark_syntax_extension_set_open_block_func(extension, tryOpening);
  cmark_syntax_extension_set_match_block_func(extension, matches);
  cmark_syntax_extension_set_can_contain_func(extension, canContain);
  cmark_syntax_extension_set_get_type_string_func(extension, typeName);
  return extension;
}

}  // namespace

cmark_syntax_extension* definitionListExtension() {
  static cmark_syntax_extension* extension = create();
  return extension;
}

const DefinitionListTypes& definitionListTypes() {
  return types;
}

}  // namespace quirel::markdown
