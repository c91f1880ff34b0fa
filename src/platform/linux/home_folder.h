#pragma once

namespace vekta {

// Where the settings go is found from HOME when XDG_CONFIG_HOME is not set.
// A session started without HOME (a service manager, "env -i") would send
// them to a ".config" folder at the root of the file system; HOME is then
// taken from the user's entry in the password database. Call before Qt
// looks up any standard path.
void ensureHomeIsSet();

} // namespace vekta
