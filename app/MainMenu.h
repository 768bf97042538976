// The command map of the main window: the main menu MainMenu1 and the tool
// bar ToolBar1, whose buttons drop down the same commands as large menus for
// the touch screen. Every command is a QAction with a unique objectName and
// a dynamic property "handler" naming the TMain handler it runs; the window
// connects the actions by that name and enables or disables them by object
// name as the control unit comes and goes.
#pragma once

#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class QStyle;
class QToolBar;
class QToolButton;

class TMainMenu : public QObject {
  Q_OBJECT
 public:
  // Name of the dynamic property holding an action's handler name.
  static constexpr const char* kHandlerProperty = "handler";
  // The service sub-menus pop up this far below the bottom of ToolServizio.
  static constexpr int kPopupDrop = 40;
  static constexpr int kIconSize = 32;
  static constexpr int kSeparatorWidth = 8;
  // A touch screen shows no hints: each tool button has its caption under
  // its picture, in bold condensed letters of this many pixels.
  static constexpr int kCaptionPx = 16;
  // No tool button is narrower than this, however short its caption.
  static constexpr int kMinButtonWidth = 56;

  // Builds the main menu and the tool bar onto the window. The returned
  // object is a child of the window and lives as long as it.
  static TMainMenu* Build(QMainWindow* window);

  // Every action that runs the handler, main-menu entries first.
  QList<QAction*> ActionsFor(const QString& handler) const;
  // An action (menu entry, sub-menu entry or a menu's own action) by
  // objectName; nullptr when there is none.
  QAction* Action(const QString& objectName) const;
  // A tool button by objectName (ToolProgrammi ... ToolFine).
  QToolButton* Button(const QString& objectName) const;
  // A menu by objectName: the tool-bar drop-downs (ProgrammiMenu1,
  // BolleMenu1, LavorazioneMenu1, ServizioMenu1, AiutoMenu1,
  // AssistenzaMenu1, InstallazioneMenu1) and the main-menu menus
  // (MainProgrammi, MainBolle, MainLavorazione, MainServizio,
  // MainAssistenza, MainControlloRemoto, MainInstallazione, MainAiuto,
  // MainFine).
  QMenu* Menu(const QString& objectName) const;
  // Where AssistenzaMenu1 and InstallazioneMenu1 pop up, in global
  // coordinates: last stored when ToolServizio was pressed or ServizioMenu1
  // was about to show.
  QPoint PopupPoint() const { return popupPoint_; }
  // Every handler name bound to at least one action, in build order.
  QStringList Handlers() const;
  // Every action objectName, in build order.
  QStringList ActionNames() const;

  QMenuBar* MenuBar() const { return menuBar_; }
  QToolBar* ToolBar() const { return toolBar_; }

  // Enables or disables the action or tool button of that objectName;
  // false when there is no such item.
  bool SetEnabled(const QString& objectName, bool enabled);
  // The commands that need the control unit: the menu Lavorazione, the
  // sub-menu Assistenza1, the button ToolLavorazione and the drop-down
  // entry Assistenza2.
  void SetUnitCommandsEnabled(bool enabled);

  // The drawn 32 x 32 picture of a tool button (by its objectName).
  static QIcon ToolIcon(const QString& buttonName);
  // Makes every entry of the menu twice its normal height, for fingers.
  void DoubleItemHeight(QMenu* menu);

 signals:
  // Any command action was triggered; carries its handler name.
  void Triggered(const QString& handler);

 public slots:
  // Stores the pop-up point from ToolServizio's current position.
  void StorePopupPoint();

 private:
  explicit TMainMenu(QMainWindow* window);
  void BuildMainMenu();
  void BuildToolBar();
  QMenu* NewMenu(QWidget* parent, const QString& name, bool touch);
  QAction* AddCommand(QMenu* menu, const QString& name, const QString& caption,
                      const QString& handler);
  QAction* AddEntry(QMenu* menu, const QString& name, const QString& caption);
  void Register(QAction* action);
  QToolButton* AddButton(QWidget* row, const QString& name, const QString& hint, const QString& caption);
  void SizeButtons(QWidget* row);
  void PopUpAtStoredPoint(QMenu* menu);

  QMainWindow* window_;
  QMenuBar* menuBar_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  QList<QAction*> actionOrder_;
  QHash<QString, QAction*> actions_;
  QHash<QString, QToolButton*> buttons_;
  QHash<QString, QMenu*> menus_;
  QPoint popupPoint_;
  QStyle* touchStyle_ = nullptr;  // shared by every touch menu
};
