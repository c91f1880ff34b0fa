#pragma once

#include <cstddef>
#include <string_view>

// Character counts and slices of UTF-8 text, counted in characters (code
// points) rather than bytes, so that a slice never cuts a character in half.
namespace vekta {

std::size_t utf8Length(std::string_view text);

// Up to count characters from the character at start (counting from 0); empty
// when the text is shorter than start.
std::string_view utf8Slice(std::string_view text, std::size_t start, std::size_t count);

} // namespace vekta
