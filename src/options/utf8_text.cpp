/*
 * Counts and slices UTF-8 text by code point, taking each byte that is not a continuation byte
 * (10xxxxxx) as the start of a character.
 */
#include "options/utf8_text.h"

namespace vekta {
namespace {

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Byte offset of the character with the given index, or the text's size.
std::size_t byteOffset(std::string_view text, std::size_t index) {
    std::size_t i = 0;
    // Counts character starts only: for the bytes C3 A4 31, index 1 is byte 2. An index past the
    // end returns the size, which clamps utf8Slice to an empty or shorter view.
    for (std::size_t seen = 0; i < text.size(); ++i) {
        if (isContinuationByte(text[i]))
            continue;
        if (seen++ == index)
            return i;
    }
    return text.size();
}

} // namespace

std::size_t utf8Length(std::string_view text) {
    std::size_t n = 0;
    for (char c : text)
        n += isContinuationByte(c) ? 0 : 1;
    return n;
}

std::string_view utf8Slice(std::string_view text, std::size_t start, std::size_t count) {
    const std::size_t from = byteOffset(text, start);
    const std::size_t to = byteOffset(text, start + count);
    return text.substr(from, to - from);
}

} // namespace vekta
