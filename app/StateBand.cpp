#include "StateBand.h"

#include <QFontMetrics>
#include <QResizeEvent>
#include <algorithm>

#include "FormLook.h"
#include "CommandReport.h"
#include "MainPresenter.h"

namespace {
// The state's caption without its number ("2 - Attesa Encoder" is "Attesa
// Encoder"): the status bar keeps the number, the band the word, so that
// the word and an alarm stand side by side in letters read from afar.
std::string StateWord(int state) {
  std::string caption = cMainPresenter::StateCaption(static_cast<char>('0' + state));
  if (caption.empty()) return "Stato " + std::to_string(state);
  const size_t dash = caption.find(" - ");
  if (dash != std::string::npos) caption.erase(0, dash + 3);
  while (!caption.empty() && caption.back() == ' ') caption.pop_back();
  return caption;
}
}  // namespace

StateBandView StateBandFor(const RunState& run, const std::string& programName, bool feedBlocked) {
  StateBandView v;
  const bool unknownProgram = !run.ProgramKnown();
  v.program = unknownProgram ? "Nessun programma"
                             : "Programma " + std::to_string(run.CurrentProgram) +
                                   (programName.empty() ? "" : " - " + programName);
  if (run.LotResumed && run.ResumedLot > 0) v.lot = "Bolla " + std::to_string(run.ResumedLot) + " ripresa";
  if (run.PortProblem.Any()) {
    v.state = "Non collegata";
    v.alarm = "Porta non aperta";
    v.detail = "Porta non aperta: " + PortProblemText(run.PortDevice, run.PortProblem);
    v.level = StateBandView::Level::Alarm;
    return v;
  }
  if (!run.UnitOn) {
    v.state = "Centralina spenta";
    v.alarm = "Non risponde";
    v.detail = "La centralina non risponde";
    v.level = StateBandView::Level::Alarm;
    return v;
  }
  v.state = StateWord(run.UnitState);
  if (run.Line.Downloading()) {
    v.alarm = "Trasf. " + std::to_string(run.TransferProgress) + " %";
    v.detail = "Trasferimento in corso: " + std::to_string(run.TransferProgress) + " %";
    v.level = StateBandView::Level::Working;
  } else if (run.TransferInterrupted) {
    v.alarm = "Trasf. interrotto";
    v.detail = "Trasferimento interrotto: ricaricare il programma";
    v.level = StateBandView::Level::Alarm;
  } else if (run.UnitState == 4 && unknownProgram) {
    v.alarm = "Senza programma";
    v.detail = "Centralina senza programma: caricarne uno";
    v.level = StateBandView::Level::Alarm;
  } else if (run.UnitState == 4) {
    // Through start-up (states 0 to 3) the unit holds the feed itself: the
    // state's own caption says what is going on, a yellow alarm would read
    // as a fault.
    if (feedBlocked) {
      v.alarm = "Blocco Alimentazione";
      v.level = StateBandView::Level::Warning;
    } else {
      v.level = StateBandView::Level::Working;
    }
  }
  return v;
}

TStateBand::TStateBand(QWidget* parent) : QWidget(parent) {
  setObjectName("StateBand");
  setAttribute(Qt::WA_StyledBackground, true);
  // Placed by hand (Place): a layout would make the window as wide as the
  // texts, which a long port error or program name can outgrow.
  state_ = new QLabel(this);
  state_->setObjectName("StateText");
  alarm_ = new QLabel(this);
  alarm_->setObjectName("AlarmText");
  program_ = new QLabel(this);
  program_->setObjectName("ProgramText");
  detail_ = new QLabel(this);
  detail_->setObjectName("DetailText");
  for (QLabel* l : {alarm_, detail_}) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  for (QLabel* l : {state_, program_}) l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  for (QLabel* l : {state_, alarm_, program_, detail_}) {
    const bool large = l == state_ || l == alarm_;
    l->setFont(formlook::Font(large ? kLargeFontPx : kSmallFontPx));
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  }
  // The two lines as high as their letters, no more: the exits under the
  // band need the room.
  setFixedHeight(state_->minimumSizeHint().height() + program_->minimumSizeHint().height() + formlook::Px(2));
}

void TStateBand::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Place();
}

void TStateBand::Place() {
  const int large = state_->minimumSizeHint().height();
  const int small = height() - large;
  PlaceLine(state_, stateText_, alarm_, alarmText_, 0, large);
  PlaceLine(program_, programText_, detail_, detailText_, large, std::max(0, small));
}

void TStateBand::PlaceLine(QLabel* left, const QString& leftText, QLabel* right, const QString& rightText,
                           int top, int height) {
  const int margin = formlook::Px(8);
  const int gap = formlook::Px(16);
  const int room = std::max(0, width() - 2 * margin - gap);
  const QFontMetrics fm(left->font());
  // Advances are rounded: two pixels more keep a whole text from being cut.
  const int needLeft = leftText.isEmpty() ? 0 : fm.horizontalAdvance(leftText) + 2;
  const int needRight = rightText.isEmpty() ? 0 : fm.horizontalAdvance(rightText) + 2;
  int leftWidth = needLeft;
  if (needLeft + needRight > room) {
    // The shorter text, when it takes at most half, is shown whole; two
    // long texts get half each.
    if (needLeft <= room / 2)
      leftWidth = needLeft;
    else if (needRight <= room / 2)
      leftWidth = room - needRight;
    else
      leftWidth = room / 2;
  }
  leftWidth = std::min(leftWidth, room);
  const int rightWidth = std::max(0, room - leftWidth);
  left->setGeometry(margin, top, leftWidth, height);
  right->setGeometry(width() - margin - rightWidth, top, rightWidth, height);
  left->setText(needLeft <= leftWidth ? leftText : fm.elidedText(leftText, Qt::ElideRight, leftWidth));
  right->setText(needRight <= rightWidth ? rightText : fm.elidedText(rightText, Qt::ElideRight, rightWidth));
}

void TStateBand::Show(const StateBandView& view) {
  // Called after every tick: only a change is drawn (a style sheet set
  // again costs the window a polish of the band).
  if (shown_ && view.state == last_.state && view.alarm == last_.alarm && view.program == last_.program &&
      view.lot == last_.lot && view.detail == last_.detail && view.level == last_.level)
    return;
  shown_ = true;
  last_ = view;
  stateText_ = QString::fromStdString(view.state);
  alarmText_ = QString::fromStdString(view.alarm);
  programText_ = QString::fromStdString(view.program + (view.lot.empty() ? "" : "   " + view.lot));
  detailText_ = QString::fromStdString(view.detail);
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
