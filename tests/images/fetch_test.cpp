/*
 * Runs the image downloader against small HTTP servers on the loopback interface. The fixture
 * points TMPDIR at a sandbox, so each copy lands where the tests can list it, and clears the proxy
 * variables so that requests reach the test server directly. Most tests fetch a URL, compare the
 * copy's name and body or the error text, and then check that nothing is left behind. The
 * downloader is expected to return its errors without logging them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "fixtures.h"
#include "images/fetch.h"
#include "images/locate.h"
#include "log/log.h"
#include "loopback_server.h"

namespace quirel::images {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::HttpResponse;
using ::testing::IsEmpty;
using testing::LoopbackServer;
using testing::Sandbox;

// A redirect with a body of its own, which must not end up in the downloaded copy.
HttpResponse redirectTo(const std::string& location) {
  return HttpResponse{302, "moved", {{"Location", location}}, {}};
}

// Serves a small site: files by path, redirect chains and error pages.
HttpResponse site(const std::string& target) {
  // Only the query is cut off. Percent escapes stay as they arrived, which is why the keys below
  // are written in encoded form.
  const std::string path = target.substr(0, target.find('?'));
  static const std::map<std::string, std::string> files = {
      {"/gallery/photo.png", "photo bytes"},
      {"/my%20pic.png", "spaced"},
      {"/caf%C3%A9.png", "spaced"},
      {"/a/image.png", "first image"},
      {"/b/image.png", "second image"},
      {"/gallery/", "a listing"},
      {"/real/other.gif", "GIF89a redirected"},
      {"/empty.png", ""},
  };
  if (auto file = files.find(path); file != files.end())
    return HttpResponse{200, file->second, {}, {}};
  if (path == "/start/logo.png") return redirectTo("/real/other.gif");
  if (path == "/start/missing.png") return redirectTo("/real/missing.png");
  if (path == "/to-ftp.png") return redirectTo("ftp://127.0.0.1/a.png");
  if (path.starts_with("/hop/")) {
    // "/hop/9" answers with nine redirects, counting down to "/hop/0", so it takes ten requests in
    // all.
    const int left = std::stoi(path.substr(5));
    if (left == 0) return HttpResponse{200, "arrived", {}, {}};
    return redirectTo("/hop/" + std::to_string(left - 1));
  }
  // Also reached through a redirect: "/start/missing.png" leads to a path that is not listed.
  return HttpResponse{404, "<html>404 page not found</html>", {}, {}};
}

class Fetch : public ::testing::Test {
 protected:
  void SetUp() override {
    // Asserted before any download, so a client that fails to start ends the test here.
    ASSERT_TRUE(initHttpClient());
    log::setupLogger("info");
    log::captureForTesting(&logged);
  }
  void TearDown() override { log::resetForTesting(); }

  // Downloads, reads the copy, deletes it, and checks that nothing is left.
  Result<std::string> bodyOf(const std::string& url, std::string* copyName = nullptr) {
    auto copy = fetchRemoteImage(url);
    // Returns before the checks below, so tests that expect a failure look for leftover files
    // themselves.
    if (!copy) return copy;
    EXPECT_TRUE(copy->starts_with(sandbox.temp().string())) << *copy;
    if (copyName) *copyName = testing::fs::path(*copy).filename().string();
    std::string body = testing::readBytes(*copy);
    removeLocalCopy(*copy);
    // filesBelow lists directories too, so removeLocalCopy must also remove any directory made for
    // the copy.
    EXPECT_THAT(testing::filesBelow(sandbox.temp()), IsEmpty()) << url;
    return body;
  }

  // Constructed before the server and destroyed after it, so the directory and the cleared
  // variables are in place for the server's whole life.
  Sandbox sandbox;
  LoopbackServer server{site};
  std::string logged;
};

TEST_F(Fetch, TheCopyIsNamedAfterTheLastDecodedElementOfTheUrlPath) {
  struct Case {
    std::string path, name, body;
  };
  // The name comes from the URL as requested: logo.png keeps its name though the redirect ends at
  // other.gif. Query and fragment take no part in it, and a trailing slash is passed over.
  const Case cases[] = {
      {"/gallery/photo.png?size=large#top", "photo.png", "photo bytes"},
      {"/my%20pic.png", "my pic.png", "spaced"},
      {"/gallery/", "gallery", "a listing"},
      {"/empty.png", "empty.png", ""},
      {"/start/logo.png", "logo.png", "GIF89a redirected"},
  };
  for (const Case& c : cases) {
    std::string name;
    auto body = bodyOf(server.url(c.path), &name);
    ASSERT_TRUE(body) << c.path << ": " << body.error().message;
    EXPECT_EQ(*body, c.body) << c.path;
    EXPECT_EQ(name, c.name) << c.path;
  }
  EXPECT_EQ(logged, "");
  // The query is sent and the fragment "#top" is not, as HTTP requires.
  EXPECT_EQ(server.targets().front(), "/gallery/photo.png?size=large");
  EXPECT_THAT(testing::filesBelow(sandbox.work()), IsEmpty());
}

// A reference may hold a blank (written in angle brackets in Markdown) or
// letters outside ASCII; the request carries them percent-encoded, the
// copy's name keeps them.
TEST_F(Fetch, BlanksAndLettersOutsideAsciiAreSentPercentEncoded) {
  // Both paths lead to the same body, so the test tells them apart by the copy's name and by the
  // targets the server received.
  const std::pair<std::string, std::string> cases[] = {
      {"/my pic.png", "my pic.png"},
      {"/caf\u00e9.png?w=a b", "caf\u00e9.png"},
  };
  for (const auto& [path, copyName] : cases) {
    std::string name;
    auto body = bodyOf(server.url(path), &name);
    ASSERT_TRUE(body) << body.error().message;
    EXPECT_EQ(*body, "spaced") << path;
    EXPECT_EQ(name, copyName);
  }
  // Compares the raw request targets in order; the blank in the query is encoded like the one in
  // the path.
  EXPECT_THAT(server.targets(), ElementsAre("/my%20pic.png", "/caf%C3%A9.png?w=a%20b"));
}

// An error page is not an image: any final status outside 2xx fails the
// download with the status in the message, and leaves no file behind.
TEST_F(Fetch, StatusOutside2xxIsAFailedDownload) {
  struct Case {
    int status;
    std::optional<std::string> reason;
    std::string shown;  // empty: the download succeeds
  };
  // For `reason`, nullopt leaves the wording to the test server and "" sends none. A status with
  // no customary wording, such as 599, is then shown as the bare number.
  const Case cases[] = {
      {404, std::nullopt, "404 Not Found"},
      {500, std::nullopt, "500 Internal Server Error"},
      {410, "Gone Fishing", "410 Gone Fishing"},
      {404, "", "404 Not Found"},  // no reason sent: the usual one
      {599, "", "599"},
      {300, "Multiple Choices", "300 Multiple Choices"},  // a redirect with nowhere to go
      {204, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // Each case has its own server because the answer depends on the case. The handler holds `c`
    // by reference, which is valid since the server ends with the loop pass.
    LoopbackServer answering{[&](const std::string&) {
      HttpResponse response{c.status, "<html>an error page</html>", {}, {}};
      // A 204 response has no body by definition, so the copy is expected to be an empty file.
      if (c.status == 204) response.body.clear();
      response.reason = c.reason;
      return response;
    }};
    logged.clear();
    const std::string url = answering.url("/figures/chart.png");
    auto body = bodyOf(url);
    if (c.shown.empty()) {
      ASSERT_TRUE(body) << body.error().message;
      EXPECT_EQ(*body, "");
      continue;
    }
    ASSERT_FALSE(body);
    EXPECT_EQ(body.error().message, "GET \"" + url + "\": " + c.shown);
    // The caller names the image and the document in its one line.
    EXPECT_EQ(logged, "");
    EXPECT_THAT(testing::filesBelow(sandbox.temp()), IsEmpty());
  }

  // The status after the redirect decides. Only the end of the message is compared, which leaves
  // open which of the two URLs it names.
  auto redirected = fetchRemoteImage(server.url("/start/missing.png"));
  ASSERT_FALSE(redirected);
  EXPECT_THAT(redirected.error().message, ::testing::EndsWith("\": 404 Not Found"));
}

TEST_F(Fetch, RedirectsStopAtTenRequests) {
  auto nine = bodyOf(server.url("/hop/9"));
  ASSERT_TRUE(nine) << nine.error().message;
  EXPECT_EQ(*nine, "arrived");
  // Nine redirects and the arrival make ten requests, the most that is allowed.
  EXPECT_EQ(server.targets().size(), 10u);

  auto ten = bodyOf(server.url("/hop/10"));
  ASSERT_FALSE(ten);
  EXPECT_THAT(ten.error().message, HasSubstr("redirects"));
  // "/hop/10" would need eleven requests. It stops after ten, and the server's list still holds
  // the first ten, which makes 20.
  EXPECT_EQ(server.targets().size(), 20u);
}

TEST_F(Fetch, FailuresAreReturnedUnloggedAndLeaveNoFiles) {
  // The server is gone when the lambda returns, so the URL names a port that was just released and
  // the connection should fail.
  const std::string closedPort = [] {
    LoopbackServer gone{site};
    return gone.url("/a.png");
  }();
  struct Case {
    std::string url, error;
  };
  // Covers a redirect to another scheme, an unknown scheme, a refused connection and a URL whose
  // path has no last element to name the copy after.
  const Case cases[] = {
      {server.url("/to-ftp.png"), "ftp"},
      {"xhttp://127.0.0.1/a.png", "xhttp"},
      {closedPort, "GET \"" + closedPort + "\": "},
      {server.url(""), "names no file"},
  };
  for (const Case& c : cases) {
    logged.clear();
    auto copy = fetchRemoteImage(c.url);
    ASSERT_FALSE(copy) << c.url;
    EXPECT_THAT(copy.error().message, HasSubstr(c.error)) << c.url;
    EXPECT_EQ(logged, "") << "the image task reports the failure, once";
    // A failure may not even leave an empty directory, since filesBelow would list it.
    EXPECT_THAT(testing::filesBelow(sandbox.temp()), IsEmpty()) << c.url;
  }
}

TEST_F(Fetch, LocateImageWrapsDownloadErrors) {
  auto located = locateImage(server.url("/to-ftp.png"), "notes/talk.md");
  ASSERT_FALSE(located);
  // locateImage puts its own words in front of the downloader's message, which starts with GET.
  EXPECT_THAT(located.error().message, ::testing::StartsWith("failed to fetch url: GET \""));

  auto found = locateImage(server.url("/gallery/photo.png?size=large"), "notes/talk.md");
  ASSERT_TRUE(found) << found.error().message;
  EXPECT_EQ(testing::readBytes(*found), "photo bytes");
  // For a remote image the path returned is a temporary copy, and the test has to delete it.
  removeLocalCopy(*found);
}

// A body over the cap fails whether its length is announced up front or
// only found out while it streams in; one at the cap still arrives whole.
TEST_F(Fetch, DownloadsAreCappedInSize) {
  constexpr size_t kCap = 64 * 1024;
  const std::string atCap(kCap, 'a');
  // Just one byte over, so together with `atCap` it fixes the limit as inclusive.
  const std::string overCap(kCap + 1, 'b');
  LoopbackServer sized{[&](const std::string& target) {
    HttpResponse response{200, target.starts_with("/over") ? overCap : atCap, {}, {}};
    // Without an announced length the client cannot refuse early and has to count the bytes as
    // they arrive.
    response.announceLength = target.find("unannounced") == std::string::npos;
    return response;
  }};
  struct Case {
    std::string path;
    bool fits;
  };
  const Case cases[] = {
      {"/at/announced.png", true},
      {"/at/unannounced.png", true},
      {"/over/announced.png", false},
      {"/over/unannounced.png", false},
  };
  for (const Case& c : cases) {
    logged.clear();
    const std::string url = sized.url(c.path);
    // The cap is passed in here; the other tests rely on the default.
    auto copy = fetchRemoteImage(url, kCap);
    if (c.fits) {
      ASSERT_TRUE(copy) << c.path << ": " << copy.error().message;
      EXPECT_EQ(testing::readBytes(*copy), atCap);
      removeLocalCopy(*copy);
    } else {
      ASSERT_FALSE(copy) << c.path;
      EXPECT_EQ(copy.error().message, "GET \"" + url + "\": the image is larger than 65536 bytes");
      EXPECT_EQ(logged, "");
    }
    EXPECT_THAT(testing::filesBelow(sandbox.temp()), IsEmpty()) << c.path;
  }
}

TEST_F(Fetch, NamesInUseAreNeverSharedOrOverwritten) {
  // Bears the name of the coming copies and sits in the working directory, so a download written
  // there would show.
  testing::writeBytes(sandbox.work() / "image.png", "the user's own file");
  std::vector<std::string> copies;
  std::vector<Download> downloads;
  // The first and third URL are the same, which must still give two separate copies.
  for (const char* path : {"/a/image.png", "/b/image.png", "/a/image.png"}) {
    downloads.push_back({server.url(path), [&copies](Result<std::string> copy) {
                           // A failed ASSERT leaves only this callback, not the test, so the
                           // number of copies is asserted again after the downloads.
                           ASSERT_TRUE(copy) << copy.error().message;
                           copies.push_back(*copy);
                         }});
  }
  fetchRemoteImages(std::move(downloads));
  ASSERT_EQ(copies.size(), 3u);
  // A multiset compares the bodies whatever order the downloads finish in, and still counts "first
  // image" twice.
  std::multiset<std::string> bodies;
  for (const std::string& copy : copies) {
    EXPECT_EQ(testing::fs::path(copy).filename(), "image.png");
    bodies.insert(testing::readBytes(copy));
  }
  EXPECT_EQ(bodies, (std::multiset<std::string>{"first image", "first image", "second image"}));
  // All three are called image.png, so distinct paths mean distinct directories.
  EXPECT_EQ(std::set<std::string>(copies.begin(), copies.end()).size(), 3u);
  for (const std::string& copy : copies) removeLocalCopy(copy);
  EXPECT_THAT(testing::filesBelow(sandbox.temp()), IsEmpty());
  EXPECT_THAT(testing::filesBelow(sandbox.work()), ElementsAre("image.png"));
  EXPECT_EQ(testing::readBytes(sandbox.work() / "image.png"), "the user's own file");
}

TEST_F(Fetch, UpperCaseHttpProxyIsHonouredAndNoProxyStillApplies) {
  // The variables are set after SetUp has started the client, so they take effect only if they are
  // read at download time. The next Sandbox clears them again.
  LoopbackServer proxy{[](const std::string&) { return HttpResponse{200, "via proxy", {}, {}}; }};
  ::setenv("HTTP_PROXY", proxy.url("").c_str(), 1);

  // Names under .invalid never resolve, so success shows that the proxy was used.
  auto proxied = bodyOf("http://images.invalid/p.png");
  ASSERT_TRUE(proxied) << proxied.error().message;
  EXPECT_EQ(*proxied, "via proxy");
  // A request through a proxy carries the full URL as its target, not just the path.
  EXPECT_THAT(proxy.targets(), ElementsAre("http://images.invalid/p.png"));

  ::setenv("NO_PROXY", "127.0.0.1", 1);
  auto direct = bodyOf(server.url("/gallery/photo.png"));
  ASSERT_TRUE(direct) << direct.error().message;
  EXPECT_EQ(*direct, "photo bytes");
  // HTTP_PROXY is still set, so an unchanged count shows that NO_PROXY kept the loopback request
  // away from it.
  EXPECT_EQ(proxy.targets().size(), 1u);
}

}  // namespace
}  // namespace quirel::images
