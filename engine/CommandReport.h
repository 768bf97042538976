// The operator's words for a command of the unit that failed. The link
// says what happened (an outcome); an operator's command tells it here,
// beep then box, in the words of that command. A reading made by itself
// reports in its own way (a log line) and never comes here.
#pragma once

#include <string>

#include "OperatorDialogs.h"
#include "clRt61.h"

// The text of the failure, or "" when it is done or the command's failure
// is not told (a status request, the version's send).
std::string CommandFailureText(const cLinkResult& result);

// Beep, then the box of CommandFailureText when there is one. True when
// the command was done.
bool ReportCommand(OperatorDialogs& dialogs, const cLinkResult& result);

// Why a port is not open, in words: "porta già in uso da un altro
// programma", or the system's own words for its error number; "" for none.
std::string PortFaultText(const PortFault& fault);
// "<device>: <why>"; "" when nothing is wrong.
std::string PortProblemText(const std::string& device, const PortFault& fault);
// The log line of a port lost or open again: "Porta COM1 (/dev/ttyUSB0)
// persa: <why>", "Porta COM1 (/dev/ttyUSB0) di nuovo aperta".
std::string PortEventText(const PortEvent& event);
