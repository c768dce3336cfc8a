/*
 * Looks a built-in file up by its exact name, one after another; an unknown name gives an error.
 */
#include "page/builtin_files.h"

#include "page/concat.h"

namespace quirel::page {

Result<std::string_view> readBuiltin(std::string_view name) {
  for (const auto& file : builtinFiles())
    if (file.name == name) return file.bytes;
  return fail(concat("open ", name, ": file does not exist"));
}

}  // namespace quirel::page
