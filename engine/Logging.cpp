/*
 * Defines the four pv6 categories; each shows only warnings and above unless logging rules enable
 * more.
 */
#include "Logging.h"

Q_LOGGING_CATEGORY(lcLink, "pv6.link", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCycle, "pv6.cycle", QtWarningMsg)
Q_LOGGING_CATEGORY(lcTransfer, "pv6.transfer", QtWarningMsg)
Q_LOGGING_CATEGORY(lcEngine, "pv6.engine", QtWarningMsg)
