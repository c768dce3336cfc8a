/*
 * Runs preEncodeImages on parsed Markdown and checks the map it returns, from the reference as
 * written in the document to a data URI, together with the warnings for images left out. The
 * fixture captures the log in a string, so a test can compare both. Local images are small text
 * files written below the sandbox's work directory, and web images come from a LoopbackServer
 * whose handler chooses the answer by target.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <algorithm>

#include <chrono>

#include "common/base64.h"
#include "fixtures.h"
#include "images/images.h"
#include "log/log.h"
#include "loopback_server.h"
#include "markdown/parse.h"

namespace quirel::images {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::HttpResponse;
using ::testing::IsEmpty;
using testing::LoopbackServer;
using ::testing::Not;
using testing::Sandbox;
using ::testing::UnorderedElementsAre;

// Keys come in the map's own iteration order, so tests expecting several of them compare without
// regard to order.
std::vector<std::string> keysOf(const EncodedImages& images) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : images) keys.push_back(key);
  return keys;
}

// Takes the raw bytes of the file. Plain text will do as PNG content in these tests, since the
// expected type follows from the extension.
std::string pngUri(std::string_view bytes) {
  return "data:image/png;base64," + base64Encode(bytes);
}

class PreEncode : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setupLogger("info");
    // The log writes into the member from here on. TearDown detaches it before the fixture, and
    // the string with it, is destroyed.
    log::captureForTesting(&logged);
  }
  void TearDown() override { log::resetForTesting(); }

  // The Markdown itself is never written to disk: documentPath only gives the directory for
  // relative references and the name shown in warnings.
  EncodedImages encode(std::string_view markdown, const std::string& documentPath) {
    auto tree = markdown::parse(markdown, markdown::Syntax::WithFootnotes);
    return preEncodeImages(*tree, documentPath);
  }

  Sandbox sandbox;
  std::string logged;
};

TEST_F(PreEncode, ADocumentWithoutImagesYieldsAnEmptyMap) {
  // The link target x.png does not exist, but a link is not an image, so there is neither an entry
  // nor a warning.
  EXPECT_THAT(encode("# Title\n\nJust [a link](x.png) and text.\n", "talk.md"), IsEmpty());
  EXPECT_EQ(logged, "");
}

TEST_F(PreEncode, ImagesAnywhereInTheDocumentAndItsNotesAreEmbedded) {
  const auto work = sandbox.work();
  for (const char* name : {"a.png", "b.png", "c.png", "d.png", "e.png", "f.png", "g.png",
                           "http-diagram.png", "twice.png"}) {
    testing::writeBytes(work / "notes" / name, std::string("bytes of ") + name);
  }
  // The upper-case extension must still be recognised as SVG.
  testing::writeBytes(work / "notes/plan.SVG", "<svg fill=\"#000\"/>");
  testing::writeBytes(work / "shared/abs.png", "absolute");
  const std::string absolute = (work / "shared/abs.png").string();
  // The figures a.png to g.png each sit in a different place: plain text, a link, a list, a table,
  // a quote, a footnote and an HTML comment. A tree walk that skips one of these loses its key
  // below. The name http-diagram.png starts like a web address but must be read as a local file.
  const std::string document =
      "# Talk\n\n"
      "![one](a.png) and [![linked](b.png)](https://example.org)\n\n"
      "- ![in a list](c.png)\n\n"
      "| head |\n|---|\n| ![in a cell](d.png) |\n\n"
      "> ![quoted](e.png)\n\n"
      "A note[^1].\n\n"
      "[^1]: ![in a footnote](f.png)\n\n"
      "<!--\nSpeaker notes with ![a figure](g.png) in them.\n-->\n\n"
      "![drawing](plan.SVG) ![kept](http-diagram.png) ![abs](" +
      absolute +
      ")\n\n"
      "![again](twice.png) ![again](twice.png)\n";
  const EncodedImages images = encode(document, "notes/talk.md");
  EXPECT_EQ(logged, "");
  // twice.png is used twice in the document but is one key, and the absolute path is a key exactly
  // as written.
  EXPECT_THAT(keysOf(images),
              UnorderedElementsAre("a.png", "b.png", "c.png", "d.png", "e.png", "f.png", "g.png",
                                   "plan.SVG", "http-diagram.png", absolute, "twice.png"));
  EXPECT_EQ(images.at("a.png"), pngUri("bytes of a.png"));
  EXPECT_EQ(images.at("g.png"), pngUri("bytes of g.png"));
  // SVG is embedded as percent-encoded text, not base64. The "#" has to become %23, as it would
  // otherwise start a URI fragment and cut the image short.
  EXPECT_EQ(images.at("plan.SVG"),
            "data:image/svg+xml;charset=utf-8,%3Csvg%20fill=%22%23000%22/%3E");
  EXPECT_EQ(images.at(absolute), pngUri("absolute"));
  // Local files are never deleted, whatever their names.
  EXPECT_TRUE(testing::fs::exists(work / "notes/http-diagram.png"));
  EXPECT_TRUE(testing::fs::exists(work / "notes/a.png"));
}

TEST_F(PreEncode, FailedImagesAreLoggedAndLeftOut) {
  testing::writeBytes(sandbox.work() / "notes.tif", "not an image");
  const std::string data = "data:image/png;base64,iVBORw0KGgo=";
  const EncodedImages images = encode(
      "![missing](missing.png) ![ftp](ftp://host/a.png) "
      "![bad](50%.png) ![text](notes.tif) ![embedded](" +
          data + ")\n",
      "talk.md");
  // A data URI maps to itself, although resolveImageReference alone rejects the data scheme.
  EXPECT_THAT(keysOf(images), ElementsAre(data));
  EXPECT_EQ(images.at(data), data);
  // One warning per image: which, in which document, and why.
  EXPECT_THAT(logged, HasSubstr("! image not embedded: missing.png in talk.md:1: file not found\n"));
  EXPECT_THAT(logged,
              HasSubstr("! image not embedded: ftp://host/a.png in talk.md:1: unknown scheme ftp\n"));
  EXPECT_THAT(logged, HasSubstr("! image not embedded: 50%.png in talk.md:1: "));
  EXPECT_THAT(logged,
              HasSubstr("! image not embedded: notes.tif in talk.md:1: unknown image format\n"));
  // Four failed images give four lines; the data URI adds none.
  EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 4) << logged;
  EXPECT_THAT(logged, Not(HasSubstr("data:")));
  // Debug lines of the encoders stay below the configured level.
  EXPECT_THAT(logged, Not(HasSubstr("failed to read image")));
}

TEST_F(PreEncode, WebImagesAreDownloadedEncodedAndCleanedUp) {
  // Has the same name as both downloads below, to show that they do not overwrite a file of the
  // user.
  testing::writeBytes(sandbox.work() / "logo.svg", "the user's logo");
  LoopbackServer server{[](const std::string& target) {
    if (target == "/missing.png") return HttpResponse{404, "not found page", {}, {}};
    if (target == "/broken.tif") return HttpResponse{200, "not a tiff", {}, {}};
    if (target == "/gone.png")
      return HttpResponse{302, "", {{"Location", "ftp://127.0.0.1/x"}}, {}};
    return HttpResponse{200, "served " + target, {}, {}};
  }};
  const std::string logo = server.url("/a/logo.svg?v=2");
  const std::string other = server.url("/b/logo.svg");
  const std::string missing = server.url("/missing.png");
  const std::string broken = server.url("/broken.tif");
  // The server redirects this one to an ftp address. The failure must be reported under the
  // reference from the document, not under the redirect target.
  const std::string gone = server.url("/gone.png");
  const EncodedImages images = encode("![](" + logo + ") ![](" + other + ") ![](" + missing +
                                          ") ![](" + broken + ") ![](" + gone + ")\n",
                                      "notes/talk.md");
  EXPECT_THAT(keysOf(images), UnorderedElementsAre(logo, other));
  // Both images are SVG, but the one with a query string comes out as base64 and the one without
  // as percent-encoded text. The bodies echo the targets, which shows that the query reached the
  // server and that two downloads named logo.svg were not mixed up.
  EXPECT_EQ(images.at(logo), "data:image/svg+xml;base64," + base64Encode("served /a/logo.svg?v=2"));
  EXPECT_EQ(images.at(other), "data:image/svg+xml;charset=utf-8,served%20/b/logo.svg");
  EXPECT_THAT(logged, HasSubstr("! image not embedded: " + missing + " in notes/talk.md:1: "));
  EXPECT_THAT(logged, HasSubstr("404 Not Found"));
  EXPECT_THAT(logged, HasSubstr("! image not embedded: " + broken + " in notes/talk.md:1: "));
  EXPECT_THAT(logged, HasSubstr("! image not embedded: " + gone + " in notes/talk.md:1: GET"));
  EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 3) << logged;
  // Downloads, including the failed ones, must leave nothing behind in the temporary directory.
  EXPECT_THAT(testing::filesBelow(sandbox.temp()), IsEmpty());
  EXPECT_THAT(testing::filesBelow(sandbox.work()), ElementsAre("logo.svg"));
  EXPECT_EQ(testing::readBytes(sandbox.work() / "logo.svg"), "the user's logo");
}

TEST_F(PreEncode, SlowDownloadsRunTogether) {
  LoopbackServer server{[](const std::string& target) {
    // The delay passes in the connection's own server thread, so the server does not serialise the
    // requests itself.
    return HttpResponse{200, "slow " + target, {}, std::chrono::milliseconds(300)};
  }};
  std::string document;
  for (int i = 0; i < 10; ++i)
    document += "![](" + server.url("/slow/" + std::to_string(i) + ".png") + ")\n\n";
  const auto started = std::chrono::steady_clock::now();
  const EncodedImages images = encode(document, "talk.md");
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(images.size(), 10u);
  // The body names its target, so a result stored under the wrong key by parallel downloads would
  // show.
  EXPECT_EQ(images.at(server.url("/slow/7.png")), pngUri("slow /slow/7.png"));
  // One after another would take three seconds.
  EXPECT_LT(took, std::chrono::seconds(2));
}

TEST_F(PreEncode, ManyLocalImagesAllArrive) {
  std::string document;
  for (int i = 0; i < 300; ++i) {
    const std::string name = "img" + std::to_string(i) + ".gif";
    testing::writeBytes(sandbox.work() / "pics" / name, "gif " + std::to_string(i));
    document += "![](pics/" + name + ") ";
  }
  const EncodedImages images = encode(document, "talk.md");
  // Stops the test here if images are missing, since at() below would throw.
  ASSERT_EQ(images.size(), 300u);
  // Samples nine images, 0, 37, 74 and so on up to 296, spread over the whole range.
  for (int i = 0; i < 300; i += 37) {
    EXPECT_EQ(images.at("pics/img" + std::to_string(i) + ".gif"),
              "data:image/gif;base64," + base64Encode("gif " + std::to_string(i)));
  }
}

}  // namespace
}  // namespace quirel::images
