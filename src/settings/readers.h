#pragma once

#include <string_view>

#include "common/error.h"
#include "settings/values.h"

// One reader per settings format; each returns the top-level values only.
namespace quirel::settings {

Result<Values> readYaml(std::string_view text);
Result<Values> readJson(std::string_view text);
Result<Values> readToml(std::string_view text);
Result<Values> readIni(std::string_view text);
Result<Values> readProperties(std::string_view text);
Result<Values> readDotenv(std::string_view text);
Result<Values> readHcl(std::string_view text);

}  // namespace quirel::settings
