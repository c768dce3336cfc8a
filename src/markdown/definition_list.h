#pragma once

#include <cmark-gfm.h>

namespace quirel::markdown {

// The block types of the definition-list syntax extension; valid once
// definitionListExtension() has run.
struct DefinitionListTypes {
  cmark_node_type list = CMARK_NODE_NONE;
  cmark_node_type term = CMARK_NODE_NONE;
  cmark_node_type definition = CMARK_NODE_NONE;
};

// A syntax extension for definition lists: a paragraph followed by a line
// starting with ": " becomes a term, the line a definition. A definition
// stays open across blank lines and continues on lines indented by two.
// Created once, on first call; attach it before the table extension.
cmark_syntax_extension* definitionListExtension();

const DefinitionListTypes& definitionListTypes();

}  // namespace quirel::markdown
