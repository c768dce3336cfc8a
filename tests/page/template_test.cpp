/*
 * Exercises the template language by parsing short texts into a TemplateSet and executing one
 * template by name on a small fixed record. Most cases are table rows run through two helpers, one
 * returning the output and the other the error message. Tests that need several parses on one set
 * call parseTemplates and executeTemplate themselves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "page/template.h"

namespace quirel::page {
namespace {

// Builds the data with one value for each situation the cases need: a filled and an empty text, a
// filled and an empty list, and a text marked as HTML. The empty text counts as false in
// conditions, and the empty list leads range to its else branch.
Value sampleData() {
  Value sections;
  sections.kind = ValueKind::list;
  for (auto [name, path] : {std::pair{"One", "one.html"}, std::pair{"Two", "two.html"}}) {
    Value s;
    s.kind = ValueKind::record;
    s.add("Name", Value::ofText(name));
    s.add("Path", Value::ofText(path));
    sections.members.push_back(s);
  }
  Value empty;
  empty.kind = ValueKind::list;
  Value fm;
  fm.kind = ValueKind::record;
  fm.add("Title", Value::ofText("T"));
  fm.add("Author", Value::ofText(""));
  fm.add("Sections", sections);
  fm.add("None", empty);
  Value data;
  data.kind = ValueKind::record;
  data.add("FrontMatter", fm);
  // The html kind makes the text appear unescaped in the output, while ordinary text such as
  // "lit<" is written as "lit&lt;".
  data.add("Body", Value::ofText("<p>b</p>", ValueKind::html));
  return data;
}

// Parses into a fresh set under the name file.tmpl and then executes. Errors of either step come
// back the same way, so callers need not know which one failed.
Result<std::string> execute(std::string_view text, std::string_view name = "t") {
  TemplateSet set;
  if (auto s = parseTemplates(set, "file.tmpl", text); !s) return std::unexpected(s.error());
  return executeTemplate(set, name, sampleData());
}

// On failure it reports the message and returns a marker text, so the caller's comparison fails
// too instead of reading a result that isn't there.
std::string ok(std::string_view text, std::string_view name = "t") {
  auto out = execute(text, name);
  EXPECT_TRUE(out) << out.error().message;
  return out ? *out : "<error>";
}

std::string errorOf(std::string_view text, std::string_view name = "t") {
  auto out = execute(text, name);
  // The streamed text is evaluated only if the expectation fails, which is exactly when there is
  // an output to dereference.
  EXPECT_FALSE(out) << "unexpected success: " << *out;
  return out ? "" : out.error().message;
}

TEST(Actions, ProduceTheExpectedText) {
  // Some rows rest on less obvious rules. Inside a range the dot is the current element, and $
  // still reaches the outer data. A template may be called before the text that defines it, since
  // names are resolved on execution. In the "and" row the empty author makes the first condition
  // false, and the HTML body then selects "y".
  struct {
    const char* text;
    const char* want;
  } cases[] = {
      {"{{define \"t\"}}[{{.FrontMatter.Title}}]{{end}}", "[T]"},
      {"{{define \"t\"}}{{if .FrontMatter.Author}}a{{else}}no author{{end}}{{end}}", "no author"},
      {"{{define \"t\"}}{{if ne .FrontMatter.Title \"\"}}titled{{end}}{{end}}", "titled"},
      {"{{define \"t\"}}{{if eq .FrontMatter.Title `T`}}same{{end}}{{end}}", "same"},
      {"{{define \"t\"}}{{if not .FrontMatter.Author}}none{{end}}{{end}}", "none"},
      {"{{define \"t\"}}{{if and .FrontMatter.Title .FrontMatter.Author}}x{{else if "
       ".Body}}y{{else}}z{{end}}{{end}}",
       "y"},
      {"{{define \"t\"}}{{range "
       ".FrontMatter.Sections}}[{{.Name}}:{{.Path}}:{{$.FrontMatter.Title}}]{{end}}{{end}}",
       "[One:one.html:T][Two:two.html:T]"},
      {"{{define \"t\"}}{{range .FrontMatter.None}}x{{else}}empty{{end}}{{end}}", "empty"},
      {"{{define \"t\"}}{{with .FrontMatter}}{{.Title}}{{end}}{{end}}", "T"},
      {"{{define \"t\"}}<div>{{.Body}}</div>{{end}}", "<div><p>b</p></div>"},
      {"{{define \"inner\"}}({{.FrontMatter.Title}}){{end}}{{define \"t\"}}a{{template \"inner\" "
       ".}}b{{end}}",
       "a(T)b"},
      {"{{define \"t\"}}{{template \"inner\" .FrontMatter}}{{end}}{{define "
       "\"inner\"}}{{.Title}}{{end}}",
       "T"},
      // Trim markers eat the white space on their side, comments vanish.
      {"{{define \"t\"}}a  \n {{- .FrontMatter.Title -}} \n  b{{end}}", "aTb"},
      {"{{define \"t\"}}a {{/* note {{ }} */}} b{{- /* trimmed */ -}} c{{end}}", "a  bc"},
      {"{{define \"t\"}}{{ .FrontMatter.Title }}{{\"lit<\"}}{{end}}", "Tlit&lt;"},
      // Text outside every define belongs to no template.
      {"outside {{.X}} text{{define \"t\"}}in{{end}} more", "in"},
  };
  for (const auto& c : cases) EXPECT_EQ(ok(c.text), c.want) << c.text;
}

// Parses two texts into the same set, where a second definition normally wins over the first.
TEST(Actions, LaterDefinitionsReplaceEarlierOnes) {
  TemplateSet set;
  ASSERT_TRUE(
      parseTemplates(set, "a.tmpl", "{{define \"t\"}}first{{end}}{{define \"u\"}}u{{end}}"));
  ASSERT_TRUE(
      parseTemplates(set, "b.tmpl", "{{define \"t\"}}second{{end}}{{define \"u\"}}  {{end}}"));
  // An empty value is enough as data, because neither template contains an action that reads it.
  EXPECT_EQ(*executeTemplate(set, "t", Value{}), "second");
  // A block of nothing but white space leaves an existing definition alone.
  EXPECT_EQ(*executeTemplate(set, "u", Value{}), "u");
}

TEST(Actions, AFailedParseLeavesTheSetUnchanged) {
  TemplateSet set;
  ASSERT_TRUE(parseTemplates(set, "a.tmpl", "{{define \"t\"}}kept{{end}}"));
  // The new definition of "t" is complete before the faulty {{if}} is reached. Definitions may
  // therefore enter the set only after the whole text has parsed, or "kept" would already be lost.
  EXPECT_FALSE(parseTemplates(set, "b.tmpl", "{{define \"t\"}}lost{{end}}{{if}}"));
  EXPECT_EQ(*executeTemplate(set, "t", Value{}), "kept");
}

TEST(Errors, ParseErrorsNameTheTemplateAndLine) {
  struct {
    const char* text;
    const char* want;
  } cases[] = {
      {"{{define \"t\"}}\n\n{{.A}\n{{end}}", "template \"t\" line 3: unexpected \"}\" in action"},
      {"{{define \"t\"}}\n{{if .A}}x",
       "template \"t\" line 2: unexpected end of text: {{if}} from line 2 is not closed"},
      {"{{define \"t\"}}x",
       "template \"t\" line 1: unexpected end of text: {{define \"t\"}} from line 1 is not closed"},
      {"\n{{end}}", "template \"file.tmpl\" line 2: unexpected {{end}}"},
      {"{{define \"t\"}}{{else}}{{end}}", "template \"t\" line 1: unexpected {{else}}"},
      {"{{define \"t\"}}\n{{frob .A}}{{end}}",
       "template \"t\" line 2: function \"frob\" not defined"},
      {"{{define \"t\"}}{{ne .A}}{{end}}",
       "template \"t\" line 1: wrong number of args for ne: got 1"},
      {"{{define \"t\"}}{{.A .B}}{{end}}",
       "template \"t\" line 1: can't give argument to non-function"},
      {"{{define \"t\"}}{{}}{{end}}", "template \"t\" line 1: missing value for command"},
      {"{{define \"t\"}}{{\"abc}}{{end}}", "template \"t\" line 1: unterminated quoted string"},
      {"{{define \"t\"}}{{.A", "template \"t\" line 1: unclosed action"},
      {"{{define \"t\"}}{{.A \n", "template \"t\" line 1: unclosed action"},
      {"{{define \"t\"}}{{/* x */ .A}}{{end}}",
       "template \"t\" line 1: comment ends before closing delimiter"},
      {"{{define \"t\"}}{{/* x }}{{end}}", "template \"t\" line 1: unclosed comment"},
      {"{{define \"t\"}}{{define \"u\"}}{{end}}{{end}}",
       "template \"t\" line 1: unexpected {{define}} inside a template"},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.text), c.want) << c.text;
}

// The messages quote the expression as it was written. A name missing in a {{template}} action is
// reported with that action's template and line, while a missing name passed in by the caller has
// no line to give.
TEST(Errors, ExecutionErrorsNameTheTemplateAndLine) {
  EXPECT_EQ(errorOf("{{define \"index\"}}\n\n{{template \"frontmatter\" .}}{{end}}", "index"),
            "template \"index\" line 3: \"frontmatter\" is undefined");
  EXPECT_EQ(errorOf("{{define \"t\"}}x{{end}}", "frontmatter"),
            "template \"frontmatter\" is undefined");
  EXPECT_EQ(errorOf("{{define \"t\"}}\n{{.FrontMatter.Nope}}{{end}}"),
            "template \"t\" line 2: can't evaluate field Nope in .FrontMatter");
  EXPECT_EQ(errorOf("{{define \"t\"}}{{range .FrontMatter.Title}}{{end}}{{end}}"),
            "template \"t\" line 1: range can't iterate over .FrontMatter.Title");
  EXPECT_EQ(errorOf("{{define \"t\"}}{{if eq .Body .FrontMatter}}{{end}}{{end}}"),
            "template \"t\" line 1: incompatible types for comparison in eq .Body .FrontMatter");
  // A template that calls itself would not end, so calls are limited to a depth of 1000. That
  // limit concerns template calls, not nested blocks, as the test below shows.
  EXPECT_EQ(errorOf("{{define \"t\"}}{{template \"t\" .}}{{end}}"),
            "template \"t\" line 1: exceeded maximum template depth (1000)");
}

// Uses 100000 nested blocks, enough to exhaust an ordinary call stack if each level took a stack
// frame.
TEST(Nesting, DeepTemplatesNeedNoDeepStack) {
  // Deeply nested blocks parse and execute without recursion.
  constexpr int depth = 100000;
  std::string text = "{{define \"t\"}}";
  for (int i = 0; i < depth; ++i) text += "{{if .Body}}";
  text += "x";
  for (int i = 0; i < depth; ++i) text += "{{end}}";
  // Closes the define itself, after the loop has closed one {{if}} per level. The body is not
  // empty, so each condition holds and the innermost "x" is the whole output.
  text += "{{end}}";
  EXPECT_EQ(ok(text), "x");
}

}  // namespace
}  // namespace quirel::page
