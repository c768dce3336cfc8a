#include "serve/server.h"

#include <dlfcn.h>

#include <filesystem>

#include "serve/live_reload.h"
#include "serve/module/abi.h"

// Defined only in test and benchmark programs (tests/support/build_tree_module.cpp), which
// live in sub-folders of the build tree; an installed program never looks there.
extern "C" [[gnu::weak]] const char* quirel_build_tree_module_dir();

namespace quirel::serve {

namespace {

constexpr std::string_view kModuleFileName = "quirel-serve.so";

static_assert(kEventsPath == QUIREL_SERVE_EVENTS_PATH);

struct ServeModule {
  quirel_serve_bind_fn bind = nullptr;
  quirel_serve_start_fn start = nullptr;
  quirel_serve_stop_fn stop = nullptr;
};

// Beside the running program, in ../lib/quirel/ from there, and for test and
// benchmark programs in the build folder they came from.
std::vector<std::string> moduleSearchPaths() {
  std::vector<std::string> paths;
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    const std::filesystem::path folder = program.parent_path();
    paths.push_back((folder / kModuleFileName).string());
    paths.push_back((folder.parent_path() / "lib" / "quirel" / kModuleFileName).string());
  }
  if (&quirel_build_tree_module_dir != nullptr) {
    paths.push_back(
        (std::filesystem::path(quirel_build_tree_module_dir()) / kModuleFileName).string());
  }
  return paths;
}

template <class Function>
Function symbol(void* handle, const char* name) {
  return reinterpret_cast<Function>(dlsym(handle, name));
}

Result<ServeModule> openModule() {
  std::string looked;
  for (const std::string& path : moduleSearchPaths()) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
      looked += looked.empty() ? path : ", " + path;
      continue;
    }
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* reason = dlerror();
      return fail("open server module: " + std::string(reason ? reason : "unknown reason"));
    }
    auto version = symbol<quirel_serve_abi_version_fn>(handle, QUIREL_SERVE_ABI_VERSION_SYMBOL);
    ServeModule module{symbol<quirel_serve_bind_fn>(handle, QUIREL_SERVE_BIND_SYMBOL),
                       symbol<quirel_serve_start_fn>(handle, QUIREL_SERVE_START_SYMBOL),
                       symbol<quirel_serve_stop_fn>(handle, QUIREL_SERVE_STOP_SYMBOL)};
    if (!version || version() != QUIREL_SERVE_ABI_VERSION || !module.bind || !module.start ||
        !module.stop) {
      return fail("server module " + path + " lacks the expected entry points");
    }
    return module;
  }
  return fail("server module not found (looked for " + looked + ")");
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
  out->hold = new std::shared_ptr<const ServedPage>(std::move(page));
  return 1;
}

void releasePageCallback(void*, void* hold) {
  delete static_cast<std::shared_ptr<const ServedPage>*>(hold);
}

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
  sharedModule()->start(server.handle);
}

void stopServing(PreviewServer& server) {
  if (!server.handle) return;
  closeSite(server.site);
  sharedModule()->stop(server.handle);
  server.handle = nullptr;
}

}  // namespace quirel::serve
