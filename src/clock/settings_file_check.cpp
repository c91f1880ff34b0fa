/*
 * Decides whether settings text can be read again without loss: first a byte check for NUL and
 * malformed UTF-8, then a check that each line has the INI shape.
 */
#include "clock/settings_file_check.h"

namespace vekta {
namespace {

bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        if (c < 0x80)
            extra = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            extra = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            extra = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            extra = 3;
        else
            return false;
        // A lead byte whose continuation bytes would run past the end makes the text invalid.
        if (i + extra >= text.size() && extra > 0)
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
        }
        i += extra + 1;
    }
    return true;
}

bool isReadableLine(std::string_view line) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    // A trailing carriage return is stripped, so files with CRLF line ends pass.
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
        line.remove_suffix(1);
    if (line.empty() || line.front() == ';' || line.front() == '#')
        return true;
    if (line.front() == '[')
        return line.back() == ']';
    const std::size_t eq = line.find('=');
    // A line that starts with '=' has an empty key and is refused.
    return eq != std::string_view::npos && eq > 0;
}

} // namespace

bool isReadableSettingsText(std::string_view text) {
    if (text.find('\0') != std::string_view::npos || !isValidUtf8(text))
        return false;
    std::size_t start = 0;
    // The <= lets the empty piece after a final newline be checked too; because it is empty, it
    // passes.
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!isReadableLine(line))
            return false;
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return true;
}

} // namespace vekta
