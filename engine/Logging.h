// Logging categories for the developer's diagnostics, all off by default:
//   QT_LOGGING_RULES="pv6.*.debug=true"            everything
//   QT_LOGGING_RULES="pv6.link.debug=true"         every command and answer
// The operator's event log "pv6.log" is a different thing and stays as it is.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLink)      // pv6.link: commands, echoes, answers, port events
Q_DECLARE_LOGGING_CATEGORY(lcCycle)     // pv6.cycle: status answers, identification, configuration
Q_DECLARE_LOGGING_CATEGORY(lcTransfer)  // pv6.transfer: download frames and their outcome
Q_DECLARE_LOGGING_CATEGORY(lcEngine)    // pv6.engine: operations and how long each held the link
