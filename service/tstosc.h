// "Funzione Oscilloscopio": the weighing signal of one line as the unit
// samples it while each cup passes over the load cell, 100 samples a cup,
// green inside the line's weighing window and red outside it. The
// technician moves the encoder's zero phase until the pulse sits in the
// window and stores it with "Aggiorna"; each trace can be appended to the
// line's trace file, and the coverage counts the cups seen.
//
// The traced line is fixed while a trace runs ("Ferma" shown): the
// records, the file and the window's colours always belong to the line the
// unit traces. The window talks to the unit only through the functions it
// is given; it never waits for them.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <array>
#include <functional>
#include <string>

#include "Global.h"
#include "OperatorDialogs.h"
#include "ServiceRules.h"
#include "UpDown.h"

class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;

class TTestOscilloscopio : public QDialog {
  Q_OBJECT
 public:
  // What the window starts from: the machine configuration as stored.
  struct Setup {
    std::array<int, 4> windowStart{20, 20, 20, 20};  // "Inizio" of lines 1..4
    std::array<int, 4> windowEnd{60, 60, 60, 60};    // "Fine"
    int phase = 0;                                   // the zero phase the unit has
    int cups = 100;                                  // cups per line
    std::string folder;                              // where the trace files go
  };
  // Starts the trace with the trigger given; done gets whether the unit
  // took it, on the window's thread.
  using Start = std::function<void(const std::string& trigger, std::function<void(bool started)> done)>;
  // Stops the trace; done gets whether the stop was confirmed.
  using Stop = std::function<void(std::function<void(bool stopped)> done)>;

  static constexpr const char* kStopFailed = "Fine funzione oscilloscopio... non eseguita!";
  static constexpr const char* kNoTraces = "Nessuna traccia dalla centralina: la linea non pesa o la centralina non risponde";

  TTestOscilloscopio(const Setup& setup, OperatorDialogs& dialogs, Start start, Stop stop, QWidget* parent = nullptr);

  // A trace record of the line traced: appended to the file when
  // "Salva su File" is ticked, counted, shown and drawn. Ignored while no
  // trace runs.
  void ShowTrace(const rcTracciaGrafica& record);

  // The line is the window's: "Cattura" waits for it.
  void SetLineReady();
  void CaptureClick();  // "Cattura" / "Ferma"
  void Button1Click();  // "Zoom"
  void Button2Click();  // "Globale"
  // The trace stopped when the window closes, whatever closes it.
  void done(int result) override;

  bool Running() const { return running_; }
  int TracedLine() const { return tracedLine_; }
  // The phase being tried: what "Aggiorna" stores.
  int CurrentPhase() const { return UpDown3->Position(); }
  // The value axis as drawn (for checks): lower and upper limit.
  std::pair<double, double> Axis() const;
  // The values drawn at points 0..100: (point, value) of the three runs.
  const service::TraceRuns& Drawn() const { return drawn_; }
  // Traces drawn since the window opened.
  int TracesDrawn() const { return tracesDrawn_; }

  QChartView* Chartfx1;
  QPushButton* Capture;
  TUpDown* UpDown1;  // "Linea in esame"
  TUpDown* UpDown2;  // "Soglia lnnesco"
  TUpDown* UpDown3;  // "Fase Zero"
  TUpDown* Inizio;   // the weighing window of the line in exam
  TUpDown* Fine;
  QPushButton* Update;  // "Aggiorna"
  QCheckBox* saveflag;
  QLabel* copertura;
  QLabel* Tazza;
  QLabel* Minimo;
  QLabel* Massimo;
  QPushButton* Button1;  // "Zoom"
  QPushButton* Button2;  // "Globale"
  QPushButton* BitBtn1;  // "Chiudi"
  QLabel* Stato;

 private:
  void LineChosen(int line);
  void WindowMoved();
  void Redraw();
  void ClearChart();
  void SetAxis(int lower, int upper);
  void StopTrace();
  void SaveTrace(const rcTracciaGrafica& record);
  void WatchTraces();

  OperatorDialogs& dialogs_;
  Start start_;
  Stop stop_;
  std::string folder_;
  int referencePhase_;
  std::array<int, 4> windowStart_, windowEnd_;
  service::cTraceCoverage coverage_;
  int cups_;

  bool running_ = false;
  bool starting_ = false;
  bool lineReady_ = false;
  int tracedLine_ = 1;
  bool haveTrace_ = false;
  std::array<int, 100> samples_{};
  int minimum_ = 0, maximum_ = 0;
  service::TraceRuns drawn_;
  int tracesDrawn_ = 0;
  int quietChecks_ = 0;
  QTimer quiet_;

  QChart* chart_;
  QLineSeries* before_;
  QLineSeries* inside_;
  QLineSeries* after_;
  QValueAxis* axisX_;
  QValueAxis* axisY_;
};
