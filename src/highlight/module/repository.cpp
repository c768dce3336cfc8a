#include "repository.h"

#include <cstdlib>

namespace quirel::highlight::module {

const KSyntaxHighlighting::Repository& repository() {
  // Definitions and themes in the user's data folders would make the same
  // document highlight differently on different machines, so the search
  // paths are pointed at a folder that does not exist before loading. The
  // process needs the variables for nothing else.
  static const KSyntaxHighlighting::Repository* const registry = [] {
    constexpr const char* nowhere = "/nonexistent/quirel-no-user-data";
    setenv("XDG_DATA_HOME", nowhere, 1);
    setenv("XDG_DATA_DIRS", nowhere, 1);
    // Compiling each rule's pattern to machine code costs more than it saves
    // on code blocks of the size documents hold; a user may still ask for it.
    setenv("QT_ENABLE_REGEXP_JIT", "0", 0);
    // Never destroyed: tearing it down at exit would race Qt's own global
    // destructors for no benefit.
    return new KSyntaxHighlighting::Repository();
  }();
  return *registry;
}

}  // namespace quirel::highlight::module
