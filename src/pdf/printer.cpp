/*
 * Drives a headless browser over DevTools to turn HTML into a PDF. print starts the browser when
 * there is none and keeps it for later calls, writes the page into the profile folder, and hands
 * over to printIn, which loads it and runs the layout script, and then to printLaidOut, which
 * fetches the PDF and adds title and author. These steps share one deadline. Failed protocol calls
 * go through stopped, which may end the browser; browser_ and devtools_ are set and cleared
 * together, and the next print then launches a new browser.
 */
#include "pdf/printer.h"

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "common/base64.h"
#include "common/file.h"
#include "common/path.h"
#include "pdf/find_browser.h"

namespace quirel::pdf {

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Lays the page out as its print button does and resolves with the number
// of pages, the page's title and its author. A page that carries the
// polyfill packed unpacks it first. A page script that does not hand back
// the layout's promise is still waited for through the polyfill's own event.
constexpr std::string_view kLayOut = R"js((async () => {
  await document.fonts.ready;
  if (typeof loadPagedPolyfill === 'function') {
    await loadPagedPolyfill();
  }
  if (typeof printDocument !== 'function' || window.PagedPolyfill === undefined) {
    throw new Error('the page has no paged-media script');
  }
  const rendered = new Promise((resolve) => window.PagedPolyfill.on('rendered', resolve));
  const returned = printDocument();
  await (returned instanceof Promise ? returned : rendered);
  return {
    pages: document.querySelectorAll('.pagedjs_page').length,
    title: document.title,
    author: document.querySelector('meta[name="author"]')?.content ?? '',
  };
})())js";

std::string seconds(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// "60" for whole seconds, "0.5" otherwise.
std::string limitText(double value) {
  return seconds(value, value == std::floor(value) ? 0 : 1) + " s";
}

// A file URL for an absolute path, with every byte that a URL path does
// not carry as itself written as %XX.
std::string fileUrl(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  // A blank becomes "%20" and a double quote "%22", so the result can also stand inside the href
  // attribute in withBase. Bytes are taken as unsigned, as a negative char would index outside
  // kHex.
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      url.push_back(static_cast<char>(c));
    } else {
      url += {'%', kHex[c >> 4], kHex[c & 15]};
    }
  }
  return url;
}

// The page is printed from the browser's folder; a base element makes its
// relative links point where they would from the page's own folder.
std::string withBase(const std::string& html, const std::string& folder) {
  if (folder.empty()) return html;
  std::error_code failed;
  std::filesystem::path absolute = std::filesystem::absolute(folder, failed);
  if (failed) return html;
  std::string base = "<base href=\"" + fileUrl(absolute.lexically_normal().string());
  if (!base.ends_with('/')) base += '/';
  base += "\">";
  // The base has to come before the elements with relative links, hence right after "<head>", six
  // characters long, or at the very start when there is none.
  const size_t head = html.find("<head>");
  if (head == std::string::npos) return base + html;
  return html.substr(0, head + 6) + base + html.substr(head + 6);
}

// Removes the page file on every path out of a print.
struct PageFile {
  std::string path;
  ~PageFile() { ::unlink(path.c_str()); }
};

}  // namespace

Result<std::unique_ptr<Printer>> Printer::open(PrintSettings settings) {
  Result<std::string> executable = findBrowser(settings.browserPath, settings.searchPath);
  if (!executable) return std::unexpected(executable.error());
  return std::unique_ptr<Printer>(new Printer(std::move(*executable), settings.timeoutSeconds));
}

Printer::~Printer() {
  // The guard clears its flag when it ends, so it has to outlive the printer for an interrupt to
  // skip the grace period.
  close(!interrupted());
}

// Asked politely, the browser gets a moment to close and tidy up by itself.
void Printer::close(bool politely) {
  if (!browser_) return;
  if (politely) {
    // The outcome is ignored, since end deals with a browser that did not get the message.
    [[maybe_unused]] auto sent =
        devtools_->send("Browser.close", json::object(), "", std::chrono::steady_clock::now() + 1s);
  }
  browser_->end(politely ? 3000ms : 0ms);
  devtools_.reset();
  browser_.reset();
}

// Turns a Stop into a message and decides whether the browser survives. Only a refusal leaves it
// running, as the conversation is still in step; in the other cases browser_ and devtools_ are
// null afterwards, so a caller must return without using them.
Error Printer::stopped(const Stop& stop, std::string_view doing) {
  switch (stop.kind) {
    case Stop::Kind::Refused:
      return Error{"the browser refused to " + std::string(doing) + ": " + stop.detail};
    case Stop::Kind::Interrupted:
      close(false);
      return Error{"interrupted"};
    case Stop::Kind::TimedOut:
      close(false);
      return Error{"the browser did not finish the PDF within " + limitText(timeoutSeconds_) +
                   " and was ended"};
    case Stop::Kind::Closed:
      break;
  }
  // Taken before end, so that the age leaves out the wait of up to a second there.
  const double age = std::chrono::duration<double>(browser_->age()).count();
  const std::string said = browser_->lastErrorLine();
  browser_->end(1000ms);
  std::string message = "the browser exited after " + seconds(age, 1) + " s";
  // The pipe can close before the process is gone, so the status is asked for only after end has
  // given it time.
  if (std::optional<int> status = browser_->exited()) {
    message += " with status " + std::to_string(*status);
  }
  if (!said.empty()) message += ": " + said;
  devtools_.reset();
  browser_.reset();
  return Error{std::move(message)};
}

Result<std::string> Printer::print(const std::string& html, const std::string& folder) {
  // The clock starts before the launch, so a slow start leaves less time for the page.
  const Deadline deadline = std::chrono::steady_clock::now() +
                            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                std::chrono::duration<double>(timeoutSeconds_));
  if (interrupted()) return fail("interrupted");
  if (!browser_) {
    Result<std::unique_ptr<Browser>> started = Browser::launch(executable_);
    if (!started) return std::unexpected(started.error());
    browser_ = std::move(*started);
    devtools_ = std::make_unique<DevTools>(browser_->commandFd(), browser_->messageFd());
  }
  // This object exists before the file does, so a half-written page is removed too, and it lives
  // until printIn has returned. The counter gives each print a file name of its own.
  PageFile page{
      path::join(browser_->profile(), "page-" + std::to_string(++pagesPrinted_) + ".html")};
  if (Status written = writeFile(page.path, withBase(html, folder), 0600); !written) {
    return std::unexpected(written.error());
  }
  return printIn(page.path, deadline);
}

Result<std::string> Printer::printIn(const std::string& pageFile, Deadline deadline) {
  // The page opens blank and is navigated later, so that the session is attached and Page events
  // are on before loading begins.
  Reply<json> target =
      devtools_->call("Target.createTarget", {{"url", "about:blank"}}, "", deadline);
  if (!target) return std::unexpected(stopped(target.error(), "open a page"));
  const std::string targetId = target->value("targetId", "");
  // The page is closed on every path but the ones that end the browser.
  struct ClosesTarget {
    Printer& printer;
    const std::string& id;
    ~ClosesTarget() {
      // stopped may have ended the browser by now. The command gets its own second, as the print's
      // deadline may be used up, and is sent without waiting; a later call skips its answer.
      if (printer.devtools_) {
        [[maybe_unused]] auto sent = printer.devtools_->send(
            "Target.closeTarget", {{"targetId", id}}, "", std::chrono::steady_clock::now() + 1s);
      }
    }
  } closesTarget{*this, targetId};

  Reply<json> attached = devtools_->call("Target.attachToTarget",
                                         {{"targetId", targetId}, {"flatten", true}}, "", deadline);
  if (!attached) return std::unexpected(stopped(attached.error(), "open a page"));
  const std::string session = attached->value("sessionId", "");

  if (Reply<json> r = devtools_->call("Page.enable", json::object(), session, deadline); !r) {
    return std::unexpected(stopped(r.error(), "load the page"));
  }
  Reply<json> navigated =
      devtools_->call("Page.navigate", {{"url", fileUrl(pageFile)}}, session, deadline);
  if (!navigated) return std::unexpected(stopped(navigated.error(), "load the page"));
  // A failed load comes as a normal answer with errorText, so the browser is kept for the next
  // print.
  if (std::string failed = navigated->value("errorText", ""); !failed.empty()) {
    return fail("the browser could not load the page: " + failed);
  }
  // The event may come before the answer to Page.navigate; call has then kept it and waitFor finds
  // it in the queue.
  if (Reply<json> r = devtools_->waitFor("Page.loadEventFired", session, deadline); !r) {
    return std::unexpected(stopped(r.error(), "load the page"));
  }

  Reply<json> laidOut =
      devtools_->call("Runtime.evaluate",
                      {{"expression", kLayOut}, {"awaitPromise", true}, {"returnByValue", true}},
                      session, deadline);
  if (!laidOut) return std::unexpected(stopped(laidOut.error(), "lay the page out"));
  // An exception in the script arrives inside a successful answer. Its description can carry a
  // stack trace below the first line, so only that line is shown, such as "Error: the page has no
  // paged-media script"; without a description the general text is used.
  if (auto details = laidOut->find("exceptionDetails"); details != laidOut->end()) {
    std::string what = details->value("/exception/description"_json_pointer,
                                      details->value("text", std::string("unknown error")));
    return fail("the page's layout failed: " + what.substr(0, what.find('\n')));
  }
  if (laidOut->value("/result/value/pages"_json_pointer, 0) <= 0) {
    return fail("the page's layout made no pages");
  }
  const DocumentInfo info{laidOut->value("/result/value/title"_json_pointer, std::string()),
                          laidOut->value("/result/value/author"_json_pointer, std::string())};

  return printLaidOut(session, info, deadline);
}

// The laid-out page as a PDF, with its title and author added.
Result<std::string> Printer::printLaidOut(const std::string& session, const DocumentInfo& info,
                                          Deadline deadline) {
  // preferCSSPageSize lets the page's own @page size decide instead of a default paper size.
  Reply<json> printed = devtools_->call("Page.printToPDF",
                                        {{"printBackground", true},
                                         {"preferCSSPageSize", true},
                                         {"generateTaggedPDF", true},
                                         {"generateDocumentOutline", true}},
                                        session, deadline);
  if (!printed) return std::unexpected(stopped(printed.error(), "print the page"));
  std::optional<std::string> pdf = base64Decode(printed->value("data", ""));
  // A missing data field ends here too, as an empty text does not start with "%PDF".
  if (!pdf || !pdf->starts_with("%PDF")) return fail("the browser's PDF could not be read");
  Result<std::string> described = withDocumentInfo(std::move(*pdf), info);
  if (!described) {
    return fail("the title and author could not be added to the browser's PDF: " +
                described.error().message);
  }
  return described;
}

}  // namespace quirel::pdf
