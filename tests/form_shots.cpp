// Pictures of every form for a person to look at: each form is built at
// the factor of the panel given (1024x768 unless told), shown offscreen
// and grabbed to a PNG in the folder given. Not a test: it checks nothing.
//   pv6_form_shots DIR [WIDTHxHEIGHT]
#include <algorithm>
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <functional>
#include <memory>

#include "Backup.h"
#include "BackupCommands.h"
#include "FormLook.h"
#include "HelpWindow.h"
#include "Modify.h"
#include "PanelScale.h"
#include "QtDialogs.h"
#include "pv6ab.h"
#include "pv6arc.h"
#include "pv6az.h"
#include "pv6dat.h"
#include "pv6ic.h"
#include "pv6nb.h"
#include "pv6np.h"
#include "pv6pprog.h"
#include "pv6slprg.h"
#include "pv6cu.h"
#include "tstcelle.h"
#include "tstencoder.h"
#include "tstmem.h"
#include "tsttazv.h"
#include "tstosc.h"
#include "tstmagn.h"
#include "pv6tabtara.h"
#include "JournalWindow.h"
#include "pv6calib.h"
#include "pv6inst.h"
#include "pv6passwd.h"
#include "SeasonWindow.h"
#include "LotListWindow.h"

// Builds and grabs each form in turn, then each operator box. A missing DIR prints the usage and
// exits with 2.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: pv6_form_shots DIR [WIDTHxHEIGHT]\n");
    return 2;
  }
  // Set before QApplication is constructed, because the platform plugin is chosen then; offscreen
  // lets the shots run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Put back after QApplication, which may take the locale from the environment, so numbers keep
  // '.' as the decimal point.
  std::setlocale(LC_NUMERIC, "C");
  QSize panel(1024, 768);
  if (argc > 2) {
    const QStringList wh = QString(argv[2]).split('x');
    // Only a value that splits on 'x' into exactly two parts replaces 1024x768, e.g. "800x600"; a
    // part that is not a number becomes 0 through toInt.
    if (wh.size() == 2) panel = QSize(wh[0].toInt(), wh[1].toInt());
  }
  // Set before the first factory runs, so every form below is built at the factor of this panel.
  formlook::SetPanelFactor(PanelScale(panel));
  const QDir dir(argv[1]);
  // Creates DIR and any missing parents; every PNG, the journal file and the configuration files
  // live there.
  QDir().mkpath(dir.path());
  ScriptedDialogs dialogs;
  // Both configuration files are looked for inside DIR.
  cConfiguration config((dir.path() + "/pv6.ini").toStdString(), (dir.path() + "/q52.cfg").toStdString());
  // Shared by both bolla factories, which hold it by reference.
  TModifica modifica;
  // Exec returns 0 at once without showing the dialog, so nothing the bolla form hands to it waits
  // for an operator.
  struct NoModal : ModalSeam {
    int Exec(QDialog*) override { return 0; }
  } modal;
  // Each factory runs only when the loop below reaches it, and the previous form is destroyed
  // first; the lambdas capture dialogs, config, modifica, modal and dir by reference, all of which
  // outlive the loop.
  const std::pair<const char*, std::function<std::unique_ptr<QWidget>()>> forms[] = {
      {"costi", [&] { return std::make_unique<TImpCosti>(dialogs); }},
      {"azienda", [&] { return std::make_unique<TImpAzienda>(); }},
      {"parametri", [&] { return std::make_unique<TParProg>(config, dialogs); }},
      {"dati", [&] { return std::make_unique<TModDati>(); }},
      {"modifica", [&] { return std::make_unique<TModifica>(); }},
      {"bolla", [&] { return std::make_unique<TNewBolla>(modifica, modal, dialogs); }},
      {"bolla-grafico",
       [&] {
         auto form = std::make_unique<TNewBolla>(modifica, modal, dialogs);
         rcProgramma program;
         const char* names[12] = {"EXTRA", "AAA", "AA", "A", "B", "C", "D", "E", "F", "MINI", "SUPER", "SCARTO"};
         // Twelve named classes with limits 100, 115, ... up to 265 (100 + 15 * 11); index 12 gets
         // 280 as the last limit.
         for (size_t k = 0; k < 12; ++k) {
           program.NomeCal[k] = names[k];
           program.LimiteCal[k] = std::to_string(100 + 15 * k);
         }
         program.LimiteCal[12] = "280";
         // The program is shown first, then the lot totals are filled in and Refresh is called
         // before the chart is offered and opened.
         form->ShowProgram("01", &program);
         const int weights[12] = {2, 5, 11, 18, 22, 17, 10, 6, 4, 2, 1, 2};
         // Each class total is its weight times 41357, e.g. index 4 gives 22 * 41357 = 909854.
         for (size_t k = 0; k < 12; ++k) form->Lot.TotC[k] = std::to_string(weights[k] * 41357);
         form->Lot.Pesato = "0";
         form->Lot.NonPesato = "12000";
         form->Refresh();
         form->OfferChart(true);
         form->Grafico->click();
         return form;
       }},
      {"riepilogo",
       [&] {
         // Two hundred records are built with cLotArchive::BuildRecord and joined into one byte
         // string, which readArchive hands back on every read.
         std::string archive;
         const char* growers[] = {"ROSSI MARIO", "VERDI ANNA", "BIANCHI LUCA", "NERI PAOLO", "GIALLI SARA"};
         for (int i = 0; i < 200; ++i) {
           rcBolla lot;
           lot.NProgramma = std::to_string(1 + i % 3);
           // Day 1..28 and month 1..12 both follow i, zero padded to two digits: i = 29 gives
           // "02-06-26".
           lot.DataBolla = QString("%1-%2-26").arg(1 + i % 28, 2, 10, QChar('0')).arg(1 + i % 12, 2, 10, QChar('0')).toStdString();
           lot.TimeBolla = "08:00";
           lot.TotalePart = std::to_string(900 + i % 300);
           lot.CodProd = "G" + std::to_string(i % 5);
           lot.NomeProd = growers[i % 5];
           // Class totals stay in 20000..79999: i = 1, k = 2 gives (37 + 10000) % 60000 + 20000 =
           // 30037.
           for (size_t k = 0; k < 12; ++k) lot.TotC[k] = std::to_string(20000 + (i * 37 + static_cast<int>(k) * 5000) % 60000);
           lot.Pesato = "1200";
           // Lot 7 carries a NonPesato that is not a number, so the summary is shot with one
           // malformed field in it.
           lot.NonPesato = i == 7 ? "12x4" : "3400";
           archive += cLotArchive::BuildRecord(lot);
         }
         TSeasonWindow::Parts parts;
         // Copies the prepared archive, leaves the second string untouched and reports success.
         parts.readArchive = [archive](std::string& bytes, std::string&) {
           bytes = archive;
           return true;
         };
         // Program 1 and 2 get their own names; any other number gets the third.
         parts.programName = [](int n) { return std::string(n == 1 ? "MELE GOLDEN" : n == 2 ? "PERE" : "KIWI"); };
         auto form = std::make_unique<TSeasonWindow>(std::move(parts), dialogs);
         // The range is set before Reload, so the reload runs over these dates.
         form->Dal->setDate(QDate(2026, 1, 1));
         form->Al->setDate(QDate(2026, 12, 31));
         form->Reload();
         return form;
       }},
      {"elenco-bolle",
       [&] {
         std::string archive;
         const char* growers[] = {"ROSSI MARIO", "VERDI ANNA", "BIANCHI LUCA", "NERI PAOLO", "GIALLI SARA"};
         const char* notes[] = {"", "golden, cassoni 40", "", "ritiro al mattino", "seconda scelta"};
         for (int i = 0; i < 300; ++i) {
           rcBolla lot;
           lot.NProgramma = std::to_string(1 + i % 3);
           // Here the month moves on every 28 lots (i / 28 % 12), and the time takes hour 7 + i %
           // 10 and minute i * 7 % 60: i = 9 gives "16:03".
           lot.DataBolla = QString("%1-%2-26").arg(1 + i % 28, 2, 10, QChar('0')).arg(1 + i / 28 % 12, 2, 10, QChar('0')).toStdString();
           lot.TimeBolla = QString("%1:%2").arg(7 + i % 10, 2, 10, QChar('0')).arg(i * 7 % 60, 2, 10, QChar('0')).toStdString();
           lot.TotalePart = std::to_string(900 + i % 300);
           lot.Numero = std::to_string(1000 + i);
           lot.CodProd = "G" + std::to_string(i % 5);
           lot.NomeProd = growers[i % 5];
           // Every fifth lot from the first on has an empty note, as does every fifth from the
           // third.
           lot.Note = notes[i % 5];
           for (size_t k = 0; k < 12; ++k) lot.TotC[k] = std::to_string(20000 + (i * 37 + static_cast<int>(k) * 5000) % 60000);
           archive += cLotArchive::BuildRecord(lot);
         }
         TLotListWindow::Parts parts;
         parts.readArchive = [archive](std::string& bytes, std::string&) {
           bytes = archive;
           return true;
         };
         auto form = std::make_unique<TLotListWindow>(std::move(parts), dialogs);
         form->Reload();
         // The search text goes in after Reload; the table is then sorted on the graded column,
         // largest first, and rows 1 and 2 are selected one after the other.
         form->Cerca->setText("rossi");
         form->Tabella->sortByColumn(static_cast<int>(LotColumn::Graded), Qt::DescendingOrder);
         form->Tabella->selectRow(1);
         form->Tabella->selectRow(2);
         return form;
       }},
      {"programma", [&] { return std::make_unique<TNewProgram>(dialogs); }},
      {"lista-bolle",
       [&] {
         auto form = std::make_unique<TListaProgrammi>();
         const char* growers[] = {"ROSSI MARIO", "VERDI ANNA", "BIANCHI LUCA"};
         std::vector<std::string> lines;
         for (int i = 0; i < 40; ++i) {
           rcBolla lot;
           // Program numbers carry a leading space, and ListLine numbers the lines from 1.
           lot.NProgramma = " " + std::to_string(1 + i % 3);
           lot.DataBolla = QString("%1-09-26").arg(1 + i % 28, 2, 10, QChar('0')).toStdString();
           lot.TimeBolla = "08:15";
           lot.Numero = std::to_string(1000 + i);
           lot.CodProd = "G" + std::to_string(i % 3);
           lot.NomeProd = growers[i % 3];
           lines.push_back(cLotArchive::ListLine(i + 1, lot));
         }
         form->SetLines(lines);
         form->SetCaption("Lista Bolle");
         form->SetPrompt("selezionare la bolla");
         form->SetCountLabel("Numero bolle");
         form->SetHeading(QString::fromStdString(cLotArchive::ListHeading()));
         return form;
       }},
      {"lista", [&] { return std::make_unique<TListaProgrammi>(); }},
      {"usb-copie",
       [&] {
         auto form = std::make_unique<TListaProgrammi>();
         // One latest copy and two dated copies, the dated ones built by appending a timestamp to
         // kDatedCopy.
         form->SetNames({cBackupCommands::kLatestCopy, std::string(cBackupCommands::kDatedCopy) + "13-12-2026 04:15:02",
                         std::string(cBackupCommands::kDatedCopy) + "12-12-2026 18:40:11"});
         form->SetCaption(cBackupCommands::kCopyCaption);
         form->SetPrompt(cBackupCommands::kCopyPrompt);
         form->SetCountLabel(cBackupCommands::kCopyCount);
         return form;
       }},
      {"informazioni",
       [&] { return std::make_unique<TAboutBox>("PV6 Calibratrice", "1.0", "copyright", "commenti"); }},
      {"aiuto", [&] { return std::make_unique<THelpWindow>(); }},
      {"tabellatara",
       [&] {
         // A table of 100 cups with a default Refresh callback.
         auto form = std::make_unique<Ttabtara>(100, Ttabtara::Refresh());
         rcTestTaraTazza table;
         for (int line = 1; line <= 4; ++line)
           for (int cup = 1; cup <= 100; ++cup)
             table.tare[static_cast<size_t>(rcTestTaraTazza::Index(line, cup))] =
                 QString("%1").arg(180 + (cup * 7 + line * 3) % 40, 4, 10, QChar('0')).toStdString();
         form->Fill(table);
         return form;
       }},
      {"trasferimento",
       [&] {
         auto view = std::make_unique<TTrasfView>();
         // A transfer shown part of the way through, 900 of 1602.
         view->Progress(900, 1602);
         return view;
       }},
      {"magneti", [&] { return std::make_unique<TTestMagneti>(TTestMagneti::Send()); }},
      {"celle",
       [&] {
         auto form = std::make_unique<TTestCelle>();
         // Readings of both signs, with false as the second argument.
         form->ShowReadings({12, -50, 1300, 7}, false);
         return form;
       }},
      {"memorizzato",
       [&] {
         auto form = std::make_unique<TTestMem>();
         form->ShowTares({131, 128, 140, 0}, 0);
         form->ShowStored({rcTestMemorizzato{1, 17, 131, 212}, {2, 18, 128, 97}, {3, 18, 140, 1004}, {4, 0, 0, 0}},
                          false);
         return form;
       }},
      {"encoder",
       [&] {
         auto form = std::make_unique<TTestEncoder>();
         form->ShowEncoder(rcTestEncoder{412, 1023, {3, 1, 0, 0, 0}});
         return form;
       }},
      {"tazzevuote",
       [&] {
         // The sending callback calls done(true) at once, as if the unit had accepted the command.
         auto form = std::make_unique<TTestTazzeVuote>(
             0, [](const std::string&, bool, std::function<void(bool)> done) { done(true); });
         // The line is marked ready before the click that starts the test, then one empty cup is
         // shown for each of the four lines.
         form->SetLineReady(true);
         form->Button1Click();
         form->ShowEmptyCup({1, 57, "+003"});
         form->ShowEmptyCup({2, 58, "-002"});
         form->ShowEmptyCup({3, 41, "+043"});
         form->ShowEmptyCup({4, 59, "+000"});
         return form;
       }},
      {"oscilloscopio",
       [&] {
         TTestOscilloscopio::Setup setup;
         setup.folder = dir.path().toStdString();
         // Both callbacks call done(true) at once, so capture goes ahead without a unit.
         auto form = std::make_unique<TTestOscilloscopio>(
             setup, dialogs, [](const std::string&, std::function<void(bool)> done) { done(true); },
             [](std::function<void(bool)> done) { done(true); });
         form->SetLineReady();
         form->CaptureClick();
         // A cup's pulse: the tare, a ramp, a flat top, a ramp back.
         rcTracciaGrafica trace;
         trace.Tazza = 37;
         for (int k = 0; k < rcTracciaGrafica::kSamples; ++k) {
           // d is the distance from sample 45: up to 15 the top is 330, from 16 to 26 it ramps
           // down linearly (d = 21 gives 330 * 6 / 12 = 165), and from 27 on it is 0.
           const int d = std::abs(k - 45);
           const int top = d <= 15 ? 330 : d < 27 ? 330 * (27 - d) / 12 : 0;
           // Every sample sits on a base of 140 plus a ripple of (k * 7) % 5, which is 0..4.
           trace.campioni[static_cast<size_t>(k)] = 140 + top + (k * 7) % 5;
         }
         // Taken from the samples themselves: at least 140, and at most 474 on the flat top.
         trace.Minimo = *std::min_element(trace.campioni.begin(), trace.campioni.end());
         trace.Massimo = *std::max_element(trace.campioni.begin(), trace.campioni.end());
         // The same trace goes in 37 times, matching Tazza = 37.
         for (int cup = 1; cup <= 37; ++cup) form->ShowTrace(trace);
         return form;
       }},
      {"giornale",
       [&] {
         std::string log;
         const char* events[] = {"start PV6", "Porta COM1 non aperta: /dev/ttyS0: No such file or directory",
                                 "init PV7 board", "Reload program", "Reset da operatore", "Stop PV6"};
         // Sixty lines of "day/month/year hh:mm:05 | event" ending in CR LF: the day steps every
         // 12 lines, the hour runs 6..17, the minute is i % 60, and the six events repeat in turn.
         for (int i = 0; i < 60; ++i)
           log += QString("%1/03/2026 %2:%3:05 | %4\r\n")
                      .arg(1 + i / 12, 2, 10, QChar('0'))
                      .arg(6 + i % 12, 2, 10, QChar('0'))
                      .arg(i % 60, 2, 10, QChar('0'))
                      .arg(events[i % 6])
                      .toStdString();
         // A last line of control and non-ASCII bytes, so the journal is shot with unreadable text
         // in it too.
         log += std::string("\x01\x02\xff junk \x7f\r\n");
         const std::string path = (dir.path() + "/pv6.log").toStdString();
         // Written in binary so the CR LF endings and raw bytes reach the file as they are; if the
         // open fails, the window is built on a path with no file.
         if (FILE* f = std::fopen(path.c_str(), "wb")) {
           std::fwrite(log.data(), 1, log.size(), f);
           std::fclose(f);
         }
         return std::make_unique<TJournalWindow>(path, dialogs, TJournalWindow::NewCsvFile());
        }},
      {"password",
       [&] {
         auto form = std::make_unique<Tpasswd>();
         // A digit string is typed in, so the field is shot filled.
         form->passwd->setText("318604927");
         return form;
       }},
      {"installazione",
       [&] {
         // Loads the configuration from the files in DIR, then sets 30 exits before the texts are
         // taken from it.
         config.LoadConfiguration();
         config.machine.NumUscite = 30;
         auto form = std::make_unique<TInstallazione>();
         form->Fill(install::TextsOf(config, 3), 3);
         form->Mark({{"Kappa2", ""}});
         return form;
       }},
      {"calibrazione",
       [&] {
         auto form = std::make_unique<TCalibrazione_Linee>(0);
         // Four weight factors, one per line, loaded before the start callback and the sample
         // weight are set and the start button is clicked.
         form->Load({1000, 1012, 987, 1000});
         form->OnStart = [](const std::string&, std::function<void(bool)> done) { done(true); };
         form->SetLineReady(true);
         form->PesoCamp->setText("200");
         form->Button1Click();
         // Two calibration records are shown after the start, both with false as the second
         // argument.
         form->ShowRecord({1, 3, 1012, 199}, false);
         form->ShowRecord({2, 2, 1031, 203}, false);
         return form;
       }},
      {"controllo",
       [&] {
         // Entries 2, 5 and 9 of the 31 are marked as in use.
         std::array<bool, 31> used{};
         used[2] = used[5] = used[9] = true;
         auto form = std::make_unique<TContrCal>(
             15, used, [](int cls) { return QString("%1-%2").arg(70 + 10 * cls, 4, 10, QChar('0')).arg(80 + 10 * cls, 4, 10, QChar('0')); },
             TContrCal::Send(), std::function<void()>());
         form->UpDown_Usc->SetPosition(5);
         return form;
       }},
  };
  for (const auto& [name, make] : forms) {
    std::unique_ptr<QWidget> w = make();
    // A form without a title is shot under its factory name instead.
    if (w->windowTitle().isEmpty()) w->setWindowTitle(name);
    w->show();
    // Lets the pending show and layout events run so the grab catches the laid-out form.
    QApplication::processEvents();
    // The file name is the form name and the panel size, e.g. "celle-1024x768.png".
    const QString file = dir.filePath(QString("%1-%2x%3.png").arg(name).arg(panel.width()).arg(panel.height()));
    w->grab().save(file);
    // Prints the widget's own size, which need not equal the panel size.
    std::printf("%s %dx%d\n", qPrintable(file), w->width(), w->height());
  }
  // The operator's boxes: an error, an information and a confirmation,
  // grabbed while they wait for their answer.
  QtOperatorDialogs boxes;
  // Each entry opens one box through QtOperatorDialogs; the poll below grabs it.
  const std::pair<const char*, std::function<void()>> shown[] = {
      {"box-errore", [&] { boxes.Error("Trasferimento interrotto: centralina spenta"); }},
      {"box-informazione", [&] { boxes.Information("Bolla temporanea non presente!"); }},
      {"box-conferma", [&] { boxes.Confirm("Cancellare il programma 2 - PERE?"); }},
      // The backup on a USB stick and the reset of the lot archive.
      {"box-usb-assente", [&] { boxes.Error(backup::kNoMedium); }},
      {"box-usb-sovrascrivere", [&] { boxes.Confirm(backup::kAskConfiguration); }},
      {"box-usb-programmi", [&] { boxes.Confirm(backup::kAskPrograms); }},
      {"box-usb-bolle", [&] { boxes.Confirm(backup::kAskLotArchive); }},
      {"box-usb-salvato",
       [&] {
         // Built in steps: gcc 12 takes the one-line sum for an overflow.
         std::string text = backup::kSaved;
         // The saved text, a line break, then the not-on-panel text followed by one file name.
         text.append("\n").append(backup::kNotOnPanel).append("pv6.ini");
         boxes.Information(text);
       }},
      {"box-usb-non-riuscito",
       [&] {
         boxes.Error(std::string(backup::kSaveFailed) +
                     "\n/media/pv6/CHIAVETTA/prgpes.dat: No space left on device\nCopiati sulla chiavetta USB: "
                     "pv6.ini, q52.cfg");
       }},
      {"box-usb-ripristino",
       [&] {
         std::string text(backup::kRestored);
         // The restored text, then the not-restored text and one reason line.
         text.append("\n").append(backup::kNotRestored).append("\nq52.cfg: lunghezza 150 byte, attesi 151");
         boxes.Information(text);
       }},
      {"box-bolle-azzeramento", [&] { boxes.Confirm(cBackupCommands::kAskReset); }},
      {"box-bolle-rifiuto", [&] { boxes.Information(cBackupCommands::kResetRefused); }},
  };
  for (const auto& [name, show] : shown) {
    const QString file = dir.filePath(QString("%1-%2x%3.png").arg(name).arg(panel.width()).arg(panel.height()));
    // Looks for the box until it is up, then grabs and closes it.
    QTimer poll;
    // Fires every 100 ms and looks for the active modal widget.
    QObject::connect(&poll, &QTimer::timeout, [&poll, file] {
      QWidget* box = QApplication::activeModalWidget();
      // Keeps polling until a modal box is up and visible.
      if (!box || !box->isVisible()) return;
      // Stopped before the grab so it cannot fire again while this box closes.
      poll.stop();
      box->grab().save(file);
      std::printf("%s %dx%d\n", qPrintable(file), box->width(), box->height());
      // Closing the box ends its wait, so show() returns and the loop moves to the next box.
      box->close();
    });
    poll.start(100);
    // The timer is started first and is destroyed at the end of this iteration, so it can only
    // fire inside the event loop that show() runs while its box waits.
    show();
  }
  return 0;
}
