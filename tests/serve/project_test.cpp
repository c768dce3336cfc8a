/*
 * Drives a project through a full build, a change on disk and a rebuild, and checks which pages
 * come back. Each test writes its sources into a scratch directory, calls buildAll once to set the
 * starting state, then hands rebuild the changed paths. The last two tests look instead at
 * inputsOf, the list of files to watch. Pages are compared by base name and order, since their
 * full paths depend on the scratch directory.
 */
#include "serve/project.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "log/log.h"
#include "scratch_dir.h"
#include "settings/config.h"

namespace quirel::serve {
namespace {

namespace fs = std::filesystem;

// A one-pixel PNG.
const std::string kPixel(
    "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\1\0\0\0\1\x08\x06\0\0\0\x1f\x15\xc4\x89\0\0\0\rIDATx\x9c"
    "c\xf8\xff\xff?\0\x05\xfe\x02\xfe\xa7\x35\x81\x84\0\0\0\0IEND\xae\x42\x60\x82",
    67);

// The settings file is left unset; a test that needs one assigns it afterwards. The mode matters
// for collections and stays empty for plain documents.
Project makeProject(const Config& config, ProjectKind kind, std::vector<std::string> documents,
                    std::string mode = "") {
  Project project;
  project.config = config;
  project.kind = kind;
  project.documents = std::move(documents);
  project.mode = std::move(mode);
  return project;
}

class ProjectTest : public ::testing::Test {
 protected:
  Config config;
  void SetUp() override {
    dir = test_support::makeScratchDir("project");
    // Output goes below the scratch directory, so TearDown removes it along with the sources.
    config.OutputDirectory = (dir / "out").string();
    log::resetForTesting();
    log::captureForTesting(&log_);
  }
  void TearDown() override {
    // The log was given the address of log_, so it is reset while the fixture still exists.
    log::resetForTesting();
    fs::remove_all(dir);
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  // Parent folders are not created, so names must lie directly in the scratch directory. The
  // stream closes within the statement, which puts the new bytes on disk before a rebuild reads
  // them.
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
  }
  // The base names of the pages, in the order they came.
  static std::vector<std::string> names(const std::vector<BuiltPage>& pages) {
    std::vector<std::string> out;
    for (const BuiltPage& page : pages) out.push_back(fs::path(page.path).filename().string());
    return out;
  }

  fs::path dir;
  std::string log_;
};

TEST_F(ProjectTest, DocumentsRenderAgainOnlyWhenTheirOwnFilesChange) {
  write("a.md", "# A\n\n![dot](dot.png)\n");
  write("b.md", "# B\n");
  write("dot.png", kPixel);
  Project project = makeProject(config, ProjectKind::Documents, {path("a.md"), path("b.md")});
  auto first = buildAll(project);
  ASSERT_EQ(names(first), (std::vector<std::string>{"a.html", "b.html"}));
  // The image is embedded in the page as data, which is why a.html has to follow changes to
  // dot.png.
  EXPECT_NE(first[0].text.find("data:image/png;base64,"), std::string::npos) << log_;

  // A second save of the same bytes, as editors do, renders nothing.
  EXPECT_TRUE(rebuild(project, {path("a.md")}).empty());

  write("b.md", "# B changed\n");
  auto changed = rebuild(project, {path("b.md")});
  ASSERT_EQ(names(changed), std::vector<std::string>{"b.html"});
  EXPECT_NE(changed[0].text.find("B changed"), std::string::npos);

  // The extra bytes change the file's content but leave its beginning as it was. Only a.md shows
  // the image, so b.html must not come back.
  write("dot.png", kPixel + "trailing");
  EXPECT_EQ(names(rebuild(project, {path("dot.png")})), std::vector<std::string>{"a.html"});

  // Unknown files (an override folder, the settings) render everything.
  EXPECT_EQ(names(rebuild(project, {path("templates/page.tmpl")})),
            (std::vector<std::string>{"a.html", "b.html"}));
}

TEST_F(ProjectTest, BrokenDocumentGivesAnErrorThenRecovers) {
  write("a.md", "# A\n");
  Project project = makeProject(config, ProjectKind::Documents, {path("a.md")});
  ASSERT_FALSE(buildAll(project)[0].error);
  fs::remove(dir / "a.md");
  // A document that cannot be read still yields its page, with the error in place of a usable
  // text, and the project must remain able to rebuild once the file returns.
  auto broken = rebuild(project, {path("a.md")});
  ASSERT_EQ(broken.size(), 1u);
  ASSERT_TRUE(broken[0].error);
  EXPECT_NE(broken[0].error->message.find("a.md"), std::string::npos) << broken[0].error->message;
  write("a.md", "# A is back\n");
  auto back = rebuild(project, {path("a.md")});
  ASSERT_EQ(back.size(), 1u);
  EXPECT_FALSE(back[0].error);
  EXPECT_NE(back[0].text.find("A is back"), std::string::npos);
}

TEST_F(ProjectTest, CollectionsRebuildTheSectionOrTheWhole) {
  write("one.md", "# One\n");
  write("two.md", "# Two\n");
  write("_index.md",
        "---\ntitle: Book\ncollection_title: Book\n---\n- [One](one.md)\n- [Two](two.md)\n");
  struct Case {
    std::string mode, changed;
    std::vector<std::string> pages;
  } cases[] = {
      {"separated", "two.md", {"two.html"}},
      {"separated", "_index.md", {"one.html", "two.html", "index.html"}},
      {"combined", "two.md", {"index.html"}},
      {"combined", "_index.md", {"index.html"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode + " " + c.changed);
    // Each case starts from a new project and a full build. Lines appended by earlier cases stay
    // in the files, but this build has already taken them in.
    Project project = makeProject(config, ProjectKind::Collection, {path("_index.md")}, c.mode);
    auto first = buildAll(project);
    // Separated mode gives one page for each of the two sections plus the index, three in all;
    // combined mode puts everything on one page.
    EXPECT_EQ(first.size(), c.mode == "combined" ? 1u : 3u);
    // The text has to differ, because a rebuild with unchanged bytes returns no pages.
    std::ofstream(dir / c.changed, std::ios::app) << "\nMore text.\n";
    auto pages = rebuild(project, {path(c.changed)});
    EXPECT_EQ(names(pages), c.pages);
    for (const BuiltPage& page : pages) EXPECT_FALSE(page.error) << page.error->message;
  }
}

TEST_F(ProjectTest, WatchListHoldsSourcesImagesAndSettings) {
  write("one.md", "# One\n\n![a](img/a.png) ![web](https://example.org/b.png)\n");
  write("_index.md", "- [One](one.md)\n");
  Project project = makeProject(config, ProjectKind::Collection, {path("_index.md")}, "separated");
  // This test writes neither config.yaml nor img/a.png, yet both must be listed.
  project.settingsFile = path("config.yaml");
  buildAll(project);
  WatchList list = inputsOf(project);
  for (const char* name : {"_index.md", "one.md", "img/a.png", "config.yaml"}) {
    EXPECT_NE(std::find(list.files.begin(), list.files.end(), path(name)), list.files.end())
        << name;
  }
  // The exact count shows that the image with a web address is not among the watched files.
  EXPECT_EQ(list.files.size(), 4u);
}

TEST_F(ProjectTest, WatchListHoldsTheAddedStylesheets) {
  write("one.md", "# One\n");
  // The stylesheets have to be set before makeProject, which assigns the config to the project.
  config.StyleAdd = {path("house.css"), path("print.css")};
  Project project = makeProject(config, ProjectKind::Documents, {path("one.md")});
  buildAll(project);
  WatchList list = inputsOf(project);
  for (const char* name : {"one.md", "house.css", "print.css"}) {
    EXPECT_NE(std::find(list.files.begin(), list.files.end(), path(name)), list.files.end())
        << name;
  }
}

}  // namespace
}  // namespace quirel::serve
