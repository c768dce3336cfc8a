#pragma once

#include <KSyntaxHighlighting/Definition>
#include <KSyntaxHighlighting/Repository>
#include <string_view>

namespace quirel::highlight::module {

// The definition for a code block's language name, or an invalid one when
// the block is plain text. Tried in order: exact name, exact alias, name
// ignoring case, lower-cased alias, then the name taken as a file extension
// and as a file name, where the highest priority wins.
KSyntaxHighlighting::Definition findDefinition(const KSyntaxHighlighting::Repository& repository,
                                               std::string_view language);

}  // namespace quirel::highlight::module
