#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "highlight/module/abi.h"

namespace quirel::highlight::module {

// A code block cut into styled byte runs, ready to be handed across the C
// interface. Line breaks are runs of their own in the normal style.
struct TokenizedCode {
  std::string definition;
  std::string blockStyle;
  std::vector<std::string> styles;  // styles[0] is the normal text: ""
  std::vector<quirel_highlight_token> tokens;
};

TokenizedCode tokenizeCode(std::string_view code, std::string_view language);

}  // namespace quirel::highlight::module
