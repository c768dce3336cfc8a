/*
 * Renders small documents under different look settings and checks what reaches the page. Each
 * test writes its documents, stylesheets or templates into the fixture's folder, runs the program
 * there and reads the page back, searching its CSS or markup for the effect of the setting.
 * Standard error is checked too: the tests take "! " in it as the sign of a complaint, so a
 * setting that is accepted must leave none. The cases of a table share one folder, so each writes
 * its settings anew before its run.
 */
#include <string>
#include <vector>

#include "cli_fixture.h"

// The settings and commands that change a page's look: added stylesheets,
// single templates, the exported theme and the accent and font settings.
namespace quirel::e2e {
namespace {

// The stylesheets of a page: everything between <style> and </style>.
std::string styles(const std::string& page) {
  // The blocks are joined in page order, so a search through the result can also check which
  // stylesheet comes first.
  std::string css;
  for (size_t at = page.find("<style>"); at != std::string::npos;
       at = page.find("<style>", at + 1)) {
    const size_t end = page.find("</style>", at);
    // 7 is the length of "<style>". For "<style>a{}</style>" at position 0 the end tag is found at
    // 10, so three characters from position 7 are taken: "a{}".
    css += page.substr(at + 7, end - at - 7);
  }
  return css;
}

TEST_F(Cli, StyleAddComesAfterTheBuiltInStylesInOrder) {
  write("a.css", "a{color:rgb(1,2,3)}");
  write("b.css", "a{color:rgb(4,5,6)}");
  write("notes/own.css", "p{margin:7px}");
  write("notes/talk.md", "---\ntitle: T\nstyle_add: own.css\n---\n# T\n\ntext\n");
  // A document's paths start from its own folder: own.css lies beside it, and ../b.css is the file
  // one level up.
  write("notes/listed.md", "---\nstyle_add: [own.css, ../b.css]\n---\ntext\n");
  struct Case {
    std::string file;  // settings file under HOME/.quirel
    std::string settings;
    std::string document;
    std::vector<std::string> inOrder;
  };
  // The cases go through four settings formats and several ways to write a list. "@media print"
  // stands for the built-in styles, which must come first; then follow the settings' files in the
  // order listed, even b before a, and last the document's own.
  const Case cases[] = {
      {"config.yaml",
       "style_add: [a.css, b.css]\n",
       "notes/talk.md",
       {"@media print", "rgb(1,2,3)", "rgb(4,5,6)", "margin:7px"}},
      {"config.json",
       "{\"style_add\": [\"b.css\", \"a.css\"]}",
       "notes/talk.md",
       {"@media print", "rgb(4,5,6)", "rgb(1,2,3)", "margin:7px"}},
      {"config.toml",
       "style_add = [\"a.css\"]\n",
       "notes/listed.md",
       {"@media print", "rgb(1,2,3)", "margin:7px", "rgb(4,5,6)"}},
      {"config.properties",
       "style_add = b.css, a.css\n",
       "notes/talk.md",
       {"@media print", "rgb(4,5,6)", "rgb(1,2,3)", "margin:7px"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + ": " + c.settings);
    write(".quirel/" + c.file, c.settings);
    // The files of earlier cases stay in the folder, so -c names the one that counts.
    Finished r = quirel({"-c", ".quirel/" + c.file, "render", c.document});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("! "), std::string::npos) << r.err;
    // The page takes the document's name without its folder: notes/talk.md becomes talk.html in
    // the working directory.
    const std::string page = read(std::string(fs::path(c.document).stem()) + ".html");
    const std::string css = styles(page);
    size_t at = 0;
    for (const std::string& piece : c.inOrder) {
      // Each search begins where the last piece was found, so a piece that exists only further up
      // is not found and the wrong order fails.
      at = css.find(piece, at);
      ASSERT_NE(at, std::string::npos) << piece;
    }
  }
}

TEST_F(Cli, StyleAddThatIsMissingIsWarnedAboutAndLeftOut) {
  write("talk.md", kTalk);
  write("a.css", "a{color:rgb(1,2,3)}");
  // The missing file stands first, so finding the rule of a.css shows that one bad entry does not
  // drop the rest of the list.
  write(".quirel/config.yaml", "style_add: gone.css, a.css\n");
  Finished r = quirel({"render", "talk.md"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("added stylesheet not found path=gone.css"), std::string::npos) << r.err;
  EXPECT_NE(styles(read("talk.html")).find("rgb(1,2,3)"), std::string::npos);
  // --strict turns the same warning into a failed run.
  EXPECT_EQ(quirel({"--strict", "render", "talk.md"}).status, 1);
}

TEST_F(Cli, AccentAndFontsBecomeCustomProperties) {
  write("talk.md", kTalk);
  struct Case {
    std::string settings;
    std::string rule;  // empty: no rule, and the error names the key
    std::string errorKey;
  };
  // A font name such as Georgia is put in double quotes, whatever quotes the setting used, while
  // the generic serif stays bare. The last two values hold a brace or a quote that would end the
  // declaration early and let text through as CSS of its own; they must be refused.
  const Case cases[] = {
      {"accent_color: \"#2a6f97\"\n", ":root{--accent:#2a6f97}", ""},
      {"accent_color: oklch(0.5 0.1 250)\nfont_body: Georgia\nfont_heading: serif\n",
       ":root{--accent:oklch(0.5 0.1 250);--font-body:\"Georgia\";--font-heading:serif}", ""},
      {"font_heading: \"'Open Sans'\"\n", ":root{--font-heading:\"Open Sans\"}", ""},
      {"accent_color: red;}body{display:none\n", "", "accent_color"},
      {"font_body: \"Georgia\\\", x\"\n", "", "font_body"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    write(".quirel/config.yaml", c.settings);
    Finished r = quirel({"render", "talk.md"});
    // A refused value does not fail the run: the page is still made, without the rule, and the
    // error names the key.
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string css = styles(read("talk.html"));
    if (c.rule.empty()) {
      EXPECT_EQ(css.find(":root{--accent"), std::string::npos);
      EXPECT_EQ(css.find("}body{display:none"), std::string::npos);
      EXPECT_NE(r.err.find("could not unmarshal config"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(c.errorKey + ": "), std::string::npos) << r.err;
    } else {
      EXPECT_NE(css.find(c.rule), std::string::npos) << css.substr(0, 300);
      EXPECT_EQ(r.err.find("! "), std::string::npos) << r.err;
    }
  }
}

TEST_F(Cli, ColorSchemeFromSettingsAndFrontMatter) {
  write("plain.md", kTalk);
  write("night.md", "---\ncolor_scheme: dark\n---\n# Night\n");
  write("wrong.md", "---\ncolor_scheme: dusk\n---\n# Wrong\n");
  struct Case {
    std::string settings;
    std::string document;
    std::string meta;     // the color-scheme meta's content
    std::string problem;  // in the log, when the value is refused
  };
  // With no setting or with auto the page offers both schemes, "light dark". Capitals do not
  // matter, and front matter wins over the settings. A refused value falls back one step: dusk in
  // the settings gives the default, dusk in the front matter gives the settings' light.
  const Case cases[] = {
      {"", "plain.md", "light dark", ""},
      {"color_scheme: auto\n", "plain.md", "light dark", ""},
      {"color_scheme: Light\n", "plain.md", "light", ""},
      {"color_scheme: dark\n", "plain.md", "dark", ""},
      {"color_scheme: light\n", "night.md", "dark", ""},
      {"color_scheme: dusk\n", "plain.md", "light dark", "color_scheme: cannot use \"dusk\""},
      {"color_scheme: light\n", "wrong.md", "light",
       "color_scheme in the front matter: cannot use \"dusk\" as a colour scheme"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings + c.document);
    // The previous case's file is removed, so the case without settings runs with no file at all.
    // Removing a file that is not there is no error.
    fs::remove(dir / ".quirel/config.yaml");
    if (!c.settings.empty()) write(".quirel/config.yaml", c.settings);
    Finished r = quirel({"render", c.document});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string page = read(std::string(fs::path(c.document).stem()) + ".html");
    EXPECT_NE(page.find("<meta name=\"color-scheme\" content=\"" + c.meta + "\">"),
              std::string::npos);
    if (c.problem.empty()) {
      EXPECT_EQ(r.err.find("! "), std::string::npos) << r.err;
    } else {
      EXPECT_NE(r.err.find(c.problem), std::string::npos) << r.err;
    }
  }
}

TEST_F(Cli, OneTemplateReplacesOnlyItself) {
  write("talk.md", "---\nauthor: Ada\n---\n# Talk\n\ntext\n");
  write("mine/frontmatter.tmpl",
        "{{define \"frontmatter\"}}<p class=\"byline\">by {{.FrontMatter.Author}}</p>{{end}}");
  write(".quirel/config.yaml", "tmpl_path: mine/*\n");
  Finished r = quirel({"render", "talk.md"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("! "), std::string::npos) << r.err;
  const std::string page = read("talk.html");
  EXPECT_NE(page.find("<p class=\"byline\">by Ada</p>"), std::string::npos);
  // The built-in block's class must be gone, which shows that the new template took its place and
  // was not added to it.
  EXPECT_EQ(page.find("class=\"frontmatter\""), std::string::npos);
  // The rest of the page is the built-in index template's.
  EXPECT_NE(page.find("id=\"btnPresenter\""), std::string::npos);
}

TEST_F(Cli, ATemplateThatDoesNotParseFailsTheRunAndKeepsThePage) {
  write("talk.md", kTalk);
  ASSERT_EQ(quirel({"render", "talk.md"}).status, 0);
  // This page was made before the broken template existed. The failed run must leave it exactly as
  // it is.
  const std::string before = read("talk.html");
  // The "if" without a condition is on the third line of the file, the line the message has to
  // name.
  write("mine/frontmatter.tmpl", "{{define \"frontmatter\"}}\n<p>\n{{if}}\n</p>{{end}}{{end}}\n");
  write(".quirel/config.yaml", "tmpl_path: mine/*.tmpl\n");
  Finished r = quirel({"render", "talk.md"});
  EXPECT_EQ(r.status, 1);
  // The log line quotes the message, so its inner quotes are escaped.
  EXPECT_NE(r.err.find(R"(mine/frontmatter.tmpl: template \"frontmatter\" line 3: missing value)"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("file=talk.md"), std::string::npos) << r.err;
  EXPECT_EQ(read("talk.html"), before);
}

TEST_F(Cli, AnExportedThemeMakesTheBuiltInPage) {
  write("talk.md",
        "---\ntitle: Talk\nauthor: Ada\n---\n# Talk\n\nSee [this](https://example.org)[^1].\n\n"
        "```js\nlet x = 1;\n```\n\n[^1]: A note.\n");
  // The page made without an exported theme is the reference for the comparison below, so it goes
  // into a folder of its own.
  ASSERT_EQ(quirel({"render", "-o", "builtin", "talk.md"}).status, 0);

  Finished exported = quirel({"theme", "export", "my theme"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_NE(exported.err.find("exported the theme into my theme (9 files)"), std::string::npos)
      << exported.err;
  const std::vector<std::string> folders = {"README.md", "config.yaml", "scripts", "styles",
                                            "templates"};
  EXPECT_EQ(entries("my theme"), folders);
  // Readable files, not the compact ones the page carries.
  EXPECT_NE(read("my theme/styles/base.css").find("/* ---------- Palette"), std::string::npos);
  // A line break followed by two spaces shows that the script kept its indentation.
  EXPECT_NE(read("my theme/scripts/script.js").find("\n  "), std::string::npos);

  Finished themed = quirel({"-c", "my theme/config.yaml", "render", "-o", "themed", "talk.md"});
  ASSERT_EQ(themed.status, 0) << themed.err;
  EXPECT_EQ(themed.err.find("! "), std::string::npos) << themed.err;
  // The pages must be equal to the last byte. Since the exported files are readable and the
  // built-in page is compact, unedited files have to come out in the compact form again.
  EXPECT_EQ(read("themed/talk.html"), read("builtin/talk.html"));

  // An edited file is the page's from then on, as written.
  write("my theme/styles/web.css", read("my theme/styles/web.css") + "\n.edited{color:red}\n");
  ASSERT_EQ(quirel({"-c", "my theme/config.yaml", "render", "-o", "themed", "talk.md"}).status, 0);
  const std::string edited = read("themed/talk.html");
  EXPECT_NE(edited.find(".edited{color:red}"), std::string::npos);
  // The comment headings are still there, so an edited stylesheet is not compacted.
  EXPECT_NE(edited.find("/* ---------- "), std::string::npos);

  // A second export into the same folder overwrites nothing.
  const std::string settings = read("my theme/config.yaml");
  // The template now differs from the exported one, so an export that wrote over it would show.
  // The settings file, unchanged, is compared as well.
  write("my theme/templates/index.tmpl", "mine");
  Finished again = quirel({"theme", "export", "my theme"});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("exists already"), std::string::npos) << again.err;
  EXPECT_EQ(read("my theme/templates/index.tmpl"), "mine");
  EXPECT_EQ(read("my theme/config.yaml"), settings);
}

}  // namespace
}  // namespace quirel::e2e
