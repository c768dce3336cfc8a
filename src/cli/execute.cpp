#include "cli/execute.h"

#include <malloc.h>

#include <iostream>

#include "cli/actions.h"
#include "cli/run.h"
#include "cli/tree.h"

// A start from a desktop file manager needs no guard on this system: the
// program is always started from a shell or a script here.
namespace quirel::cli {

int Execute(int argc, char** argv) {
  // A page is assembled in a few buffers of megabytes each. Keeping freed
  // memory in the heap instead of handing every large block back to the
  // system spares thousands of page faults per page.
  ::mallopt(M_MMAP_THRESHOLD, 256 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 512 << 20);
  std::unique_ptr<Command> root = buildCommandTree({renderAction, bindAction});
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  Io io{std::cout, std::cerr};
  int status = runCommandTree(*root, args, io);
  std::cout.flush();
  return status;
}

}  // namespace quirel::cli
