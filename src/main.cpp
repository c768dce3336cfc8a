/*
 * Passes the command line to Execute() and its result to exitWithoutFreeing().
 */
#include "cli/execute.h"
#include "common/heap.h"

int main(int argc, char** argv) {
  quirel::exitWithoutFreeing(quirel::cli::Execute(argc, argv));
}
