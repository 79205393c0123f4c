// Opening the maker's site on Windows: the Windows folder's own explorer.exe, named by its
// full path, so that no explorer.exe in the program's folder or the current folder is started
// in its place. The command line stays "explorer", two blanks and the address; no shell reads
// it.
#pragma once

#include <string>

namespace ombrisk {

struct ExplorerLaunch {
  std::wstring application;   // <Windows folder>\explorer.exe; empty when the folder is unknown
  std::wstring command_line;  // explorer  <url>
};

ExplorerLaunch ExplorerLaunchFor(const std::string& url);

// Starts explorer on `url`, minimised and activated, and waits for nothing. Starts nothing
// when the Windows folder cannot be found.
void OpenInExplorer(const std::string& url);

}  // namespace ombrisk
