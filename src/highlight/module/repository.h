#pragma once

#include <KSyntaxHighlighting/Repository>

namespace quirel::highlight::module {

// The one definition and theme registry of the process, built on first use
// from the definitions compiled into the library only. Main thread only.
const KSyntaxHighlighting::Repository& repository();

}  // namespace quirel::highlight::module
