#include "ui/qt/command_line.h"

#include <cstdio>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "ledger/ledger_file_linux.h"
#include "ledger/local_date.h"
#include "persist/settings_backend_qt.h"
#include "persist/settings_store.h"
#include "report/report.h"
#include "text/locale_qt.h"
#include "window/clock_linux.h"

namespace ombrisk {
namespace {

constexpr const char* kProgram = "ombrisk";

void Write(std::FILE* stream, const std::string& text) {
  if (text.empty()) return;
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

std::optional<int> RunCommandLine(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const report::Options options = report::ParseCommandLine(arguments);
  if (options.action == report::Action::kWindow) return std::nullopt;

  // A core application, never a widget one: the settings and the locale have what they need,
  // and nothing reaches for a display.
  QCoreApplication app(argc, argv);
  SettingsBackendQt backend;
  // Nothing is written here; a failure would have nothing to say.
  SettingsStore settings(backend, [](const std::string&) {});
  LedgerFileLinux file;
  const ClockLinux clock;
  const report::Outcome outcome = report::Run(options, kProgram, OMBRISK_VERSION, file, settings,
                                              SystemLocaleQt(), DateFromOle(clock.Today()));
  Write(stdout, outcome.out);
  Write(stderr, outcome.err);
  return outcome.status;
}

}  // namespace ombrisk
