#include "images/fetch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "common/file.h"
#include "common/path.h"
#include "images/curl_api.h"
#include "images/url.h"
#include "log/log.h"

namespace quirel::images {

namespace {

// Set by the first download's set-up; only read afterwards.
const CurlApi* gCurl = nullptr;
const CurlApi& curl() {
  return *gCurl;
}

// Downloads beyond this many connections wait inside the HTTP client for a
// free one, so a document with thousands of web images cannot exhaust the
// process's file descriptors.
constexpr long kMaxConnections = 256;

struct Transfer {
  std::string url;
  std::string fileName;
  std::string directory;
  std::string path;
  int fd = -1;
  size_t maxBytes = kMaxDownloadBytes;
  size_t received = 0;
  long status = 0;     // of the last response, kept when the request is gone
  std::string reason;  // of the latest response's status line
  std::optional<Error> localError;
  char curlError[CURL_ERROR_SIZE] = {};
  CURL* easy = nullptr;
  bool done = false;
  std::function<void(Result<std::string>)> onDone;
};

const char* nonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

Result<std::string> localCopyName(const std::string& url) {
  auto parsed = parseUrlReference(url);
  if (!parsed) return std::unexpected(parsed.error());
  const std::string name(path::baseName(parsed->path));
  if (name == "." || name == ".." || name == "/" || name.find('\0') != std::string::npos) {
    return fail("the URL " + quotedText(url) + " names no file to save the image in");
  }
  return name;
}

// The local copy is made only once the response has started, in a directory
// of its own: the name can never collide with a user's file or with the copy
// of another download of the same name.
Status createLocalCopy(Transfer& transfer) {
  std::error_code ignored;
  std::filesystem::path temp = std::filesystem::temp_directory_path(ignored);
  if (temp.empty()) temp = "/tmp";
  std::string pattern = (temp / "quirel-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return std::unexpected(systemError("mkdtemp", pattern, errno));
  transfer.directory = pattern;
  transfer.path = pattern + "/" + transfer.fileName;
  transfer.fd = ::open(transfer.path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (transfer.fd < 0) {
    Error error = systemError("open", transfer.path, errno);
    ::rmdir(transfer.directory.c_str());
    transfer.directory.clear();
    return std::unexpected(std::move(error));
  }
  return {};
}

std::string sizeText(size_t bytes) {
  constexpr size_t kMiB = size_t{1} << 20;
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

Error tooLarge(const Transfer& transfer) {
  return Error{"GET " + quotedText(transfer.url) + ": the image is larger than " +
               sizeText(transfer.maxBytes)};
}

// Every response's status line passes here; the last one is the answer.
size_t readHeader(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    // "HTTP/1.1 404 Not Found": the reason follows the second blank.
    const size_t code = line.find(' ');
    const size_t reason = code == std::string_view::npos ? code : line.find(' ', code + 1);
    line = reason == std::string_view::npos ? std::string_view() : line.substr(reason + 1);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) {
      line.remove_suffix(1);
    }
    transfer.reason.assign(line);
  }
  return size * count;
}

long responseCode(const Transfer& transfer) {
  long code = 0;
  curl().easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &code);
  return code;
}

// Newer protocol versions send no reason; the common ones are known.
std::string_view standardReason(long code) {
  switch (code) {
    case 204:
      return "No Content";
    case 300:
      return "Multiple Choices";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 304:
      return "Not Modified";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 410:
      return "Gone";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    default:
      return "";
  }
}

// `GET "url": 404 Not Found`: an error page is not the image.
Error statusError(const Transfer& transfer, long code) {
  std::string status = std::to_string(code);
  const std::string_view reason =
      transfer.reason.empty() ? standardReason(code) : std::string_view(transfer.reason);
  if (!reason.empty()) status += " " + std::string(reason);
  return Error{"GET " + quotedText(transfer.url) + ": " + status};
}

bool isSuccess(long code) {
  return code >= 200 && code < 300;
}

bool isRedirect(long code) {
  return code >= 300 && code < 400;
}

size_t writeBody(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const size_t total = size * count;
  const long code = responseCode(transfer);
  if (!isSuccess(code)) {
    // The body of a redirect being followed is not the image, and an error
    // page ends the download at once.
    if (isRedirect(code)) return total;
    transfer.localError = statusError(transfer, code);
    return 0;
  }
  // The client refuses an announced length over the cap by itself; a body
  // without one is counted here.
  if (total > transfer.maxBytes - transfer.received) {
    transfer.localError = tooLarge(transfer);
    return 0;
  }
  transfer.received += total;
  if (transfer.fd < 0) {
    if (auto created = createLocalCopy(transfer); !created) {
      transfer.localError = created.error();
      return 0;
    }
  }
  size_t written = 0;
  while (written < total) {
    const ssize_t n = ::write(transfer.fd, data + written, total - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      transfer.localError = systemError("write", transfer.path, errno);
      return 0;
    }
    written += static_cast<size_t>(n);
  }
  return total;
}

// libcurl reads lower-case http_proxy only (upper case is a CGI hazard to
// it), but users set HTTP_PROXY and expect it to work.
void applyUpperCaseHttpProxy(CURL* easy, std::string_view url) {
  auto parsed = parseUrlReference(url);
  if (!parsed || parsed->scheme != "http" || nonEmptyEnv("http_proxy")) return;
  const char* proxy = nonEmptyEnv("HTTP_PROXY");
  if (!proxy) return;
  curl().easy_setopt(easy, CURLOPT_PROXY, proxy);
  const char* noProxy = nonEmptyEnv("no_proxy");
  if (!noProxy) noProxy = nonEmptyEnv("NO_PROXY");
  if (noProxy) curl().easy_setopt(easy, CURLOPT_NOPROXY, noProxy);
}

CURL* makeRequest(Transfer& transfer) {
  CURL* easy = curl().easy_init();
  if (!easy) return nullptr;
  const std::string url = requestUrl(transfer.url);
  curl().easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // Ten requests in all: the first and nine redirects.
  curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl().easy_setopt(easy, CURLOPT_MAXREDIRS, 9L);
  curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 30L);
  // No overall limit, but a connection that sends nothing for a minute is dead.
  curl().easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl().easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, 60L);
  curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl().easy_setopt(easy, CURLOPT_USERAGENT, "quirel");
  curl().easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.maxBytes));
  curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeBody);
  curl().easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
  curl().easy_setopt(easy, CURLOPT_HEADERFUNCTION, readHeader);
  curl().easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
  curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.curlError);
  curl().easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
  applyUpperCaseHttpProxy(easy, transfer.url);
  return easy;
}

void discardLocalCopy(Transfer& transfer) {
  if (transfer.fd >= 0) ::close(transfer.fd);
  transfer.fd = -1;
  if (!transfer.directory.empty()) removeLocalCopy(transfer.path);
}

// The image task reports the failure, once, with the image and document.
Result<std::string> failed(Transfer& transfer, Error error) {
  log::debug(error.message);
  discardLocalCopy(transfer);
  return std::unexpected(std::move(error));
}

Result<std::string> finish(Transfer& transfer, CURLcode code) {
  if (transfer.localError) return failed(transfer, *transfer.localError);
  if (code == CURLE_FILESIZE_EXCEEDED) return failed(transfer, tooLarge(transfer));
  if (code != CURLE_OK) {
    std::string reason = transfer.curlError[0] ? transfer.curlError : curl().easy_strerror(code);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
    return failed(transfer, Error{"GET " + quotedText(transfer.url) + ": " + reason});
  }
  if (!isSuccess(transfer.status)) return failed(transfer, statusError(transfer, transfer.status));
  // An empty body never reached the write callback.
  if (transfer.fd < 0) {
    if (auto created = createLocalCopy(transfer); !created)
      return failed(transfer, created.error());
  }
  const int fd = transfer.fd;
  transfer.fd = -1;
  if (::close(fd) != 0) return failed(transfer, systemError("close", transfer.path, errno));
  return transfer.path;
}

void reportDone(Transfer& transfer, Result<std::string> result) {
  if (transfer.onDone) transfer.onDone(std::move(result));
}

}  // namespace

Status initHttpClient() {
  auto api = loadCurl();
  if (!api) return std::unexpected(api.error());
  gCurl = *api;
  return {};
}

void removeLocalCopy(const std::string& path) {
  ::unlink(path.c_str());
  ::rmdir(path::dirName(path).c_str());
}

void fetchRemoteImages(std::vector<Download> downloads, size_t maxBytes) {
  if (auto ready = initHttpClient(); !ready) {
    for (Download& download : downloads) {
      Transfer transfer;
      transfer.url = std::move(download.url);
      transfer.onDone = std::move(download.onDone);
      reportDone(transfer, failed(transfer, Error{"GET " + quotedText(transfer.url) + ": " +
                                                  ready.error().message}));
    }
    return;
  }
  std::unique_ptr<CURLM, CURLMcode (*)(CURLM*)> multi(curl().multi_init(), curl().multi_cleanup);
  if (multi) curl().multi_setopt(multi.get(), CURLMOPT_MAX_TOTAL_CONNECTIONS, kMaxConnections);

  std::vector<std::unique_ptr<Transfer>> running;
  for (Download& download : downloads) {
    auto transfer = std::make_unique<Transfer>();
    transfer->url = std::move(download.url);
    transfer->onDone = std::move(download.onDone);
    transfer->maxBytes = maxBytes;
    auto name = localCopyName(transfer->url);
    if (!name) {
      reportDone(*transfer, failed(*transfer, name.error()));
      continue;
    }
    transfer->fileName = std::move(*name);
    CURL* easy = multi ? makeRequest(*transfer) : nullptr;
    if (!easy || curl().multi_add_handle(multi.get(), easy) != CURLM_OK) {
      if (easy) curl().easy_cleanup(easy);
      reportDone(*transfer, failed(*transfer, Error{"GET " + quotedText(transfer->url) +
                                                    ": the HTTP client could not start"}));
      continue;
    }
    transfer->easy = easy;
    running.push_back(std::move(transfer));
  }

  size_t finished = 0;
  int active = static_cast<int>(running.size());
  CURLMcode performed = CURLM_OK;
  while (finished < running.size()) {
    performed = curl().multi_perform(multi.get(), &active);
    int queued = 0;
    while (CURLMsg* message = curl().multi_info_read(multi.get(), &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      CURL* easy = message->easy_handle;
      const CURLcode code = message->data.result;
      Transfer* transfer = nullptr;
      curl().easy_getinfo(easy, CURLINFO_PRIVATE, &transfer);
      transfer->status = responseCode(*transfer);
      curl().multi_remove_handle(multi.get(), easy);
      curl().easy_cleanup(easy);
      transfer->done = true;
      ++finished;
      reportDone(*transfer, finish(*transfer, code));
    }
    if (performed != CURLM_OK) break;
    if (finished < running.size()) curl().multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
  }
  // Only a broken multi handle gets here with downloads left; end them all.
  for (auto& transfer : running) {
    if (transfer->done) continue;
    curl().multi_remove_handle(multi.get(), transfer->easy);
    curl().easy_cleanup(transfer->easy);
    const std::string reason = curl().multi_strerror(performed);
    reportDone(*transfer,
               failed(*transfer, Error{"GET " + quotedText(transfer->url) + ": " + reason}));
  }
}

Result<std::string> fetchRemoteImage(const std::string& url, size_t maxBytes) {
  Result<std::string> outcome = fail("download did not run");
  std::vector<Download> one;
  one.push_back({url, [&outcome](Result<std::string> result) { outcome = std::move(result); }});
  fetchRemoteImages(std::move(one), maxBytes);
  return outcome;
}

}  // namespace quirel::images
