#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "common/base64.h"
#include "common/file.h"
#include "log/log.h"
#include "page/assets.h"
#include "page/builtin_files.h"
#include "page/presentation.h"
#include "page/template.h"
#include "scratch_dir.h"
#include "settings/labels.h"

namespace quirel::page {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view templatesWarning = "override templates not found, using embedded";
constexpr std::string_view assetWarning = "override asset not found, using embedded";

class OverrideFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = quirel::test_support::makeScratchDir("page");
    log::resetForTesting();
    log::captureForTesting(&log_);
  }
  void TearDown() override {
    log::resetForTesting();
    fs::remove_all(dir_);
  }

  std::string write(const std::string& name, std::string_view text) {
    fs::path p = dir_ / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  std::string in(const std::string& pattern) const { return (dir_ / pattern).string(); }

  fs::path dir_;
  std::string log_;
};

// "override" when the set came from the files written by the test, "builtin"
// for the embedded set.
std::string whichSet(const Result<TemplateSet>& set) {
  if (!set) return "error: " + set.error().message;
  presentationData data;
  auto out = executeTemplate(*set, "frontmatter", toValue(data));
  if (!out) return "error: " + out.error().message;
  if (out->find("class=\"frontmatter\"") != std::string::npos) return "builtin";
  return *out;
}

TEST_F(OverrideFiles, PatternsChooseTheTemplateFiles) {
  write("a.tmpl", "{{define \"frontmatter\"}}from a{{end}}");
  write("b.tmpl", "{{define \"frontmatter\"}}from b{{end}}");
  write("c.html", "{{define \"frontmatter\"}}from c{{end}}");
  write(".hidden", "{{define \"frontmatter\"}}hidden{{end}}");
  struct {
    std::string pattern;
    std::string want;
  } cases[] = {
      {in("*"), "from c"},  // every match in name order; the last definition wins
      {in("**"), "from c"},        {in("*hidden"), "hidden"}, {in("*.tmpl"), "from b"},
      {in("?.tmpl"), "from b"},    {in("[a]*"), "from a"},    {in("[!b].*"), "from c"},
      {in("*.html"), "from c"},    {in("*.none"), "builtin"}, {in("["), "builtin"},
      {dir_.string(), "override"},  // the folder itself is a match that cannot be read
  };
  for (const auto& c : cases) {
    log_.clear();
    auto got = whichSet(loadTemplates(c.pattern));
    if (c.want == "override") {
      EXPECT_EQ(got, "builtin") << c.pattern;
    } else {
      EXPECT_EQ(got, c.want) << c.pattern;
    }
    bool warned = log_.find(templatesWarning) != std::string::npos;
    EXPECT_EQ(warned, got == "builtin") << c.pattern << "\n" << log_;
    if (warned) {
      EXPECT_NE(log_.find(c.pattern), std::string::npos) << log_;
    }
  }
}

TEST_F(OverrideFiles, ASubFolderRefusesTheWholeSet) {
  write("a.tmpl", "{{define \"frontmatter\"}}from a{{end}}");
  write("sub/b.tmpl", "{{define \"frontmatter\"}}from sub{{end}}");
  EXPECT_EQ(whichSet(loadTemplates(in("**"))), "builtin");
  EXPECT_NE(log_.find(templatesWarning), std::string::npos);
  log_.clear();
  // A pattern that leaves the sub-folder out is fine, and "*" never descends.
  EXPECT_EQ(whichSet(loadTemplates(in("*.tmpl"))), "from a");
  EXPECT_EQ(log_, "");
}

TEST_F(OverrideFiles, AFileThatDoesNotParseIsAnErrorNamingItsLine) {
  write("a.tmpl", "{{define \"frontmatter\"}}from a{{end}}");
  std::string broken = write("b.tmpl", "\n{{define \"frontmatter\"}}\n{{if}}{{end}}");
  auto set = loadTemplates(in("*"));
  ASSERT_FALSE(set);
  EXPECT_EQ(set.error().message,
            broken + ": template \"frontmatter\" line 3: missing value for command");
  EXPECT_EQ(log_, "");
}

TEST_F(OverrideFiles, TemplatesLeftOutStayBuiltIn) {
  write("frontmatter.tmpl", "{{define \"frontmatter\"}}mine{{end}}");
  auto set = loadTemplates(in("*"));
  ASSERT_TRUE(set) << set.error().message;
  EXPECT_EQ(whichSet(set), "mine");
  auto builtin = builtinTemplates();
  // The sets share the templates the writer left alone, never the one replaced.
  EXPECT_EQ(whichSet(builtin), "builtin");
  presentationData data;
  // The page's own words, as every page has them.
  for (const settings::Label& word : settings::labelNames()) {
    data.Labels.emplace_back(word.name, word.english);
  }
  auto index = executeTemplate(*set, "index", toValue(data));
  ASSERT_TRUE(index);
  EXPECT_EQ(*index, *executeTemplate(*builtin, "index", toValue(data)));
  // The built-in cover calls the writer's metadata block.
  auto cover = executeTemplate(*set, "cover", toValue(data));
  ASSERT_TRUE(cover);
  EXPECT_NE(cover->find("<div class=\"cover\">"), std::string::npos);
  EXPECT_NE(cover->find("mine"), std::string::npos);
}

TEST_F(OverrideFiles, AnExportedSourceGivesTheCompactBuiltInFile) {
  auto source = readBuiltin("sources/assets/styles/web.css");
  auto compact = readBuiltin("assets/styles/web.css");
  ASSERT_TRUE(source && compact);
  EXPECT_EQ(*loadAsset(write("web.css", *source), "assets/styles/web.css"), *compact);
  // One byte more is the writer's file.
  std::string edited = std::string(*source) + " ";
  EXPECT_EQ(*loadAsset(write("edited.css", edited), "assets/styles/web.css"), edited);
}

TEST_F(OverrideFiles, AnEmptyPatternUsesTheBuiltInSetSilently) {
  EXPECT_EQ(whichSet(loadTemplates("")), "builtin");
  EXPECT_EQ(log_, "");
}

TEST_F(OverrideFiles, AssetsComeFromTheOverrideOrTheBuiltInTree) {
  std::string css = write("my.css", "p { color: red }");
  auto builtin = readBuiltin("assets/styles/web.css");
  ASSERT_TRUE(builtin);

  EXPECT_EQ(*loadAsset(css, "assets/styles/web.css"), "p { color: red }");
  EXPECT_EQ(log_, "");

  EXPECT_EQ(*loadAsset("", "assets/styles/web.css"), *builtin);
  EXPECT_EQ(log_, "");

  std::string missing = in("missing.css");
  EXPECT_EQ(*loadAsset(missing, "assets/styles/web.css"), *builtin);
  EXPECT_NE(log_.find(assetWarning), std::string::npos);
  EXPECT_NE(log_.find(missing), std::string::npos);

  log_.clear();
  EXPECT_EQ(*loadAsset(dir_.string(), "assets/styles/web.css"), *builtin);  // a folder
  EXPECT_NE(log_.find(assetWarning), std::string::npos);

  auto none = loadAsset("", "assets/styles/none.css");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message, "open assets/styles/none.css: file does not exist");
}

TEST(BuiltinFiles, HoldEveryFileThePageNeeds) {
  const std::pair<std::string_view, std::string_view> files[] = {
      {"templates/index.tmpl", "{{"},
      {"templates/cover.tmpl", "{{"},
      {"templates/frontmatter.tmpl", "{{"},
      {"assets/styles/base.css", ":root{"},
      {"assets/styles/web.css", ""},
      {"assets/styles/print.css", "@media print{"},
      {"assets/scripts/script.js", "\"use strict\";"},
      {"assets/scripts/paged.loader.js", "\"use strict\";"},
      {"assets/scripts/paged.polyfill.js.gz", "\x1f\x8b"},
      {"assets/fonts/OpenSans-Regular.woff2", "wOF2"},
      {"assets/fonts/OpenSans-Italic.woff2", "wOF2"},
      {"assets/fonts/OpenSans-Bold.woff2", "wOF2"},
      {"assets/fonts/OpenSans-BoldItalic.woff2", "wOF2"},
      {"assets/fonts/CrimsonPro-Regular.woff2", "wOF2"},
      {"assets/fonts/CrimsonPro-Italic.woff2", "wOF2"},
  };
  for (const auto& [name, start] : files) {
    auto bytes = readBuiltin(name);
    ASSERT_TRUE(bytes) << name;
    EXPECT_FALSE(bytes->empty()) << name;
    EXPECT_TRUE(bytes->starts_with(start)) << name;
  }
}

// What every page carries as Base64 is encoded by the build, once: each such
// file is its packed file's Base64 text, and the pages need all of them.
TEST(BuiltinFiles, EncodedFilesAreTheirPackedFilesInBase64) {
  std::size_t encoded = 0;
  for (const BuiltinFile& file : builtinFiles()) {
    if (!file.name.ends_with(".b64")) continue;
    ++encoded;
    std::string_view packedName = file.name.substr(0, file.name.size() - 4);
    auto packed = readBuiltin(packedName);
    ASSERT_TRUE(packed) << packedName;
    EXPECT_TRUE(file.bytes == base64Encode(*packed)) << file.name;
  }
  // The six fonts, the paged-media polyfill and the math engine.
  EXPECT_EQ(encoded, 8u);
}

// An asset kept in parts has, instead of its file, a folder of the same name
// without the extension; its source is the parts joined.
std::optional<std::string> assetSource(std::string_view name) {
  const fs::path path = fs::path(QUIREL_SOURCE_DIR) / name;
  if (fs::exists(path)) {
    auto source = readFile(path.string());
    return source ? std::optional(*source) : std::nullopt;
  }
  std::string joined;
  for (const auto& part : fs::directory_iterator(fs::path(path).replace_extension())) {
    auto source = readFile(part.path().string());
    if (!source) return std::nullopt;
    joined += *source;
  }
  return joined;
}

TEST(BuiltinFiles, StylesheetsAndScriptsAreMinified) {
  // The files under assets/ are written to be read; what goes into every page
  // is not.
  for (std::string_view name :
       {"assets/styles/base.css", "assets/styles/web.css", "assets/styles/print.css",
        "assets/scripts/script.js", "assets/scripts/paged.loader.js"}) {
    std::string_view bytes = *readBuiltin(name);
    EXPECT_EQ(bytes.find("/*"), std::string_view::npos) << name;
    EXPECT_EQ(bytes.find("\n "), std::string_view::npos) << name;
    EXPECT_EQ(bytes.find("  "), std::string_view::npos) << name;
    auto source = assetSource(name);
    ASSERT_TRUE(source) << name;
    EXPECT_LT(bytes.size(), source->size()) << name;
  }
}

TEST(BuiltinFiles, ReaderScriptHoldsEveryPart) {
  // The page's inline handlers call functions of both parts.
  std::string_view script = *readBuiltin("assets/scripts/script.js");
  for (std::string_view function : {"function init(", "function togglePresenter("})
    EXPECT_NE(script.find(function), std::string_view::npos) << function;
}
}  // namespace
}  // namespace quirel::page
