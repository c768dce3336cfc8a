#include "cli/execute.h"

#include <csignal>
#include <iostream>

#include "cli/actions.h"
#include "cli/run.h"
#include "cli/tree.h"
#include "common/heap.h"

// A start from a desktop file manager needs no guard on this system: the
// program is always started from a shell or a script here.
namespace quirel::cli {

int Execute(int argc, char** argv) {
  prepareHeap();
  // A reader that goes away (quirel render --ast x.md | head) ends what is
  // written to it, not the run: the write fails and the page is still made.
  std::signal(SIGPIPE, SIG_IGN);
  std::unique_ptr<Command> root =
      buildCommandTree({renderAction, bindAction, QUIREL_VERSION, themeExportAction});
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  Io io{std::cout, std::cerr};
  int status = runCommandTree(*root, args, io);
  std::cout.flush();
  return status;
}

}  // namespace quirel::cli
