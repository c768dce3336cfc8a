/*
 * Tests the preview server over real local connections, and the site store and page scripts by
 * direct calls. The fixture publishes two pages, binds a port and starts serving; tests then
 * publish again and watch what clients receive. A page's version links the parts: publish raises
 * it when a page changes, and open event streams announce it. Stream tests note how much a client
 * has already received, so that its first event is not mistaken for a later one.
 */
#include "serve/server.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "raw_client.h"
#include "serve/live_reload.h"
#include "serve/site.h"

namespace quirel::serve {
namespace {

using test_support::RawClient;

// The heading serves as the mark that a page's body was sent, and the closing body tag gives the
// reload script its place.
const std::string kPage = "<!DOCTYPE html>\n<html><body><h1>Talk</h1></body></html>";

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    publish(site, {{"/", kPage}, {"/talk.html", kPage}});
    // Port 0 lets the system pick a free port, so the real number must be read back before any
    // client can connect.
    auto bound = bindServer(site, ServerOptions{"127.0.0.1", 0});
    ASSERT_TRUE(bound) << bound.error().message;
    server = std::move(*bound);
    port = listeningPort(*server);
    startServing(*server);
  }
  // The server goes first, while the site it was bound to still exists.
  void TearDown() override { server.reset(); }

  std::string host() const { return "127.0.0.1:" + std::to_string(port); }

  // The status line and the body of one request on a fresh connection.
  std::pair<std::string, std::string> request(const std::string& method, const std::string& path,
                                              const std::string& hostHeader) {
    RawClient client(port);
    client.send(method + " " + path + " HTTP/1.1\r\nHost: " + hostHeader +
                "\r\nConnection: close\r\n\r\n");
    // The marker is text the server does not send, so reading goes on until the connection closes.
    // The "Connection: close" header brings that about; the ten seconds limit the wait if it does
    // not happen.
    client.readUntil("\x01 until closed", 0, std::chrono::seconds(10));
    const std::string& all = client.received;
    // Without a blank line after the headers the body is returned as empty. The substr calls copy,
    // so the result outlives the client.
    size_t head = all.find("\r\n\r\n");
    return {all.substr(0, all.find("\r\n")), head == std::string::npos ? "" : all.substr(head + 4)};
  }

  Site site;
  ServerHandle server;
  int port = 0;
};

TEST_F(ServerTest, AnswersPagesAndRefusesEverythingElse) {
  // The right address with the neighbouring port, which must be refused just like a foreign host
  // name.
  const std::string other = "127.0.0.1:" + std::to_string(port + 1);
  struct Case {
    std::string method, path, host, status, bodyHas;
  } cases[] = {
      {"GET", "/", host(), "HTTP/1.1 200 OK", "<h1>Talk</h1>"},
      {"GET", "/talk.html", "localhost:" + std::to_string(port), "HTTP/1.1 200 OK", "EventSource"},
      {"GET", "/talk.md", host(), "HTTP/1.1 404 Not Found", ""},
      {"GET", "/../../etc/passwd", host(), "HTTP/1.1 404 Not Found", ""},
      {"GET", "/?x=1", host(), "HTTP/1.1 200 OK", "<h1>Talk</h1>"},
      {"GET", "/", "attacker.example:" + std::to_string(port), "HTTP/1.1 403 Forbidden", ""},
      {"GET", "/", other, "HTTP/1.1 403 Forbidden", ""},
      {"GET", "/", "", "HTTP/1.1 403 Forbidden", ""},
      {"POST", "/", host(), "HTTP/1.1 405 Method Not Allowed", ""},
      {"DELETE", "/talk.html", host(), "HTTP/1.1 405 Method Not Allowed", ""},
      {"HEAD", "/", host(), "HTTP/1.1 200 OK", ""},
  };
  for (const Case& c : cases) {
    auto [status, body] = request(c.method, c.path, c.host);
    SCOPED_TRACE(c.method + " " + c.path + " Host: " + c.host);
    EXPECT_EQ(status, c.status);
    if (!c.bodyHas.empty()) {
      EXPECT_NE(body.find(c.bodyHas), std::string::npos) << body;
    }
    // A refusal must not carry the page along, and a HEAD answer has the status of a GET but no
    // body.
    if (c.status != "HTTP/1.1 200 OK" || c.method == "HEAD") {
      EXPECT_EQ(body.find("<h1>Talk</h1>"), std::string::npos) << body;
    }
  }
}

TEST_F(ServerTest, OversizedRequestIsRefusedAndTheServerCarriesOn) {
  // The path is 20001 characters long with its slash. The second request uses a new connection and
  // shows that the refusal did not stop the server.
  auto [status, body] = request("GET", "/" + std::string(20000, 'a'), host());
  EXPECT_EQ(status, "HTTP/1.1 414 URI Too Long");
  EXPECT_EQ(request("GET", "/", host()).first, "HTTP/1.1 200 OK");
}

TEST_F(ServerTest, PagesGoOutUncompressedWhateverTheBrowserAccepts) {
  RawClient client(port);
  client.send("GET / HTTP/1.1\r\nHost: " + host() +
              "\r\nAccept-Encoding: gzip, deflate, br\r\nConnection: close\r\n\r\n");
  client.readUntil("\x01 until closed");
  // The search covers headers and body alike, and the heading can be found as plain text only if
  // the body was not compressed.
  EXPECT_EQ(client.received.find("Content-Encoding"), std::string::npos) << client.received;
  EXPECT_NE(client.received.find("<h1>Talk</h1>"), std::string::npos);
}

// Opens an event stream for the page and waits for the version it starts with.
std::unique_ptr<RawClient> openStream(int port, const std::string& page) {
  auto client = std::make_unique<RawClient>(port);
  client->get(std::string(kEventsPath) + "?path=" + page, "127.0.0.1:" + std::to_string(port));
  EXPECT_TRUE(client->readUntil("data: ")) << client->received;
  // Searching from the first "data: " finds the blank line that ends this event. Once it has
  // arrived, callers can take the received size as the point after which new events begin.
  EXPECT_TRUE(client->readUntil("\n\n", client->received.find("data: ")));
  return client;
}

TEST_F(ServerTest, StreamAnnouncesTheNewVersionOfItsPageOnly) {
  auto front = openStream(port, "/");
  auto talk = openStream(port, "/talk.html");
  EXPECT_NE(front->received.find("text/event-stream"), std::string::npos);
  const size_t seen = front->received.size();
  const size_t talkSeen = talk->received.size();

  // Both pages are published, but only the text of "/" differs, so only its stream should get an
  // event.
  publish(site, {{"/", kPage + "<!-- changed -->"}, {"/talk.html", kPage}});
  ASSERT_TRUE(front->readUntil("data: ", seen)) << front->received;
  ASSERT_TRUE(front->readUntil("\n\n", seen));
  const uint64_t version = findPage(site, "/")->version;
  EXPECT_NE(front->received.find("data: " + std::to_string(version) + "\n\n", seen),
            std::string::npos);
  // The unchanged page hears nothing; a later change of its own arrives first.
  publish(site, {{"/talk.html", kPage + "<!-- now -->"}});
  // For this stream the next event should be the one for its own change, so its number is compared
  // with the version the site holds now.
  ASSERT_TRUE(talk->readUntil("data: ", talkSeen));
  ASSERT_TRUE(talk->readUntil("\n\n", talkSeen));
  EXPECT_NE(talk->received.find("data: " + std::to_string(findPage(site, "/talk.html")->version),
                                talkSeen),
            std::string::npos);
}

TEST_F(ServerTest, HundredTabsAndAStalledReaderDoNotHoldUpOthers) {
  // A page far larger than the socket buffers, requested by a client that
  // never reads it: its answer cannot be finished.
  const std::string big = kPage + std::string(8 << 20, 'x');
  // Publishing adds this page and leaves the others in place: "/talk.html" is still requested
  // below.
  publish(site, {{"/big.html", big}});
  RawClient stalled(port, 4096);
  // The request is sent and no read follows, which leaves the answer pending for the rest of the
  // test.
  stalled.get("/big.html", host());

  std::vector<std::unique_ptr<RawClient>> tabs;
  // Each call returns only after its first event has arrived, so all 100 streams are open together
  // before the next steps.
  for (int i = 0; i < 100; ++i) tabs.push_back(openStream(port, "/"));
  std::vector<size_t> seen;
  // Each tab gets its own offset; without it the first event would already satisfy the wait below.
  for (auto& tab : tabs) seen.push_back(tab->received.size());

  EXPECT_EQ(request("GET", "/talk.html", host()).first, "HTTP/1.1 200 OK");
  publish(site, {{"/", kPage + "<!-- v2 -->"}});
  for (size_t i = 0; i < tabs.size(); ++i) {
    EXPECT_TRUE(tabs[i]->readUntil("data: ", seen[i])) << "tab " << i;
  }
}

// publish returns how many pages changed: 1 for a new page, 0 for the same text, and 1 again when
// only the status becomes 500. An unchanged page keeps its version, so open tabs have no reason to
// reload.
TEST(SiteTest, PublishingTheSameTextKeepsTheVersion) {
  Site site;
  EXPECT_EQ(publish(site, {{"/", "<body>a</body>"}}), 1u);
  const uint64_t first = findPage(site, "/")->version;
  EXPECT_EQ(publish(site, {{"/", "<body>a</body>"}}), 0u);
  EXPECT_EQ(findPage(site, "/")->version, first);
  EXPECT_EQ(publish(site, {{"/", "<body>a</body>", 500}}), 1u) << "a status change is a change";
  EXPECT_GT(findPage(site, "/")->version, first);
  EXPECT_EQ(findPage(site, "/nope"), nullptr);
}

TEST(LiveReloadTest, ScriptGoesBeforeTheLastBodyEndAndQuotesThePath) {
  std::string page =
      withLiveReload("<html><body><pre></body></pre></body></html>", Preview{"/a\"b.html", 7});
  size_t script = page.find("<script>");
  ASSERT_NE(script, std::string::npos);
  // The sample has a "</body>" inside the pre element as well. The script must come after
  // "</pre>", which rules out the first match.
  EXPECT_GT(script, page.find("</pre>"));
  EXPECT_TRUE(page.ends_with("</script>\n</body></html>")) << page;
  EXPECT_NE(page.find("version = \"7\""), std::string::npos);
  // The raw path would end the script's string at its quote, so it must not appear in that form.
  EXPECT_EQ(page.find("/a\"b.html"), std::string::npos) << "the quote is escaped";

  // Without a closing body tag the script is added at the end of the page.
  EXPECT_TRUE(withLiveReload("<p>no body</p>", Preview{"/", 1}).ends_with("</script>\n"));
  // If the version were filled in after the path, "/@VERSION@" would turn into "/2".
  EXPECT_EQ(withLiveReload("<body></body>", Preview{"/@VERSION@", 2}).find("\"/2\""),
            std::string::npos)
      << "a placeholder in the path is left as it is";
}

// The warnings travel as data and are written into the page by the script,
// never as markup: a warning quoting the page's own HTML cannot end the script.
TEST(LiveReloadTest, WarningsBannerOnlyWhenThereAreWarnings) {
  const std::string plain = withLiveReload("<body></body>", Preview{"/", 1});
  EXPECT_EQ(plain.find("quirel-warnings"), std::string::npos);

  const std::string warned = withLiveReload(
      "<body></body>",
      Preview{"/", 1, false, {"link to a file that does not exist file=a.md line=3", "</script>"}});
  EXPECT_NE(warned.find("quirel-warnings"), std::string::npos);
  EXPECT_NE(warned.find("file=a.md line=3"), std::string::npos);
  EXPECT_NE(warned.find("Dismiss warnings"), std::string::npos);
  size_t scripts = 0;
  // Stepping on by one character moves past the last match. One of the warnings is itself
  // "</script>", so a third match would mean that it reached the page as markup.
  for (size_t at = warned.find("</script"); at != std::string::npos;
       at = warned.find("</script", at + 1)) {
    ++scripts;
  }
  EXPECT_EQ(scripts, 2u) << "the reload script and the banner's, nothing from the warnings";
}

// The message may quote the document's own text, so its markup characters must appear as entities.
TEST(LiveReloadTest, ErrorPageShowsTheMessageEscaped) {
  std::string page = errorPage("talk.md", "bad <front> matter & more");
  EXPECT_NE(page.find("Could not render talk.md"), std::string::npos);
  EXPECT_NE(page.find("bad &lt;front&gt; matter &amp; more"), std::string::npos);
}

}  // namespace
}  // namespace quirel::serve
