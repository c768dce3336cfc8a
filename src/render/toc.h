#pragma once

#include <string>
#include <vector>

#include "common/error.h"
#include "markdown/node.h"

namespace quirel::render {

std::string generateToC(const markdown::Node& root);
std::string generateGlobalToC(const std::vector<std::string>& paths);
Result<std::string> extractFirstH1ID(const std::string& path);

}  // namespace quirel::render
