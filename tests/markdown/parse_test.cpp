/*
 * Compares the tree that parse builds from Markdown with a one-line dump of it, and then puts the
 * parser under load. Most cases go through parsed(), which parses with footnotes unless told
 * otherwise and turns the tree into text. Separate groups cover the numbering of footnotes, the
 * links from child to parent and the printed form of the tree. The last group feeds in very deep,
 * very long and malformed input, where the main point is that parsing and freeing the tree both
 * get through.
 */
#include "markdown/parse.h"

#include <gtest/gtest.h>

#include <string>

#include "tree_dump.h"

namespace quirel::markdown {
namespace {

using testing::dumpTree;

// The tree lives only until the end of this statement, so the dump has to be a string of its own.
std::string parsed(std::string_view text, Syntax syntax = Syntax::WithFootnotes) {
  return dumpTree(*parse(text, syntax));
}

struct TreeCase {
  const char* name;
  const char* markdown;
  const char* tree;
};

class ParseTree : public ::testing::TestWithParam<TreeCase> {};

TEST_P(ParseTree, ConvertsToTheDocumentTree) {
  EXPECT_EQ(parsed(GetParam().markdown), GetParam().tree) << GetParam().markdown;
}

// In the dump, round brackets hold children, quotes hold a node's text and square brackets hold
// details such as a heading level, a link target or a cell's alignment. In these cases List[16] is
// a bulleted list, 17 a numbered one and 18 a definition list. An HTML comment becomes a Notes
// node whose text is parsed as Markdown without footnotes: there "[^1]: x" is an ordinary link
// definition, so n[^1] turns into a link to x. Emphasis marks that touch a word character on their
// outer side stay text, unlike in plain CommonMark.
const TreeCase kTreeCases[] = {
    {"paragraph", "Hi", "Document(Paragraph(Text\"Hi\"))"},
    {"soft_breaks_merge_into_one_text", "one\ntwo\nthree",
     "Document(Paragraph(Text\"one\ntwo\nthree\"))"},
    {"emphasis", "One *two* three",
     "Document(Paragraph(Text\"One \" Emph(Text\"two\") Text\" three\"))"},
    {"strong_and_strikethrough", "**x** ~~y~~",
     "Document(Paragraph(Strong(Text\"x\") Text\" \" Del(Text\"y\")))"},
    {"asterisks_inside_a_word_stay_text", "foo*bar*baz and foo**bar**baz",
     "Document(Paragraph(Text\"foo*bar*baz and foo**bar**baz\"))"},
    {"emphasis_ending_inside_a_word_stays_text", "*foo*bar and ba*zz*",
     "Document(Paragraph(Text\"*foo*bar and ba*zz*\"))"},
    {"emphasis_beside_punctuation_is_kept", "(*a*), _b_.",
     "Document(Paragraph(Text\"(\" Emph(Text\"a\") Text\"), \" Emph(Text\"b\") Text\".\"))"},
    {"underscores_inside_words_stay_text", "snake_case_name",
     "Document(Paragraph(Text\"snake_case_name\"))"},
    {"unmatched_brackets_stay_one_text", "a [b] c * d", "Document(Paragraph(Text\"a [b] c * d\"))"},
    {"heading_levels", "# One\n\n### Three",
     "Document(Heading[1](Text\"One\") Heading[3](Text\"Three\"))"},
    {"heading_needs_a_space", "#Tag", "Document(Paragraph(Text\"#Tag\"))"},
    {"explicit_heading_id_is_removed", "# Intro  {#intro-1}",
     "Document(Heading[1](Text\"Intro\"))"},
    {"explicit_id_after_code", "## Use `x` {#use}", "Document(Heading[2](Text\"Use \" Code\"x\"))"},
    {"braces_that_are_no_id_stay", "# Set {a, b} and {#not an id}",
     "Document(Heading[1](Text\"Set {a, b} and {#not an id}\"))"},
    {"bulleted_and_nested_list", "- one\n  - inner\n- two",
     "Document(List[16](Item(Paragraph(Text\"one\") List[16](Item(Paragraph(Text\"inner\")))) "
     "Item(Paragraph(Text\"two\"))))"},
    {"numbered_list", "1. a\n2. b",
     "Document(List[17](Item(Paragraph(Text\"a\")) Item(Paragraph(Text\"b\"))))"},
    {"block_quote", "> quoted", "Document(BlockQuote(Paragraph(Text\"quoted\")))"},
    {"fenced_and_indented_code", "```lisp\n(a)\n```\n\n    plain",
     "Document(CodeBlock[lisp]\"(a)\n\" CodeBlock[]\"plain\n\")"},
    {"html_block_and_comment", "<div>\nx\n</div>\n\n<!-- say hello -->",
     "Document(HTMLBlock\"<div>\nx\n</div>\n\" Notes(Paragraph(Text\"say hello\")))"},
    // A blank the trim of a comment removes is any Unicode white space.
    {"notes_parsed_once_with_a_trailing_no_break_space",
     "<!-- ![i](in.png) ## Said -->\xC2\xA0\n\n<!-- *a* -->",
     "Document(Notes(Paragraph(Image[in.png](Text\"i\") Text\" ## Said \xC2\xA0\")) "
     "Notes(Paragraph(Emph(Text\"a\"))))"},
    {"notes_without_footnotes", "<!--\nn[^1]\n\n[^1]: x\n-->",
     "Document(Notes(Paragraph(Text\"n\" Link[x](Text\"^1\"))))"},
    {"inline_html_code_and_breaks", "a <b>c</b> `d`  \ne\\\nf",
     "Document(Paragraph(Text\"a \" HTMLSpan\"<b>\" Text\"c\" HTMLSpan\"</b>\" Text\" \" "
     "Code\"d\" Hardbreak\"\" Text\"e\" Hardbreak\"\" Text\"f\"))"},
    {"thematic_break", "a\n\n***\n\nb",
     "Document(Paragraph(Text\"a\") HorizontalRule\"\" Paragraph(Text\"b\"))"},
    {"links_and_autolinks", "[site](http://a.b/c) www.example.com",
     "Document(Paragraph(Link[http://a.b/c](Text\"site\") Text\" \" "
     "Link[http://www.example.com](Text\"www.example.com\")))"},
    {"image_alt_text_is_flattened", "![a *b* `c`\nd](pics/p.png \"title\")",
     "Document(Paragraph(Image[pics/p.png](Text\"a b c\nd\")))"},
    {"character_references", "x &lt; y &amp; z", "Document(Paragraph(Text\"x < y & z\"))"},
    {"table", "| A | B |\n|---|--:|\n| 1 | 2 |\n| 3 | 4 |",
     "Document(Table(TableHead(TableRow(TableCell[th](Text\"A\") TableCell[th][right](Text\"B\"))) "
     "TableBody(TableRow(TableCell(Text\"1\") TableCell[right](Text\"2\")) "
     "TableRow(TableCell(Text\"3\") TableCell[right](Text\"4\")))))"},
    {"table_alignments_by_column", "| L | C | R | N |\n|:--|:-:|--:|---|\n| 1 | 2 | 3 | 4 |",
     "Document(Table(TableHead(TableRow(TableCell[th][left](Text\"L\") "
     "TableCell[th][center](Text\"C\") TableCell[th][right](Text\"R\") TableCell[th](Text\"N\"))) "
     "TableBody(TableRow(TableCell[left](Text\"1\") TableCell[center](Text\"2\") "
     "TableCell[right](Text\"3\") TableCell(Text\"4\")))))"},
    {"task_list_items", "- [ ] open\n- [x] done\n- [X] also\n- plain\n- [y] no task",
     "Document(List[16](Item[ ](Paragraph(Text\"open\")) Item[x](Paragraph(Text\"done\")) "
     "Item[x](Paragraph(Text\"also\")) Item(Paragraph(Text\"plain\")) "
     "Item(Paragraph(Text\"[y] no task\"))))"},
    {"table_without_body_rows", "| A |\n|---|",
     "Document(Table(TableHead(TableRow(TableCell[th](Text\"A\")))))"},
    {"definition_list", "Term\n: first\n: second",
     "Document(List[18](Term(Paragraph(Text\"Term\")) Definition(Paragraph(Text\"first\")) "
     "Definition(Paragraph(Text\"second\"))))"},
    {"definition_continues_across_blank_lines", "Term\n: first\n\n  more\n\nafter",
     "Document(List[18](Term(Paragraph(Text\"Term\")) Definition(Paragraph(Text\"first\") "
     "Paragraph(Text\"more\"))) Paragraph(Text\"after\"))"},
    {"definition_lists_in_a_row_are_one", "A\n: a\n\nB\n: b",
     "Document(List[18](Term(Paragraph(Text\"A\")) Definition(Paragraph(Text\"a\")) "
     "Term(Paragraph(Text\"B\")) Definition(Paragraph(Text\"b\"))))"},
    {"term_with_inline_markup", "*Term*\n: def",
     "Document(List[18](Term(Paragraph(Emph(Text\"Term\"))) Definition(Paragraph(Text\"def\"))))"},
    {"link_definition_before_a_term_is_used", "[r]: /url\nSee [x][r]\n: def",
     "Document(List[18](Term(Paragraph(Text\"See \" Link[/url](Text\"x\"))) "
     "Definition(Paragraph(Text\"def\"))))"},
    {"colon_without_blank_is_text", "Term\n:no", "Document(Paragraph(Text\"Term\n:no\"))"},
    {"definition_list_before_a_table", "T\n: d\n\n| A |\n|---|\n| 1 |",
     "Document(List[18](Term(Paragraph(Text\"T\")) Definition(Paragraph(Text\"d\"))) "
     "Table(TableHead(TableRow(TableCell[th](Text\"A\"))) "
     "TableBody(TableRow(TableCell(Text\"1\")))))"},
    {"undefined_footnote_is_text", "a[^nope] b", "Document(Paragraph(Text\"a[^nope] b\"))"},
};

INSTANTIATE_TEST_SUITE_P(Markdown, ParseTree, ::testing::ValuesIn(kTreeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParseFootnotes, BodyReferencesAreNumberedInReadingOrder) {
  // The reference to b comes first in the text, so b is number 1 and heads the list, although a is
  // defined first.
  EXPECT_EQ(parsed("b[^b] a[^a]\n\n[^a]: A\n[^b]: B"),
            "Document(Paragraph(Text\"b\" Link[^1]() Text\" a\" Link[^2]()) "
            "List[17 footnotes](Item(Paragraph(Text\"B\")) Item(Paragraph(Text\"A\"))))");
}

TEST(ParseFootnotes, RepeatedReferencesShareOneNumberAndOneItem) {
  // The third reference reuses number 1 instead of taking a 3, and the list holds A only once.
  EXPECT_EQ(parsed("x[^a] y[^b] z[^a]\n\n[^a]: A\n[^b]: B"),
            "Document(Paragraph(Text\"x\" Link[^1]() Text\" y\" Link[^2]() Text\" z\" Link[^1]()) "
            "List[17 footnotes](Item(Paragraph(Text\"A\")) Item(Paragraph(Text\"B\"))))");
}

TEST(ParseFootnotes, UnusedDefinitionsAndWhatOnlyTheyReferenceAreDropped) {
  // Nothing in the body refers to u, so it is dropped; d is mentioned only inside u and goes with
  // it.
  EXPECT_EQ(parsed("x[^a]\n\n[^a]: A\n[^u]: U[^d]\n[^d]: D"),
            "Document(Paragraph(Text\"x\" Link[^1]()) "
            "List[17 footnotes](Item(Paragraph(Text\"A\"))))");
}

TEST(ParseFootnotes, ReferencesInsideFootnotesFollowTheListOrder) {
  // An unused definition mentions c before a's text does; only the
  // counted reference inside a decides c's place, after b.
  EXPECT_EQ(parsed("x[^a]\n\n[^u]: U[^c]\n[^a]: A[^b] [^c]\n[^b]: B\n[^c]: C"),
            "Document(Paragraph(Text\"x\" Link[^1]()) "
            "List[17 footnotes](Item(Paragraph(Text\"A\" Link[^2]() Text\" \" Link[^3]())) "
            "Item(Paragraph(Text\"B\")) Item(Paragraph(Text\"C\"))))");
}

TEST(ParseFootnotes, ReferenceInsideAltTextTakesNoNumber) {
  // Alt text is flattened to plain text, which removes the reference inside it. The footnote a is
  // then unused and dropped, and b becomes number 1.
  EXPECT_EQ(parsed("![i[^a]](p.png) y[^b]\n\n[^a]: A\n[^b]: B"),
            "Document(Paragraph(Image[p.png](Text\"i\") Text\" y\" Link[^1]()) "
            "List[17 footnotes](Item(Paragraph(Text\"B\"))))");
}

TEST(ParseFootnotes, FootnoteHoldingSeveralBlocks) {
  // Four blanks of indentation keep the second paragraph inside the footnote after the blank line.
  EXPECT_EQ(parsed("x[^a]\n\n[^a]: one\n\n    two"),
            "Document(Paragraph(Text\"x\" Link[^1]()) "
            "List[17 footnotes](Item(Paragraph(Text\"one\") Paragraph(Text\"two\"))))");
}

TEST(ParseFootnotes, DocumentWithoutReferencesHasNoFootnoteList) {
  // The unused definition disappears from the output as well, so no empty list is left behind.
  EXPECT_EQ(parsed("x\n\n[^a]: A"), "Document(Paragraph(Text\"x\"))");
}

TEST(ParseFootnotes, CommonSyntaxKnowsNoFootnotes) {
  EXPECT_EQ(parsed("x[^a]", Syntax::Common), "Document(Paragraph(Text\"x[^a]\"))");
}

TEST(ParseTreeLinks, ChildrenKnowTheirParent) {
  auto document = parse("- *a* [b](c)", Syntax::Common);
  // Walks every node and compares each child's back pointer with the node that holds it, so a node
  // moved during parsing without its parent being updated would be caught.
  walk(*document, [&](const Node& node) {
    for (const auto& child : node.children) EXPECT_EQ(child->parent, &node);
    return WalkAction::Continue;
  });
}

TEST(ShowAST, WritesOneLinePerLeafWithItsContainers) {
  auto document = parse("Hi\n\n- a\nb", Syntax::WithFootnotes);
  ::testing::internal::CaptureStdout();
  showAST(*document);
  // The second line starts at List because Document was already written on the first. The line "b"
  // continues the item's paragraph without indentation, so the text of that leaf breaks over two
  // lines.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "\n--- AST ---\n"
            "Document - Paragraph - Text(leaf): Hi\n"
            "List - Item - Paragraph - Text(leaf): a\nb\n"
            "-----------\n\n");
}

// Returns the largest number of nodes of this kind on any one path down from the root: a quote
// within a quote gives 2, two quotes side by side give 1. It keeps a stack of its own, because
// recursing once per level could exhaust the call stack on the trees below.
size_t depthOf(const Node& root, NodeKind kind) {
  size_t deepest = 0;
  std::vector<std::pair<const Node*, size_t>> stack{{&root, 0}};
  while (!stack.empty()) {
    // This has to be a copy: the next line removes the entry, and a reference to it would dangle.
    auto [node, depth] = stack.back();
    stack.pop_back();
    // The depth stored with a node covers its ancestors only, so the node itself is added here and
    // the sum is passed on to its children.
    size_t here = depth + (node->kind == kind ? 1 : 0);
    deepest = std::max(deepest, here);
    for (const auto& child : node->children) stack.push_back({child.get(), here});
  }
  return deepest;
}

TEST(ParseHostileInput, DeepBlockQuotes) {
  auto document = parse(std::string(100000, '>') + " deep", Syntax::WithFootnotes);
  // Each ">" opens one more quote, and the exact count shows that none is dropped or capped. The
  // tree is freed when the test ends, so its destruction has to cope with this depth too.
  EXPECT_EQ(depthOf(*document, NodeKind::BlockQuote), 100000u);
}

TEST(ParseHostileInput, DeepListsAndInlines) {
  std::string lists;
  // The indentation runs through 0, 2, 4 and 6 blanks and starts again, so lists are opened and
  // closed over and over.
  for (int i = 0; i < 100000; ++i)
    lists += std::string(static_cast<size_t>(i) * 2 % 8, ' ') + "- x\n";
  std::string nested;
  // Here a single line opens 100000 lists, each inside the item of the one before.
  for (int i = 0; i < 100000; ++i) nested += "- ";
  nested += "x\n";
  for (const std::string& text :
       {lists, nested, std::string(100000, '[') + std::string(100000, ']'),
        std::string(100000, '*') + "x" + std::string(100000, '*'),
        std::string(50000, '<') + std::string(50000, '`')}) {
    // The shape of the result is left open; what matters is that each text yields a document with
    // some content.
    auto document = parse(text, Syntax::WithFootnotes);
    EXPECT_EQ(document->kind, NodeKind::Document);
    EXPECT_FALSE(document->children.empty());
  }
}

TEST(ParseHostileInput, NulBytesAndInvalidUtf8BecomeReplacementCharacters) {
  // The length has to be given because the text holds a NUL as its second byte: a, NUL, b, blank,
  // two invalid bytes, blank and c make 8.
  std::string text("a\0b \xff\xfe c", 8);
  // Each invalid byte gets a replacement character of its own, EF BF BD in UTF-8. The expected
  // literal is split before the b because the hex escape would otherwise swallow that letter.
  EXPECT_EQ(parsed(text),
            "Document(Paragraph(Text\"a\xEF\xBF\xBD"
            "b \xEF\xBF\xBD\xEF\xBF\xBD c\"))");
}

TEST(ParseHostileInput, FiftyMegabyteLine) {
  // Mostly plain words with some markup. Links are left out: the parser's
  // inline pass costs links times earlier emphasis of the same paragraph.
  std::string chunk;
  while (chunk.size() < 1000) chunk += "lorem ipsum dolor ";
  // The loop stops at 56 repeats of 18 bytes, which is 1008, and this brings the chunk to 1020
  // bytes.
  chunk += "*em* `code` ";
  std::string line;
  // The loop below can pass 50 MiB by less than one chunk, so this room is enough and the text is
  // not copied again while it grows.
  line.reserve((50u << 20) + chunk.size());
  while (line.size() < (50u << 20)) line += chunk;
  auto document = parse(line, Syntax::WithFootnotes);
  ASSERT_EQ(document->children.size(), 1u);
  // About 51400 chunks fit, and each gives an emphasis, a code span and the two texts around them,
  // so roughly 205000 children are expected and the limit leaves ample room.
  EXPECT_GT(document->children[0]->children.size(), 100000u);
}

}  // namespace
}  // namespace quirel::markdown
