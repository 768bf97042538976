// The journal's lines as a CSV file, in the form of the lot archive's
// export: ";" between values, UTF-8 with a byte-order mark, CR LF line
// ends, a header row ("Data;Ora;Evento"), then one row per line as listed.
// A record gives its date (dd/mm/yyyy), its time (hh:mm:ss) and its text
// after " | "; a line that is no record leaves date and time empty and
// gives the whole line as the event. A control byte shows as "?", a value
// holding ";" or a quote is quoted (the quote doubled).
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "Journal.h"

namespace journalcsv {

// The header row, with its line end.
std::string Header();
// The row of one line of the log (Latin-1, without its line end), with its
// line end.
std::string Row(std::string_view line);
// Writes the header and the rows of lines, in their order, read again
// through reader, into csvPath (created or emptied). False with the file
// and the system's reason when it cannot be written.
bool Export(const cJournalReader& reader, const std::deque<JournalLine>& lines, const std::string& csvPath,
            std::string& error);

}  // namespace journalcsv
