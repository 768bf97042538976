// File work that can take a while (a lot archive of a million lots is
// 195 MB: listing it, deleting a lot, exporting it) runs on a thread of its
// own while the window goes on: it draws, its timers fire, the engine's
// states and boxes come through. Taps and keys wait until the work has
// ended (they are kept, not lost), so that no other command starts on the
// same files meanwhile. The work's busy text is shown in the status bar
// with a wait cursor, as for the engine's operations.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace workaside {

// Runs work on a worker thread and returns once it has ended, serving the
// window's events meanwhile. Off the window's thread (or with no
// application) the work runs right here.
void Run(const QString& busyText, const std::function<void()>& work);

// The busy text of the work running now; empty when none.
QString BusyText();

// Tells whoever shows the busy text (the main window) when it changes.
class cNotifier : public QObject {
  Q_OBJECT
 signals:
  void BusyChanged(const QString& text);
};
cNotifier& Notifier();

}  // namespace workaside
