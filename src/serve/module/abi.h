#pragma once

// The interface of the preview server's HTTP module. The module links the
// HTTP library, which brings a dozen shared libraries of its own (TLS,
// compression, the C++ runtime); opened only for --serve, every other run
// starts without them. Only C types cross, as the module has its own C++
// runtime.
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QUIREL_SERVE_ABI_VERSION 1
#define QUIREL_SERVE_EVENTS_PATH "/_quirel/events"

struct quirel_serve_page {
  const char* body;
  size_t size;
  int status;
  void* hold;  // handed back to release_page once the body is copied
};

// The program's side: its pages and their versions, for the module's threads.
struct quirel_serve_site {
  void* context;
  // 1 and the page when there is one at the path, else 0.
  int (*find_page)(void* context, const char* path, struct quirel_serve_page* page);
  void (*release_page)(void* context, void* hold);
  // Waits up to timeout_ms for the version of the page at the path to differ
  // from `seen` and stores it (0: no page); returns 0 once the site is closed.
  int (*wait_version)(void* context, const char* path, uint64_t seen, int timeout_ms,
                      uint64_t* version);
};

typedef int (*quirel_serve_abi_version_fn)(void);
// Binds the listening socket; the server, or null with the reason in `error`.
typedef void* (*quirel_serve_bind_fn)(const struct quirel_serve_site* site, const char* host,
                                      int port, int* bound_port, char* error, size_t error_size);
// Answers requests on a thread of its own.
typedef void (*quirel_serve_start_fn)(void* server);
// Stops listening, waits for every connection to end and frees the server.
typedef void (*quirel_serve_stop_fn)(void* server);

#define QUIREL_SERVE_ABI_VERSION_SYMBOL "quirel_serve_abi_version"
#define QUIREL_SERVE_BIND_SYMBOL "quirel_serve_bind"
#define QUIREL_SERVE_START_SYMBOL "quirel_serve_start"
#define QUIREL_SERVE_STOP_SYMBOL "quirel_serve_stop"

#ifdef __cplusplus
}
#endif
