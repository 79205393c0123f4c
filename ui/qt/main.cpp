// ombrisk: meters the traffic of one network interface and shows what the connection costs.
// Its own command line (--report, --help, --version) is answered before anything else is made;
// without it, Qt's own options (such as -platform) work as always.

#include <QApplication>
#include <QSessionManager>

#include "base/app_title.h"
#include "ledger/ledger_file_linux.h"
#include "persist/app_facts_linux.h"
#include "persist/logon_start_linux.h"
#include "persist/settings_backend_qt.h"
#include "persist/settings_store.h"
#include "stats/if_table_query_linux.h"
#include "stats/network_source_nm_qt.h"
#include "text/locale_qt.h"
#include "ui/qt/command_line.h"
#include "ui/qt/front_end.h"
#include "ui/qt/single_instance.h"
#include "ui/qt/termination_signals.h"
#include "window/clock_linux.h"

int main(int argc, char** argv) {
  if (const auto status = ombrisk::RunCommandLine(argc, argv)) return *status;
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(ombrisk::kAppTitle));
  QApplication::setDesktopFileName(QStringLiteral("ombrisk"));
  // The window hides to the tray: hiding it, or closing a menu or a message box while it is
  // hidden, must not end the program. Only the form's unload does.
  QApplication::setQuitOnLastWindowClosed(false);

  // One copy per session: a second start shows the running copy's window and ends here,
  // before it adds an icon or reads a setting.
  ombrisk::SingleInstance single_instance(ombrisk::SingleInstance::SocketPath());
  if (single_instance.HandOver()) return 0;

  ombrisk::IfTableQueryLinux table;
  ombrisk::SettingsBackendQt backend;
  ombrisk::SettingsStore settings(backend);
  ombrisk::LogonStartLinux autostart;
  ombrisk::AppFactsLinux app_facts;
  ombrisk::ClockLinux clock;
  ombrisk::LedgerFileLinux ledger_file;
  ombrisk::BootIdentityLinux boot;
  // NetworkManager on the system bus; without it each interface is its own network.
  ombrisk::NetworkSourceNmQt networks;

  ombrisk::FrontEndQt front_end(ombrisk::PlatformServices{table,
                                                          settings,
                                                          autostart,
                                                          app_facts,
                                                          clock,
                                                          ombrisk::SystemLocaleQt(),
                                                          {},
                                                          &ledger_file,
                                                          &boot,
                                                          &networks});
  ombrisk::frmInterfaces& form = front_end.Form();
  // A start that comes while a message box or the menu is open is let go, as a click on the
  // icon is: the user has the program in front of them.
  single_instance.OnAnotherStart([&front_end, &form] {
    if (ombrisk::InForwardedCall()) return;
    ombrisk::Forward([&form] { form.AnotherStart(); });
    front_end.Window().FollowTrayIcon();
  });

  // Every orderly end unloads the form once: a termination signal, the session's end, and a
  // quit that did not come through the form. The session manager's request for data is no end
  // (a session save, a logout that may be cancelled): it only stores.
  const auto unload = [&form] {
    if (!form.Unloaded()) ombrisk::Forward([&form] { form.Unload(); });
  };
  ombrisk::TerminationSignals termination(unload);
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &app,
                   [&front_end](QSessionManager&) { front_end.CommitData(); });
  QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, unload);

  front_end.Start();
  if (form.Unloaded()) return 0;
  return QApplication::exec();
}
