// Writes the manual page quirel(1) to standard output; run at build time.
#include <iostream>

#include "cli/manual.h"
#include "cli/tree.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: quirel-manual VERSION\n";
    return 2;
  }
  // The actions are never run; a command with one is what the page lists.
  const quirel::cli::Action unused = [](auto&&...) { return quirel::cli::Outcome::Succeeded; };
  auto root = quirel::cli::buildCommandTree({unused, unused, argv[1], unused});
  std::cout << quirel::cli::manualPage(*root, argv[1]);
  return std::cout.good() ? 0 : 1;
}
