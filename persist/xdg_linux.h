// Where a Linux desktop keeps a user's files, and how a replaced file is made durable: shared
// by the settings file and the autostart entry, so both live under the same folder.
#pragma once

#include <string>

namespace ombrisk {

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute path (a relative
// one is invalid and ignored), else <home>/.config, the home folder from $HOME when that is
// absolute, else from the password database. Empty when no home folder is known.
std::string XdgConfigHome();

// The user's data folder: $XDG_DATA_HOME when it is an absolute path (a relative one is
// invalid and ignored; trailing slashes dropped), else <home>/.local/share, the home folder
// found as above. Empty when no home folder is known.
std::string XdgDataHome();

// A rename in `folder` is durable only once the folder itself is synced. False when the folder
// cannot be opened or synced.
bool SyncFolder(const std::string& folder);

}  // namespace ombrisk
