#include "StateBand.h"

#include <QFontMetrics>
#include <QResizeEvent>
#include <algorithm>

#include "FormLook.h"
#include "PollingCycle.h"

StateBandView StateBandFor(const RunState& run, const std::string& programName, bool feedBlocked) {
  StateBandView v;
  const bool unknownProgram = run.CurrentProgram <= 0 || run.CurrentProgram >= 9999;
  v.program = unknownProgram ? "Nessun programma"
                             : "Programma " + std::to_string(run.CurrentProgram) +
                                   (programName.empty() ? "" : " - " + programName);
  if (!run.PortProblem.empty()) {
    v.state = "Centralina non collegata";
    v.alarm = "Porta non aperta: " + run.PortProblem;
    v.level = StateBandView::Level::Alarm;
    return v;
  }
  if (!run.UnitOn) {
    v.state = "Centralina spenta";
    v.alarm = "La centralina non risponde";
    v.level = StateBandView::Level::Alarm;
    return v;
  }
  const std::string caption = cPollingCycle::StateCaption(static_cast<char>('0' + run.UnitState));
  v.state = caption.empty() ? "Stato " + std::to_string(run.UnitState) : caption;
  while (!v.state.empty() && v.state.back() == ' ') v.state.pop_back();
  if (run.TransferMode > 0) {
    v.alarm = "Trasferimento in corso: " + std::to_string(run.TransferProgress) + " %";
    v.level = StateBandView::Level::Working;
  } else if (run.TransferInterrupted) {
    v.alarm = "Trasferimento interrotto: ricaricare il programma";
    v.level = StateBandView::Level::Alarm;
  } else if (run.UnitState == 4 && unknownProgram) {
    v.alarm = "Centralina senza programma";
    v.level = StateBandView::Level::Alarm;
  } else if (feedBlocked) {
    v.alarm = "Blocco Alimentazione";
    v.level = StateBandView::Level::Warning;
  } else if (run.UnitState == 4) {
    v.level = StateBandView::Level::Working;
  }
  return v;
}

TStateBand::TStateBand(QWidget* parent) : QWidget(parent) {
  setObjectName("StateBand");
  setFixedHeight(formlook::Px(kHeight));
  setAttribute(Qt::WA_StyledBackground, true);
  // Placed by hand (Place): a layout would make the window as wide as the
  // two texts, which a long port error or program name can outgrow.
  state_ = new QLabel(this);
  state_->setObjectName("StateText");
  alarm_ = new QLabel(this);
  alarm_->setObjectName("AlarmText");
  alarm_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QFont f("DejaVu Sans");
  f.setPixelSize(formlook::Px(24));
  f.setBold(true);
  for (QLabel* l : {state_, alarm_}) {
    l->setFont(f);
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  }
}

void TStateBand::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Place();
}

void TStateBand::Place() {
  const int margin = formlook::Px(10);
  const int gap = formlook::Px(20);
  const int room = std::max(0, width() - 2 * margin - gap);
  const QFontMetrics fm(state_->font());
  // Advances are rounded: two pixels more keep a whole text from being cut.
  const int needState = stateText_.isEmpty() ? 0 : fm.horizontalAdvance(stateText_) + 2;
  const int needAlarm = alarmText_.isEmpty() ? 0 : fm.horizontalAdvance(alarmText_) + 2;
  int stateWidth = needState;
  if (needState + needAlarm > room) {
    // The shorter text, when it takes at most half, is shown whole; two
    // long texts get half each.
    if (needState <= room / 2)
      stateWidth = needState;
    else if (needAlarm <= room / 2)
      stateWidth = room - needAlarm;
    else
      stateWidth = room / 2;
  }
  const int alarmWidth = std::max(0, room - stateWidth);
  state_->setGeometry(margin, 0, stateWidth, height());
  alarm_->setGeometry(width() - margin - alarmWidth, 0, alarmWidth, height());
  state_->setText(needState <= stateWidth ? stateText_ : fm.elidedText(stateText_, Qt::ElideRight, stateWidth));
  alarm_->setText(needAlarm <= alarmWidth ? alarmText_ : fm.elidedText(alarmText_, Qt::ElideRight, alarmWidth));
}

void TStateBand::Show(const StateBandView& view) {
  // Called after every tick: only a change is drawn (a style sheet set
  // again costs the window a polish of the band).
  if (shown_ && view.state == last_.state && view.program == last_.program && view.alarm == last_.alarm &&
      view.level == last_.level)
    return;
  shown_ = true;
  last_ = view;
  stateText_ = QString::fromStdString(view.state + "   " + view.program);
  alarmText_ = QString::fromStdString(view.alarm);
  Place();
  // Colour backs the words: dark text on light colours, white on dark.
  const char* style = "background: #d9d9d9; color: #000000;";
  switch (view.level) {
    case StateBandView::Level::Normal: style = "background: #d9d9d9; color: #000000;"; break;
    case StateBandView::Level::Working: style = "background: #1e7d32; color: #ffffff;"; break;
    case StateBandView::Level::Warning: style = "background: #f2c200; color: #000000;"; break;
    case StateBandView::Level::Alarm: style = "background: #b00020; color: #ffffff;"; break;
  }
  setStyleSheet(QString("QWidget#StateBand, QLabel { %1 }").arg(style));
}
