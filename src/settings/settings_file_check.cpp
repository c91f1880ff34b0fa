#include "settings/settings_file_check.h"

namespace vekta {
namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF.
// Anything else would come back changed when the store writes the file.
bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        unsigned char low = 0x80; // range of the byte after the first
        unsigned char high = 0xBF;
        if (c < 0x80) {
            extra = 0;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (extra > text.size() - i - 1)
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            const bool second = k == 1;
            if (cc < (second ? low : 0x80) || cc > (second ? high : 0xBF))
                return false;
        }
        i += extra + 1;
    }
    return true;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// One line as the store's INI reader (QSettings) sees it. Blanks and line
// breaks before it are skipped; it ends at a CR or LF outside double quotes,
// or at a ";" that does not start it. A backslash takes the next character
// with it, so a backslash before a line break continues the line. A line
// that starts with ";" is a comment and is skipped whole.
struct IniLine {
    std::string_view text;
    bool hasEquals = false; // a "=" outside quotes
    bool keyEmpty = false;  // the first character is that "="
};

bool nextIniLine(std::string_view data, std::size_t& pos, IniLine& line) {
    const std::size_t size = data.size();
    std::size_t start = pos;
    while (start < size && isSpace(data[start]))
        ++start;
    std::size_t i = start;
    std::size_t equals = std::string_view::npos;
    bool inQuotes = false;
    while (i < size) {
        const char ch = data[i++];
        if (ch == '=') {
            if (!inQuotes && equals == std::string_view::npos)
                equals = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (ch == '\\') {
            if (i < size) {
                const char next = data[i++];
                if (i < size) {
                    const char after = data[i];
                    if ((next == '\n' && after == '\r') || (next == '\r' && after == '\n'))
                        ++i;
                }
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else if (ch == ';') {
            if (i == start + 1) {
                while (i < size && data[i] != '\n' && data[i] != '\r')
                    ++i;
                while (i < size && isSpace(data[i]))
                    ++i;
                start = i;
            } else if (!inQuotes) {
                --i;
                break;
            }
        }
    }
    pos = i;
    line.text = data.substr(start, i - start);
    line.hasEquals = equals != std::string_view::npos;
    line.keyEmpty = equals == start;
    return i > start;
}

bool isReadableLine(const IniLine& line) {
    if (line.text.front() == '[') {
        std::string_view section = line.text;
        while (!section.empty() && (section.back() == ' ' || section.back() == '\t'))
            section.remove_suffix(1);
        if (section.back() != ']')
            return false;
        // The name ends at the first "]". A section without a name puts its
        // keys where no read finds them.
        const std::string_view name = section.substr(1, section.find(']') - 1);
        return name.find_first_not_of(" \t") != std::string_view::npos;
    }
    return line.hasEquals && !line.keyEmpty;
}

} // namespace

bool isReadableSettingsText(std::string_view text) {
    if (text.find('\0') != std::string_view::npos || !isValidUtf8(text))
        return false;
    std::size_t pos = 0;
    IniLine line;
    while (nextIniLine(text, pos, line)) {
        if (!isReadableLine(line))
            return false;
    }
    return true;
}

} // namespace vekta
