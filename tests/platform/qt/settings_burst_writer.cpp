// Writes the program's settings through the program's own store, for the test
// that kills it in the middle of its writes.
//
//   settings_burst_writer once A|B   writes set A or B as one change and ends
//   settings_burst_writer loop       writes the other set, then the first,
//                                    and so on until it is killed
//
// The store is the one of the current user: $XDG_CONFIG_HOME/Vekta_Devur.conf.
// Before its first write the loop prints "writing" on stdout.

#include "settings_burst_sets.h"

#include "platform/qt/qt_settings_backend.h"
#include "settings/settings_table.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using vekta::burst::SetName;

// The whole set as one change, as the program stores a position or the
// options dialog's values.
bool writeSet(vekta::QtSettingsBackend& store, SetName set) {
    std::vector<vekta::SettingsEntry> entries;
    for (const vekta::SettingInfo& info : vekta::kSettingsTable)
        entries.push_back({info.section, info.key, vekta::burst::value(set, info.setting)});
    return store.writeAll(entries);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Every write goes to the file at once; the resync interval matters only
    // for reads.
    vekta::QtSettingsBackend store(0);

    if (argc == 3 && std::strcmp(argv[1], "once") == 0 &&
        (std::strcmp(argv[2], "A") == 0 || std::strcmp(argv[2], "B") == 0))
        return writeSet(store, argv[2][0] == 'A' ? SetName::A : SetName::B) ? 0 : 1;

    if (argc == 2 && std::strcmp(argv[1], "loop") == 0) {
        // Start with the set that is not in the file now, so that the first
        // write already changes something.
        const auto function = store.read("Function", "Function");
        SetName next =
            function && *function == vekta::burst::value(SetName::B, vekta::Setting::Reading)
                ? SetName::A
                : SetName::B;
        std::puts("writing");
        std::fflush(stdout);
        while (writeSet(store, next))
            next = next == SetName::A ? SetName::B : SetName::A;
        return 1;
    }

    std::fprintf(stderr, "usage: %s once A|B | loop\n", argv[0]);
    return 2;
}
