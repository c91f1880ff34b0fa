/*
 * Builds the fixed help and version texts and scans the arguments for the first request of either.
 * The scan looks only at argv, so it runs before any window or display exists.
 */
#include "app/command_line.h"

#include "about/version_line.h"
#include "version.h"

#include <string_view>

namespace vekta {

// The help text is a single literal, so the settings path it names is printed as written, with no
// environment variable expanded.
std::string helpText() {
    return "Aufruf: vekta-dezez [--help | --version]\n"
           "\n"
           "VEKTA-Dezez zeigt die Uhrzeit, das Datum oder die Sternzeit auf einer\n"
           "schwarzen Konsolenleiste, mit Alarm und Standby-Modus. Der runde Knopf\n"
           "schaltet die Anzeige weiter; alle Befehle stehen im Menü, das ein\n"
           "Rechtsklick auf die Uhr oder auf ihr Symbol im Infobereich öffnet.\n"
           "\n"
           "  -h, --help     diese Hilfe zeigen und beenden\n"
           "      --version  die Version zeigen und beenden\n"
           "\n"
           "Die Optionen von Qt (etwa -display) gelten wie bei jedem Qt-Programm.\n"
           "Einstellungen: $XDG_CONFIG_HOME/Vekta_Devur.conf\n"
           "(ohne XDG_CONFIG_HOME: ~/.config/Vekta_Devur.conf).\n";
}

std::string versionText() {
    const std::string major = std::to_string(build::kVersionMajor);
    const std::string minor = std::to_string(build::kVersionMinor);
    const std::string revision = std::to_string(build::kVersionRevision);
    // The package's version, then the line the about box shows.
    return "vekta-dezez " + major + "." + minor + ".0." + revision + "\n" + "VEKTA-Dezez " +
           versionLine(build::kVersionMajor, build::kVersionMinor, build::kVersionRevision) + "\n";
}

std::optional<std::string> commandLineAnswer(int argc, const char* const* argv) {
    // A null argv entry also ends the scan, even if argc counts further.
    for (int i = 1; i < argc && argv[i]; ++i) {
        const std::string_view arg = argv[i];
        // Everything after "--" is left alone, so "-- --help" gets no answer.
        if (arg == "--")
            break;
        if (arg == "--help" || arg == "-h")
            return helpText();
        if (arg == "--version")
            return versionText();
    }
    // Neither flag came before "--" or the end of argv.
    return std::nullopt;
}

} // namespace vekta
