#pragma once

#include <string>
#include <string_view>

namespace quirel::highlight {

// The short form of a list of CSS declarations written into style
// attributes: white space squeezed, "name: value" to "name:value", and a
// six-digit colour of three doubled digits to three digits (#ffffff to
// #fff). Parts are split and rejoined at ";", so a trailing ";" stays.
std::string compactStyle(std::string_view style);

}  // namespace quirel::highlight
