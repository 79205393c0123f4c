// Where a Linux desktop keeps a user's files, whether a folder may be trusted with them, and how
// a replaced file is made durable: shared by the settings file, the autostart entry, the
// ledger and the hand-over's socket, so all of them judge their folders alike.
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

// Why `folder` may not hold the user's files: empty when it is a folder the user owns and
// nobody else may write into (no write right for its group or for others; a sticky folder
// open to all is refused as well, for another user may still put files of their own in it).
// A folder open to the user's private group (the user's own primary group, named as the user,
// with no other member) counts as the user's alone. Otherwise the reason in words, naming the
// folder: another user could put a link, a FIFO or a history of their own in its place. With
// `follow_link` false a link there is refused too. A folder that does not exist gives the system's
// words for that (ENOENT).
std::string FolderDistrust(const std::string& folder, bool follow_link = true);

// A rename in `folder` is durable only once the folder itself is synced. False when the folder
// cannot be opened or synced.
bool SyncFolder(const std::string& folder);

}  // namespace ombrisk
