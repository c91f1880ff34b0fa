#pragma once

#include <string_view>

namespace vekta {

// True when a settings file's text is one the store can read without losing
// anything: UTF-8 without NUL bytes, every line blank, a comment, a
// "[section]" or a "key=value". A file that fails this is kept aside before
// the store's first write replaces it.
bool isReadableSettingsText(std::string_view text);

} // namespace vekta
