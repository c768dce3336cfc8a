#pragma once

#include <string>

#include "common/error.h"
#include "settings/values.h"

namespace quirel::settings {

// The user's home folder from HOME; an empty or missing HOME is an error.
Result<std::string> homeFolder();

// The built-in defaults, with the override paths under home/.quirel.
Values defaultValues(const std::string& home);

}  // namespace quirel::settings
