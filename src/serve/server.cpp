/*
 * Runs the preview server through a loadable module behind a C interface. Binding loads the module
 * once per process, hands it callbacks that read the Site, and keeps the opaque handle that start
 * and stop need. The Site must outlive the server, because stopping closes it first.
 */
#include "serve/server.h"

#include "common/module_loader.h"
#include "serve/live_reload.h"
#include "serve/module/abi.h"

namespace quirel::serve {

namespace {

constexpr std::string_view kModuleFileName = "quirel-serve.so";

static_assert(kEventsPath == QUIREL_SERVE_EVENTS_PATH);

struct ServeModule {
  quirel_serve_bind_fn bind = nullptr;
  quirel_serve_start_fn start = nullptr;
  quirel_serve_stop_fn stop = nullptr;
};

// On success the module stays open, since the returned function pointers lead into it; on failure
// it is closed here.
Result<ServeModule> checkEntryPoints(LoadedModule loaded) {
  auto version = moduleSymbol<quirel_serve_abi_version_fn>(loaded, QUIREL_SERVE_ABI_VERSION_SYMBOL);
  ServeModule module{moduleSymbol<quirel_serve_bind_fn>(loaded, QUIREL_SERVE_BIND_SYMBOL),
                     moduleSymbol<quirel_serve_start_fn>(loaded, QUIREL_SERVE_START_SYMBOL),
                     moduleSymbol<quirel_serve_stop_fn>(loaded, QUIREL_SERVE_STOP_SYMBOL)};
  // The null test comes first, so a missing version symbol is not called through.
  if (!version || version() != QUIREL_SERVE_ABI_VERSION || !module.bind || !module.start ||
      !module.stop) {
    closeModule(loaded);
    return fail("server module " + loaded.path + " lacks the expected entry points");
  }
  return module;
}

Result<ServeModule> openModule() {
  Result<LoadedModule> loaded =
      openFirstModule(moduleSearchPaths(kModuleFileName), "server", SymbolBinding::now);
  if (!loaded) return std::unexpected(loaded.error());
  return checkEntryPoints(std::move(*loaded));
}

// Opened once per process and never closed.
const Result<ServeModule>& sharedModule() {
  static const Result<ServeModule> module = openModule();
  return module;
}

int findPageCallback(void* context, const char* path, quirel_serve_page* out) {
  auto page = findPage(*static_cast<Site*>(context), path);
  if (!page) return 0;
  out->body = page->body.data();
  out->size = page->body.size();
  out->status = page->status;
  // The hold is one more owner of the page, so body stays readable after publish replaces it.
  // Moving the pointer does not move the text.
  out->hold = new std::shared_ptr<const ServedPage>(std::move(page));
  return 1;
}

void releasePageCallback(void*, void* hold) {
  delete static_cast<std::shared_ptr<const ServedPage>*>(hold);
}

// Returns 0 only once the site is closed. A timeout returns 1 with the current version, which may
// equal seen.
int waitVersionCallback(void* context, const char* path, uint64_t seen, int timeoutMs,
                        uint64_t* version) {
  auto found = waitForVersion(*static_cast<Site*>(context), path, seen,
                              std::chrono::milliseconds(timeoutMs));
  if (!found) return 0;
  *version = *found;
  return 1;
}

}  // namespace

struct PreviewServer {
  Site& site;
  quirel_serve_site callbacks{};
  void* handle = nullptr;
  int port = 0;
};

void PreviewServerDeleter::operator()(PreviewServer* server) const {
  stopServing(*server);
  delete server;
}

Result<ServerHandle> bindServer(Site& site, const ServerOptions& options) {
  const Result<ServeModule>& module = sharedModule();
  if (!module) return std::unexpected(module.error());
  // If bind fails, the deleter meets a null handle and leaves the site open.
  ServerHandle server(new PreviewServer{site});
  server->callbacks = {&site, findPageCallback, releasePageCallback, waitVersionCallback};
  char error[256] = "";
  server->handle = module->bind(&server->callbacks, options.host.c_str(), options.port,
                                &server->port, error, sizeof error);
  if (!server->handle) return fail(error);
  return server;
}

int listeningPort(const PreviewServer& server) {
  return server.port;
}

void startServing(PreviewServer& server) {
  // The module needs no check here: bindServer makes no server without it.
  sharedModule()->start(server.handle);
}

void stopServing(PreviewServer& server) {
  // The deleter comes through here again after an explicit stop.
  if (!server.handle) return;
  // Closing first wakes the waits in waitVersionCallback, which would otherwise hold their
  // connections until they time out.
  closeSite(server.site);
  sharedModule()->stop(server.handle);
  server.handle = nullptr;
}

}  // namespace quirel::serve
