#pragma once

// The key filter of the two alarm time boxes: which typed characters reach them.
namespace vekta {

inline constexpr char32_t kBackspace = 8;

// True for the digits "1234567890" and backspace, matched by exact character
// code. Every other character is discarded: letters, blanks, signs, control
// characters, and digits of other scripts.
constexpr bool passesTimeKeyFilter(char32_t c) {
    return (c >= U'0' && c <= U'9') || c == kBackspace;
}

} // namespace vekta
