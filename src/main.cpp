#include "cli/execute.h"

int main(int argc, char** argv) { return quirel::cli::Execute(argc, argv); }
