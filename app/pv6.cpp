// The supervisor's main routine: options, working directory, the
// application object and its windows, then the message loop.
#include <QApplication>
#include <QScreen>
#include <clocale>
#include <cstdio>
#include <memory>
#include <cerrno>
#include <sys/stat.h>

#include "CommandLine.h"
#include "MaxInstance.h"
#include "PanelScale.h"
#include "QtDialogs.h"
#include "QtItalian.h"
#include "SignalBridge.h"
#include "pv6main.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  Options options;
  std::string error;
  if (!ParseOptions(args, options, error)) {
    std::fprintf(stderr, "pv6: %s\n%s", error.c_str(), OptionsUsage().c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(OptionsUsage().c_str(), stdout);
    return 0;
  }
  // The data folder is handed down as an absolute path; the process's
  // working directory stays where it was.
  if (!options.workdir.empty()) {
    struct stat st {};
    const bool found = ::stat(options.workdir.c_str(), &st) == 0;
    if (!found || !S_ISDIR(st.st_mode)) {
      if (found) errno = ENOTDIR;
      std::perror(("pv6: --workdir " + options.workdir).c_str());
      return 2;
    }
  }

  TMaxInstance::EnsureRuntimeDir();
  ScaleToPanel(argc, argv);
  QApplication app(argc, argv);
  // Qt takes the operator's locale; numbers in files, on the line and on
  // the screen are written and read with a decimal point whatever it is.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName("pv6");
  // Qt's own windows (the print dialog, the date picker's calendar) in
  // Italian; without the translation they stay in English.
  QTranslator qtItalian;
  if (!LoadQtItalian(app, qtItalian))
    std::fprintf(stderr, "pv6: qtbase_it not found in %s: Qt's own windows stay in English\n",
                 qPrintable(QLibraryInfo::path(QLibraryInfo::TranslationsPath)));

  std::unique_ptr<OperatorDialogs> dialogs;
  if (options.unattended)
    dialogs = std::make_unique<ScriptedDialogs>(options.unattendedAnswer, stderr);
  else
    dialogs = std::make_unique<QtOperatorDialogs>();

  TMain main(options, *dialogs);
  // The sample program is offered only to an operator. An unattended run
  // (a script, a test, a station driven from outside) is not asked and
  // writes no program by itself: what it finds in its folder is what was
  // put there, and a box answered by itself would decide in its place.
  main.SetOfferSampleProgram(!options.unattended);
  auto* qtDialogs = dynamic_cast<QtOperatorDialogs*>(dialogs.get());
  if (qtDialogs) qtDialogs->SetParent(&main);

  // A stop from outside (a service manager, Ctrl-C) closes the window the
  // orderly way even while a box or a form is open: no box may hold it up,
  // and every event loop, the nested ones of open windows too, ends.
  bool stopRequested = false;
  SignalBridge stopOnSignal([&] {
    stopRequested = true;
    if (qtDialogs) qtDialogs->SetSilent(true);
    // The whole of "Fine": the lot in progress is kept before the end.
    main.StopFromOutside();
  });

  // Maximised; without a window manager (a bare X server, VNC) nobody
  // maximises, so the window takes the screen itself.
  if (QScreen* screen = QGuiApplication::primaryScreen()) main.setGeometry(screen->availableGeometry());
  main.showMaximized();
  // Stopped while start-up still had a box open, or another copy runs: the
  // exit asked for then ended only that box's loop.
  if (stopRequested || main.TooMany()) return 0;
  return app.exec();
}
