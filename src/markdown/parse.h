#pragma once

#include <memory>
#include <string_view>

#include "markdown/node.h"

struct cmark_node;
struct cmark_parser;

namespace quirel::markdown {

// The two parse option sets: the common set, and the common set plus footnotes.
enum class Syntax { Common, WithFootnotes };

// Registers the parser's extensions. Called once at start-up, on the main
// thread, before any parse; parse() also calls it on first use.
void initParser();

// Parses Markdown into the program's own tree. Never fails. Any thread, once
// initParser has run.
std::unique_ptr<Node> parse(std::string_view text, Syntax syntax);

// The two steps of parse(), apart for measuring them: a parser set up with
// the syntax's options and extensions, and the conversion of its finished
// tree into the program's own; `source` is the text the parser read.
cmark_parser* newParser(Syntax syntax);
std::unique_ptr<Node> convertParsed(cmark_node* root, std::string_view source);

// Writes the tree dump to standard output.
void showAST(const Node& root);

}  // namespace quirel::markdown
