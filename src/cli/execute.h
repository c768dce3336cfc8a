#pragma once

namespace quirel::cli {

// Runs the command tree over the process arguments; returns the exit status
// (1 when the tree reports an error, else 0).
int Execute(int argc, char** argv);

}  // namespace quirel::cli
