#pragma once

#include <cctype>
#include <string>

namespace vekta::test {

// A test name for a row of a parameterised table, made from the row's rule:
// GoogleTest allows only letters, digits and underscores.
inline std::string testCaseName(std::string rule) {
    for (char& c : rule)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return rule;
}

} // namespace vekta::test
