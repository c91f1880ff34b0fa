#pragma once

#include <string_view>

namespace vekta {

// True when a settings file's text is one the store can read without losing
// anything: strict UTF-8 without NUL bytes, and every line, split as the
// store's INI reader splits them, blank, a ";" comment, a "[section]" or a
// "key=value". Anything else ("#" lines, a byte order mark, a ";" or a
// lone CR that cuts a line short) makes the reader report a format error.
// A file that fails this is kept aside before the store's first write
// replaces it.
bool isReadableSettingsText(std::string_view text);

} // namespace vekta
