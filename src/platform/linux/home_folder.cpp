/*
 * Fills in HOME from the password database when HOME is unset or empty; a set HOME stays.
 */
#include "platform/linux/home_folder.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace vekta {

void ensureHomeIsSet() {
#ifndef _WIN32
    const char* home = std::getenv("HOME");
    if (home && *home)
        return;
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && *user->pw_dir)
        ::setenv("HOME", user->pw_dir, 1);
#endif
}

} // namespace vekta
