#include "MainMenu.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOption>
#include <QTimer>
#include <QToolBar>
#include <QApplication>
#include <QToolButton>
#include <QtMath>
#include <algorithm>

#include "FormLook.h"

namespace {

// Reports every menu entry (separators included) at twice the height the
// underlying style gives it. Some styles (Fusion) widen the check/icon
// column with the entry's height when they draw it, so the entry is also
// made wider by the added height: otherwise the longest caption would be
// drawn elided. Each touch menu owns its own instance, so the style dies
// with the menu.
class TTouchMenuStyle : public QProxyStyle {
 public:
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_MenuItem) {
      const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
      if (!item || item->menuItemType != QStyleOptionMenuItem::Separator)
        s.setWidth(s.width() + s.height());
      s.setHeight(s.height() * 2);
    }
    return s;
  }
};

// ---------------------------------------------------------------------------
// Tool-button pictures, drawn on a 32 x 32 grid.

// A 32 x 32 canvas in the screen's own pixels: on a screen Qt scales up the
// pictures are drawn sharp at that scale instead of being enlarged.
QPixmap NewCanvas() {
  const qreal ratio = formlook::ScreenRatio();
  QPixmap pm(QSize(TMainMenu::kIconSize, TMainMenu::kIconSize) * ratio);
  pm.setDevicePixelRatio(ratio);
  pm.fill(Qt::transparent);
  return pm;
}

void Prepare(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing, true);
}

// A grading program: a sheet with a folded corner, text lines and a small
// weight bar chart.
QPixmap DrawProgramIcon() {
  QPixmap pm = NewCanvas();
  QPainter p(&pm);
  Prepare(p);
  QPainterPath sheet;
  sheet.moveTo(6, 2);
  sheet.lineTo(20, 2);
  sheet.lineTo(27, 9);
  sheet.lineTo(27, 30);
  sheet.lineTo(6, 30);
  sheet.closeSubpath();
  p.setPen(QPen(QColor(40, 40, 40), 1.5));
  p.setBrush(QColor(255, 255, 255));
  p.drawPath(sheet);
  QPainterPath fold;
  fold.moveTo(20, 2);
  fold.lineTo(20, 9);
  fold.lineTo(27, 9);
  p.setBrush(QColor(200, 200, 200));
  p.drawPath(fold);
  p.setPen(QPen(QColor(30, 70, 160), 2));
  p.drawLine(QPointF(9.5, 8), QPointF(17, 8));
  p.drawLine(QPointF(9.5, 13), QPointF(24, 13));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 140, 60));
  p.drawRect(QRectF(10, 22, 3, 5));
  p.drawRect(QRectF(15, 19, 3, 8));
  p.drawRect(QRectF(20, 16, 3, 11));
  return pm;
}

// A delivery note: a yellow slip with a torn lower edge, lines and a
// total box.
QPixmap DrawLotIcon() {
  QPixmap pm = NewCanvas();
  QPainter p(&pm);
  Prepare(p);
  QPainterPath slip;
  slip.moveTo(5, 3);
  slip.lineTo(27, 3);
  slip.lineTo(27, 27);
  for (int i = 0; i < 6; ++i) {
    const qreal x = 27 - (i + 0.5) * (22.0 / 6);
    slip.lineTo(x, 30);
    slip.lineTo(27 - (i + 1) * (22.0 / 6), 27);
  }
  slip.closeSubpath();
  p.setPen(QPen(QColor(60, 50, 10), 1.5));
  p.setBrush(QColor(255, 226, 90));
  p.drawPath(slip);
  p.setPen(QPen(QColor(90, 70, 20), 2));
  p.drawLine(QPointF(9, 9), QPointF(23, 9));
  p.drawLine(QPointF(9, 14), QPointF(23, 14));
  p.drawLine(QPointF(9, 19), QPointF(16, 19));
  p.setPen(QPen(QColor(180, 30, 30), 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(17.5, 17, 6, 5));
  return pm;
}

// The machine at work: a green gear with a play mark in the hub.
QPixmap DrawRunIcon() {
  QPixmap pm = NewCanvas();
  QPainter p(&pm);
  Prepare(p);
  const QPointF c(16, 16);
  const int teeth = 8;
  QPainterPath gear;
  for (int i = 0; i < teeth * 2; ++i) {
    // Each tooth: outer radius on its flat top, inner radius in the gap.
    const qreal r = (i % 2 == 0) ? 14.5 : 10.5;
    const qreal a0 = (i - 0.5) * M_PI / teeth;
    const qreal a1 = (i + 0.5) * M_PI / teeth;
    const QPointF p0 = c + QPointF(r * qCos(a0), r * qSin(a0));
    const QPointF p1 = c + QPointF(r * qCos(a1), r * qSin(a1));
    if (i == 0)
      gear.moveTo(p0);
    else
      gear.lineTo(p0);
    gear.lineTo(p1);
  }
  gear.closeSubpath();
  QPainterPath hub;
  hub.addEllipse(c, 6.5, 6.5);
  p.setPen(QPen(QColor(10, 60, 20), 1.2));
  p.setBrush(QColor(40, 160, 70));
  p.drawPath(gear.subtracted(hub));
  p.setBrush(QColor(255, 255, 255));
  p.drawEllipse(c, 6.5, 6.5);
  QPolygonF play;
  play << QPointF(14, 12.5) << QPointF(20, 16) << QPointF(14, 19.5);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(10, 100, 30));
  p.drawPolygon(play);
  return pm;
}

// Service: an open-ended spanner across the square.
QPixmap DrawServiceIcon() {
  QPixmap pm = NewCanvas();
  QPainter p(&pm);
  Prepare(p);
  p.translate(16, 16);
  p.rotate(-45);
  QPainterPath handle;
  handle.addRoundedRect(QRectF(-3, -4, 18, 8), 3, 3);
  QPainterPath head;
  head.addEllipse(QPointF(-8, 0), 8, 8);
  QPainterPath jaw;  // the open jaw
  jaw.addRect(QRectF(-17, -3.2, 10, 6.4));
  const QPainterPath spanner = handle.united(head).subtracted(jaw);
  p.setPen(QPen(QColor(40, 40, 50), 1.3));
  p.setBrush(QColor(150, 160, 175));
  p.drawPath(spanner);
  p.setPen(QPen(QColor(235, 240, 245), 1.2));
  p.drawLine(QPointF(0, -1.5), QPointF(13, -1.5));
  return pm;
}

// Help: a white question mark on a blue disc.
QPixmap DrawHelpIcon() {
  QPixmap pm = NewCanvas();
  QPainter p(&pm);
  Prepare(p);
  p.setPen(QPen(QColor(10, 40, 110), 1.5));
  p.setBrush(QColor(40, 100, 210));
  p.drawEllipse(QPointF(16, 16), 14, 14);
  // The question mark is drawn, not typed: no font is loaded for an icon
  // before the window first shows.
  QPainterPath hook;
  hook.arcMoveTo(QRectF(10.5, 6, 11, 10), 160);
  hook.arcTo(QRectF(10.5, 6, 11, 10), 160, -250);
  hook.lineTo(16, 19.5);
  p.setPen(QPen(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(hook);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(16, 24.5), 2.1, 2.1);
  return pm;
}

// End of work: a door standing open with a red arrow going out.
QPixmap DrawExitIcon() {
  QPixmap pm = NewCanvas();
  QPainter p(&pm);
  Prepare(p);
  p.setPen(QPen(QColor(50, 40, 30), 1.5));
  p.setBrush(QColor(60, 60, 60));
  p.drawRect(QRectF(4, 3, 15, 26));  // the opening
  QPolygonF leaf;                     // the door, swung towards us
  leaf << QPointF(4, 3) << QPointF(13, 6) << QPointF(13, 31) << QPointF(4, 29);
  p.setBrush(QColor(170, 110, 50));
  p.drawPolygon(leaf);
  p.setBrush(QColor(240, 210, 80));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(11, 18), 1.3, 1.3);
  QPolygonF arrow;
  arrow << QPointF(16, 13) << QPointF(23, 13) << QPointF(23, 8) << QPointF(31, 16)
        << QPointF(23, 24) << QPointF(23, 19) << QPointF(16, 19);
  p.setPen(QPen(QColor(110, 0, 0), 1));
  p.setBrush(QColor(215, 30, 30));
  p.drawPolygon(arrow);
  return pm;
}

}  // namespace

// ---------------------------------------------------------------------------

TMainMenu* TMainMenu::Build(QMainWindow* window) {
  auto* menu = new TMainMenu(window);
  menu->BuildMainMenu();
  menu->BuildToolBar();
  return menu;
}

TMainMenu::TMainMenu(QMainWindow* window) : QObject(window), window_(window) {
  setObjectName("CommandMap");
}

QIcon TMainMenu::ToolIcon(const QString& buttonName) {
  if (buttonName == "ToolProgrammi") return QIcon(DrawProgramIcon());
  if (buttonName == "ToolBolle") return QIcon(DrawLotIcon());
  if (buttonName == "ToolLavorazione") return QIcon(DrawRunIcon());
  if (buttonName == "ToolServizio") return QIcon(DrawServiceIcon());
  if (buttonName == "ToolAiuto") return QIcon(DrawHelpIcon());
  if (buttonName == "ToolFine") return QIcon(DrawExitIcon());
  return QIcon();
}

void TMainMenu::DoubleItemHeight(QMenu* menu) {
  // One style for every touch menu: each proxy style builds a base style of
  // its own, and a dozen of them were a third of the start-up.
  if (!touchStyle_) {
    touchStyle_ = new TTouchMenuStyle;
    touchStyle_->setParent(this);
  }
  menu->setStyle(touchStyle_);
}

QMenu* TMainMenu::NewMenu(QWidget* parent, const QString& name, bool touch) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(name);
  // Pop-ups are windows of their own: let them take the main window's bold
  // font, now and when it changes.
  menu->setAttribute(Qt::WA_WindowPropagation, true);
  if (touch) DoubleItemHeight(menu);
  menus_.insert(name, menu);
  return menu;
}

void TMainMenu::Register(QAction* action) {
  Q_ASSERT_X(!actions_.contains(action->objectName()), "TMainMenu",
             qPrintable("duplicate action " + action->objectName()));
  actions_.insert(action->objectName(), action);
  actionOrder_.append(action);
}

QAction* TMainMenu::AddEntry(QMenu* menu, const QString& name, const QString& caption) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(name);
  Register(action);
  return action;
}

QAction* TMainMenu::AddCommand(QMenu* menu, const QString& name, const QString& caption,
                               const QString& handler) {
  QAction* action = AddEntry(menu, name, caption);
  action->setProperty(kHandlerProperty, handler);
  connect(action, &QAction::triggered, this, [this, handler] { emit Triggered(handler); });
  return action;
}

void TMainMenu::BuildMainMenu() {
  menuBar_ = window_->menuBar();
  menuBar_->setObjectName("MainMenu1");
  // The menu stays in the window even on desktops with a global menu bar.
  menuBar_->setNativeMenuBar(false);

  auto topMenu = [this](const QString& caption, const QString& menuName,
                        const QString& actionName) {
    // The menu bar's drop-downs are for fingers too: entries twice as high.
    QMenu* menu = NewMenu(menuBar_, menuName, true);
    menu->setTitle(caption);
    menuBar_->addMenu(menu);
    menu->menuAction()->setObjectName(actionName);
    Register(menu->menuAction());
    return menu;
  };
  auto subMenu = [this](QMenu* parent, const QString& caption, const QString& menuName,
                        const QString& actionName) {
    QMenu* menu = NewMenu(parent, menuName, true);
    menu->setTitle(caption);
    parent->addMenu(menu);
    menu->menuAction()->setObjectName(actionName);
    Register(menu->menuAction());
    return menu;
  };

  QMenu* m = topMenu("&Programmi", "MainProgrammi", "Programmi1");
  AddCommand(m, "Modifica1", "&Modifica", "Modifica1Click");
  AddCommand(m, "Nuovo1", "&Nuovo", "Nuovo1Click");
  AddCommand(m, "Copia1", "Co&pia", "Copia1Click");
  AddCommand(m, "Cancella1", "&Cancella", "Cancella1Click");
  AddCommand(m, "Stampa1", "&Stampa", "Stampa1Click");

  m = topMenu("&Bolle", "MainBolle", "Bolle1");
  AddCommand(m, "Modifica2", "&Modifica", "Modifica2Click");
  AddCommand(m, "Nuova1", "&Nuova", "Nuova1Click");
  AddCommand(m, "Cancella2", "&Cancella", "Cancella2Click");
  AddCommand(m, "Stampa2", "&Stampa", "Stampa2Click");
  AddCommand(m, "EsportaCSV1", "&Esporta CSV", "EsportaCSV1Click");
  AddCommand(m, "Riepilogo1", "&Riepilogo", "Riepilogo1Click");
  AddCommand(m, "ElencoBolle1", "E&lenco", "ElencoBolle1Click");
  AddEntry(m, "OpzioniArchivio1", "&Opzioni Archivio")->setEnabled(false);
  AddCommand(m, "SalvaarchiviosuFD1", "Salva su &USB", "SalvaarchiviosuFD1Click");
  AddCommand(m, "AzzeramentoBolle1", "&Azzeramento Bolle", "AzzeramentoBolle1Click");

  m = topMenu("&Lavorazione", "MainLavorazione", "Lavorazione");
  AddCommand(m, "Programma1", "Programma", "Programma1Click");
  AddCommand(m, "ModificaPU1", "&Modifica P/U", "ModificaPU1Click");
  AddCommand(m, "Riprende1", "&Riprende Bolla", "Riprende1Click");
  AddCommand(m, "Start1", "&Azzeramento", "Start1Click");
  AddCommand(m, "Dati1", "&Dati", "Dati1Click");
  AddCommand(m, "Totali1", "&Totali", "Totali1Click");
  AddCommand(m, "Stampa3", "&Stampa", "Stampa3Click");
  AddCommand(m, "Partita1", "&Fine Lavorazione", "Partita1Click");
  AddCommand(m, "Costi1", "C&osti", "Costi1Click");
  AddCommand(m, "Controllo1", "&Controllo", "Controllo1Click");

  m = topMenu("&Servizio", "MainServizio", "Servizio1");
  QMenu* s = subMenu(m, "&Assistenza", "MainAssistenza", "Assistenza1");
  AddCommand(s, "Calibrazione1", "&Calibrazione", "Calibrazione1Click");
  AddCommand(s, "Memorizzato1", "&Memorizzato", "Memorizzato1Click");
  AddCommand(s, "TestMagneti1", "&Test Magneti", "TestMagneti1Click");
  AddCommand(s, "Encoder1", "&Encoder", "Encoder1Click");
  AddCommand(s, "ControlloTazze1", "Co&ntrollo Tazze", "ControlloTazze1Click");
  AddCommand(s, "Oscilloscopio1", "&Oscilloscopio", "Oscilloscopio1Click");
  AddCommand(s, "ControlloCELLE1", "Controllo CE&LLE", "ControlloCELLE1Click");
  AddCommand(s, "ResetCentralina1", "&Reset Centralina", "ResetCentralina1Click");
  AddCommand(s, "TabellaTara1", "Ta&bella Tara", "TabellaTara1Click");
  // Remote control is not offered from the menu: the entry stays disabled.
  QMenu* r = subMenu(s, "Co&ntrollo Remoto", "MainControlloRemoto", "ControlloRemoto1");
  r->menuAction()->setEnabled(false);
  AddCommand(r, "ctrl_rem_menu1", "&Settaggi", "ctrl_rem_menu1Click");
  AddCommand(r, "ctrl_rem_menu2", "&Connesione", "ctrl_rem_menu2Click");
  AddCommand(r, "ctrl_rem_menu3", "&Disconnetti", "ctrl_rem_menu3Click");
  s = subMenu(m, "&Installazione", "MainInstallazione", "Installazione1");
  AddCommand(s, "Impostazione1", "&Calibratrice", "Impostazione1Click");
  AddCommand(s, "Programma2", "&Programma", "Programma2Click");
  AddCommand(s, "Azienda1", "&Azienda", "Azienda1Click");
  AddCommand(s, "Costi2", "C&osti", "Costi2Click");
  AddCommand(s, "SalvasuFloppy1", "&Salva su USB", "SalvasuFloppy1Click");
  AddCommand(s, "RipristinadaFloppy1", "&Ripristina da USB", "RipristinadaFloppy1Click");
  AddCommand(m, "GiornaleEventi1", "&Giornale eventi", "GiornaleEventi1Click");

  m = topMenu("&Aiuto", "MainAiuto", "Aiuto1Menu");
  AddCommand(m, "Aiuto1", "&Aiuto", "Aiuto1Click");
  AddCommand(m, "Informazioni1", "&Informazioni", "Informazioni1Click");

  m = topMenu("&Fine", "MainFine", "Fine1");
  AddCommand(m, "fine2", "&Fine", "FineClick");
}

QToolButton* TMainMenu::AddButton(QWidget* row, const QString& name, const QString& hint,
                                  const QString& caption) {
  auto* button = new QToolButton(row);
  button->setObjectName(name);
  button->setIconSize(formlook::Px(QSize(kIconSize, kIconSize)));
  button->setIcon(ToolIcon(name));
  button->setText(caption);
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  // Condensed, so that the six captions and the feed warning beside them
  // fit a screen 800 pixels wide.
  QFont font("DejaVu Sans Condensed");
  font.setPixelSize(formlook::Px(kCaptionPx));
  font.setBold(true);
  button->setFont(font);
  button->setToolTip(hint);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  row->layout()->addWidget(button);
  buttons_.insert(name, button);
  return button;
}

// Every button as high as the highest (picture and caption), and as wide as
// its caption needs, but never narrower than a finger.
void TMainMenu::SizeButtons(QWidget* row) {
  int height = 0;
  for (QToolButton* b : buttons_) height = std::max(height, b->sizeHint().height());
  for (QToolButton* b : buttons_) b->setFixedSize(std::max(formlook::Px(kMinButtonWidth), b->sizeHint().width()), height);
  row->setFixedHeight(height);
}

void TMainMenu::BuildToolBar() {
  toolBar_ = new QToolBar(window_);
  toolBar_->setObjectName("ToolBar1");
  toolBar_->setWindowTitle("Barra strumenti");
  toolBar_->setMovable(false);
  toolBar_->setFloatable(false);
  toolBar_->setIconSize(formlook::Px(QSize(kIconSize, kIconSize)));
  toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  // No right-click (or long press) menu that could hide the bar.
  toolBar_->setContextMenuPolicy(Qt::PreventContextMenu);
  toolBar_->toggleViewAction()->setVisible(false);
  QPalette grey = toolBar_->palette();
  grey.setColor(QPalette::Window, QColor(192, 192, 192));
  grey.setColor(QPalette::Button, QColor(192, 192, 192));
  toolBar_->setPalette(grey);
  toolBar_->setAutoFillBackground(true);
  window_->addToolBar(Qt::TopToolBarArea, toolBar_);

  // The buttons sit in one row of their own, so that the gaps between them
  // are exactly the 8-pixel separators whatever the style's tool-bar
  // spacing.
  auto* row = new QWidget(toolBar_);
  row->setObjectName("ToolBarButtons");
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(formlook::Px(kSeparatorWidth));
  toolBar_->addWidget(row);

  // Drop-down menus: every entry twice its normal height.
  QWidget* owner = window_;
  QMenu* m = NewMenu(owner, "ProgrammiMenu1", true);
  AddCommand(m, "Modifica", "&Modifica", "Modifica1Click");
  AddCommand(m, "Nuovo2", "&Nuovo", "Nuovo1Click");
  AddCommand(m, "Copia2", "Copia", "Copia1Click");
  AddCommand(m, "Cancella3", "Cancella", "Cancella1Click");
  AddCommand(m, "Stampa4", "Stampa", "Stampa1Click");
  QToolButton* b = AddButton(row, "ToolProgrammi", "Menu Programmi", "Programmi");
  b->setMenu(m);
  b->setPopupMode(QToolButton::InstantPopup);

  m = NewMenu(owner, "BolleMenu1", true);
  AddCommand(m, "Modifica3", "&Modifica", "Modifica2Click");
  AddCommand(m, "Nuova2", "&Nuova", "Nuova1Click");
  AddCommand(m, "Cancella4", "&Cancella", "Cancella2Click");
  AddCommand(m, "Stampa5", "&Stampa", "Stampa2Click");
  AddCommand(m, "EsportaCSV2", "&Esporta CSV", "EsportaCSV1Click");
  AddCommand(m, "Riepilogo2", "&Riepilogo", "Riepilogo1Click");
  AddCommand(m, "ElencoBolle2", "E&lenco", "ElencoBolle1Click");
  m->addSeparator();
  AddCommand(m, "SalvasuFloppy2", "Salva su &USB", "SalvaarchiviosuFD1Click");
  AddCommand(m, "AzZeramentoBolle2", "Az&zeramento Bolle", "AzzeramentoBolle1Click");
  b = AddButton(row, "ToolBolle", "Menu Bolle", "Bolle");
  b->setMenu(m);
  b->setPopupMode(QToolButton::InstantPopup);

  m = NewMenu(owner, "LavorazioneMenu1", true);
  AddCommand(m, "programma3", "&Programma", "Programma1Click");
  AddCommand(m, "ModificaPU2", "&Modifica P/U", "ModificaPU1Click");
  AddCommand(m, "Riprende2", "&Riprende", "Riprende1Click");
  AddCommand(m, "Azzeramento1", "&Azzeramento", "Start1Click");
  AddCommand(m, "dati2", "&Dati", "Dati1Click");
  AddCommand(m, "Totali2", "&Totali", "Totali1Click");
  AddCommand(m, "Stampa6", "&Stampa", "Stampa3Click");
  AddCommand(m, "FineLavorazione1", "&Fine Lavorazione", "Partita1Click");
  AddCommand(m, "Costi3", "&Costi", "Costi1Click");
  AddCommand(m, "Controllo2", "Contro&llo", "Controllo1Click");
  b = AddButton(row, "ToolLavorazione", "Menu Lavorazione", "Lavorazione");
  b->setMenu(m);
  b->setPopupMode(QToolButton::InstantPopup);

  // The two second-level service menus are popped up by hand at the stored
  // point, below the tool bar, rather than cascading from the entry.
  QMenu* assistenza = NewMenu(owner, "AssistenzaMenu1", true);
  AddCommand(assistenza, "Calibrazione2", "&Calibrazione", "Calibrazione1Click");
  AddCommand(assistenza, "Memorizzato2", "&Memorizzato", "Memorizzato1Click");
  AddCommand(assistenza, "TestMagneti2", "&Test Magneti", "TestMagneti1Click");
  AddCommand(assistenza, "Encoder2", "&Encoder", "Encoder1Click");
  AddCommand(assistenza, "ControlloTazze2", "C&ontrollo Tazze", "ControlloTazze1Click");
  AddCommand(assistenza, "Oscilloscopio2", "&Oscilloscopio", "Oscilloscopio1Click");
  AddCommand(assistenza, "ControlloCELLE2", "Controllo Celle", "ControlloCELLE1Click");
  AddCommand(assistenza, "ResetCentralina2", "&Reset Centralina", "ResetCentralina1Click");
  AddCommand(assistenza, "TabellaTara2", "Ta&bella Tara", "TabellaTara1Click");

  QMenu* installazione = NewMenu(owner, "InstallazioneMenu1", true);
  AddCommand(installazione, "Calibratrice1", "&Calibratrice", "Impostazione1Click");
  AddCommand(installazione, "Programma4", "&Programma", "Programma2Click");
  AddCommand(installazione, "Azienda2", "&Azienda", "Azienda1Click");
  AddCommand(installazione, "Costi4", "C&osti", "Costi2Click");
  AddCommand(installazione, "SalvasuFLoppy3", "&Salva su USB", "SalvasuFloppy1Click");
  AddCommand(installazione, "RipristinadaFloppy2", "&Ripristina da USB",
             "RipristinadaFloppy1Click");

  m = NewMenu(owner, "ServizioMenu1", true);
  QAction* a = AddEntry(m, "Assistenza2", "&Assistenza");
  connect(a, &QAction::triggered, this, [this, assistenza] { PopUpAtStoredPoint(assistenza); });
  m->addSeparator();
  a = AddEntry(m, "Installazione2", "&Installazione");
  connect(a, &QAction::triggered, this,
          [this, installazione] { PopUpAtStoredPoint(installazione); });
  AddCommand(m, "GiornaleEventi2", "&Giornale eventi", "GiornaleEventi1Click");
  connect(m, &QMenu::aboutToShow, this, &TMainMenu::StorePopupPoint);
  b = AddButton(row, "ToolServizio", "Menu Servizio", "Servizio");
  b->setMenu(m);
  b->setPopupMode(QToolButton::InstantPopup);
  connect(b, &QToolButton::pressed, this, &TMainMenu::StorePopupPoint);

  m = NewMenu(owner, "AiutoMenu1", true);
  AddCommand(m, "Aiuto2", "&Aiuto", "Aiuto1Click");
  m->addSeparator();
  AddCommand(m, "Informazioni2", "&Informazioni", "Informazioni1Click");
  b = AddButton(row, "ToolAiuto", "Menu Aiuto", "Aiuto");
  b->setMenu(m);
  b->setPopupMode(QToolButton::InstantPopup);

  // "Fine" has no menu: the button runs the command itself.
  b = AddButton(row, "ToolFine", "Fine", "Fine");
  auto* fine = new QAction(ToolIcon("ToolFine"), "Fine", b);
  fine->setObjectName("ToolFineAction");
  fine->setToolTip("Fine");
  fine->setProperty(kHandlerProperty, QStringLiteral("FineClick"));
  connect(fine, &QAction::triggered, this, [this] { emit Triggered("FineClick"); });
  Register(fine);
  b->setDefaultAction(fine);

  // The bar takes its height from the row of buttons and keeps it.
  SizeButtons(row);
  toolBar_->setFixedHeight(toolBar_->sizeHint().height());
}

void TMainMenu::StorePopupPoint() {
  const QToolButton* button = buttons_.value("ToolServizio");
  if (!button) return;
  const QPoint topLeft = button->mapToGlobal(QPoint(0, 0));
  popupPoint_ = QPoint(topLeft.x(), topLeft.y() + button->height() + formlook::Px(kPopupDrop));
}

void TMainMenu::PopUpAtStoredPoint(QMenu* menu) {
  // Queued, so that the menu the choice came from has finished closing.
  QTimer::singleShot(0, menu, [this, menu] { menu->popup(popupPoint_); });
}

QList<QAction*> TMainMenu::ActionsFor(const QString& handler) const {
  QList<QAction*> found;
  for (QAction* a : actionOrder_)
    if (a->property(kHandlerProperty).toString() == handler) found.append(a);
  return found;
}

QAction* TMainMenu::Action(const QString& objectName) const { return actions_.value(objectName); }

QToolButton* TMainMenu::Button(const QString& objectName) const {
  return buttons_.value(objectName);
}

QMenu* TMainMenu::Menu(const QString& objectName) const { return menus_.value(objectName); }

QStringList TMainMenu::Handlers() const {
  QStringList names;
  for (QAction* a : actionOrder_) {
    const QString h = a->property(kHandlerProperty).toString();
    if (!h.isEmpty() && !names.contains(h)) names.append(h);
  }
  return names;
}

QStringList TMainMenu::ActionNames() const {
  QStringList names;
  for (QAction* a : actionOrder_) names.append(a->objectName());
  return names;
}

bool TMainMenu::SetEnabled(const QString& objectName, bool enabled) {
  if (QAction* a = actions_.value(objectName)) {
    a->setEnabled(enabled);
    return true;
  }
  if (QToolButton* b = buttons_.value(objectName)) {
    b->setEnabled(enabled);
    return true;
  }
  return false;
}

void TMainMenu::SetUnitCommandsEnabled(bool enabled) {
  for (const char* name : {"Lavorazione", "Assistenza1", "ToolLavorazione", "Assistenza2"})
    SetEnabled(name, enabled);
}
