#pragma once

#include <optional>
#include <string>

namespace vekta {

// The two questions the program answers from the command line, before any
// window or display is touched: --help (also -h) and --version. The answer
// is the text for standard output, in the program's language. Anything else
// on the command line gets no answer and is left to Qt, which takes its own
// options (-display, -platform, ...) and ignores the rest. The first of the
// two questions asked wins; nothing after "--" is read.
std::optional<std::string> commandLineAnswer(int argc, const char* const* argv);

// The two answers on their own.
std::string helpText();
std::string versionText();

} // namespace vekta
