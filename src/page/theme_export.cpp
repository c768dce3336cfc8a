/*
 * Writes the built-in theme into a folder as editable files, with a README and a settings file
 * that points at them. All contents are first collected in memory, then every target is checked
 * for an existing file, and only then does writing begin. A missing built-in file or a name
 * already taken therefore stops the export before the disk is touched. The file table, the README
 * text and the settings keys name the same files and have to change together.
 */
#include "page/theme_export.h"

#include <filesystem>
#include <system_error>

#include "common/file.h"
#include "common/path.h"
#include "page/builtin_files.h"

namespace quirel::page {
namespace {

namespace fs = std::filesystem;

// Each exported file and the built-in file it comes from.
struct ThemeFile {
  // Joined to the export folder to give the target. It can differ from the built-in name, as the
  // styles and the script lie under sources/assets there.
  std::string_view path;  // under the theme's folder
  std::string_view builtin;
};

// The order here is the order of writing and of the returned paths. A file added here is exported,
// but config.yaml names it only if settingsFile does too; templates are covered by its "*.tmpl"
// pattern.
constexpr ThemeFile kThemeFiles[] = {
    {"templates/index.tmpl", "templates/index.tmpl"},
    {"templates/frontmatter.tmpl", "templates/frontmatter.tmpl"},
    {"templates/cover.tmpl", "templates/cover.tmpl"},
    {"styles/base.css", "sources/assets/styles/base.css"},
    {"styles/web.css", "sources/assets/styles/web.css"},
    {"styles/print.css", "sources/assets/styles/print.css"},
    {"scripts/script.js", "sources/assets/scripts/script.js"},
};

// The raw string ends at the first closing parenthesis directly followed by a double quote, so the
// text must not contain that pair. Quotes and backslashes elsewhere need no escaping.
constexpr std::string_view kReadme = R"(# A quirel theme

These files are quirel's built-in templates, stylesheets and reader script,
to change as you like. `config.yaml` names them; render with it:

    quirel -c THEME/config.yaml render talk.md

Unchanged, they make exactly the built-in page. Copy the settings of your own
settings file into `config.yaml`, or its theme keys into yours. To change a
few rules only, a `style_add` stylesheet is simpler than editing these.

## Templates

A template file holds `{{define "NAME"}}...{{end}}` blocks; each replaces
the built-in template of its name, and the templates you leave out stay
built-in, so `templates/` may keep just the file you change.

| Template | When it is used | What it receives |
|---|---|---|
| `index` (index.tmpl) | every page: the whole HTML document | `.Title`, `.FrontMatter`, `.Body`, `.ToC`, `.Footnotes`, `.CollectionPage`, `.PageBreak`, `.PrintNotes`, `.ColorScheme`, `.Lang`, `.Labels`, `.Previous`, `.Next`, `.Pager`, `.SearchPage`, `.BaseStyle`, `.OutputStyle`, `.MarkupStyle`, `.Script`, `.Paged`, `.Math`, `.Search` |
| `frontmatter` (frontmatter.tmpl) | the metadata block after a page's first level-1 heading (at the top when there is none) | `.FrontMatter` |
| `cover` (cover.tmpl) | the cover page of a collection (`quirel bind`) | `.FrontMatter` with `.Sections` (each `.Name`, `.Path`), `.Body`: the index's text |

`.FrontMatter` holds `.Title`, `.Author`, `.Date`, `.Location`,
`.Description` and `.CollectionTitle` as written in the front matter.
`.Body`, `.ToC` (the table of contents) and `.Footnotes` are HTML; `.Title`
is the page's title; `.CollectionPage` the page the collection title links
to; `.PageBreak` is `h1`, `h2` or `none`; `.PrintNotes` is true when the
speaker notes are printed; `.ColorScheme` is the content of the page's
`color-scheme` meta, which the script reads. `.Lang` is the page's language
tag and `.Labels` its own words by name (`.Labels.contents`). In a
collection, `.Previous` and `.Next` are the neighbouring pages (each `.Name`,
`.Path`; an empty `.Path` where there is none), `.Pager` is true when there
is either, and `.SearchPage` is the page whose search box the search button
opens. `.BaseStyle` (styles/base.css with the fonts),
`.OutputStyle` (styles/web.css, the paper size, styles/print.css and the
`style_add` files), `.Script` (scripts/script.js) and `.Paged` (the
paged-media polyfill) are the page's styles and scripts. `.MarkupStyle`
and `.Math` (the formulas' styles and engine) are empty unless the page
uses that markup, and `.Search` (the search engine with the collection's
text) is empty except on the page that carries the search.

## Stylesheets and script

- `styles/base.css`: the palette (every colour as a custom property, with
  its dark values), the font faces and the typography shared by screen and
  print;
- `styles/web.css`: the reading view, its buttons, contents and panels;
- `styles/print.css`: the printed pages, inside `@media print`;
- `scripts/script.js`: the keys, buttons, contents, presenter view,
  printing and the switch between light and dark.
)";

// A YAML text in double quotes.
std::string yamlText(std::string_view text) {
  // Quotes and backslashes get a backslash in front, as YAML's double-quoted form requires: a"b
  // becomes "a\"b". Other characters are copied as they are.
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Expects the absolute folder, since the paths go into the file as joined here. For /home/me/t the
// base style line reads base_style_path: "/home/me/t/styles/base.css".
std::string settingsFile(const std::string& folder) {
  auto at = [&](std::string_view file) { return yamlText(path::join(folder, file)); };
  return "# quirel settings that use the theme of this folder.\n"
         "tmpl_path: " +
         at("templates/*.tmpl") + "\n" + "base_style_path: " + at("styles/base.css") + "\n" +
         "web_style_path: " + at("styles/web.css") + "\n" +
         "print_style_path: " + at("styles/print.css") + "\n" +
         "js_path: " + at("scripts/script.js") + "\n" +
         "# The paged-media polyfill stays built-in.\n"
         "paged_path: \"\"\n";
}

}  // namespace

Result<std::vector<std::string>> exportTheme(const std::string& folder) {
  std::error_code error;
  // A relative folder is resolved against the current directory now, so that config.yaml works
  // later from any other one. The folder need not exist yet.
  const fs::path absolute = fs::absolute(folder, error);
  if (error) return fail("theme folder " + folder + ": " + error.message());
  // The same root builds the target paths and the settings, which keeps config.yaml naming exactly
  // the files written.
  const std::string root = path::clean(absolute.string());

  // Targets paired with their contents, complete before the check below. That check looks at the
  // link itself and does not follow it, so even a dangling symbolic link counts as a file already
  // there.
  std::vector<std::pair<std::string, std::string>> files;
  for (const ThemeFile& file : kThemeFiles) {
    auto bytes = readBuiltin(file.builtin);
    if (!bytes) return std::unexpected(bytes.error());
    files.emplace_back(path::join(root, file.path), std::string(*bytes));
  }
  files.emplace_back(path::join(root, "README.md"), std::string(kReadme));
  // Last in the list, and writing stops at the first failure, so a config.yaml made here means
  // that the files it names were written before it.
  files.emplace_back(path::join(root, "config.yaml"), settingsFile(root));

  // Nothing is written over: a theme already there may hold the writer's work.
  for (const auto& [file, bytes] : files)
    if (fs::exists(fs::symlink_status(file, error)))
      return fail("theme export: " + file + " exists already; choose an empty folder");

  std::vector<std::string> written;
  for (const auto& [file, bytes] : files) {
    // An existing folder is no error for create_directories, so only the error code is tested and
    // not the returned bool.
    fs::create_directories(path::dirName(file), error);
    if (error) return fail("mkdir " + path::dirName(file) + ": " + error.message());
    if (auto s = replaceFile(file, bytes); !s) return std::unexpected(s.error());
    // Only a full export returns these paths. After a failure midway the files already written
    // stay in the folder, and the caller receives just the error.
    written.push_back(file);
  }
  return written;
}

}  // namespace quirel::page
