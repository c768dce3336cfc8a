#pragma once

#include <string>
#include <string_view>

#include "markdown/node.h"

namespace quirel::render {

// Why the page's formula engine would show this TeX as an error, for the
// faults that can be seen without typesetting: a command or environment the
// engine does not know, braces, environments or \left and \right that do not
// pair up, two superscripts or subscripts on one atom, a script or command
// without its argument. Empty when none is found; the page still has the
// engine's own word on anything subtler.
std::string formulaFault(std::string_view tex);

// Warns once per formula of the document that formulaFault rejects, naming
// the file and the formula's line.
void checkFormulas(const markdown::Node& root, const std::string& documentPath);

}  // namespace quirel::render
