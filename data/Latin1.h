// Data files and the event log are single-byte Latin-1; the program's own
// texts are UTF-8. A character with no Latin-1 byte is stored as "?".
#pragma once

#include <string>

std::string Utf8ToLatin1(const std::string& utf8);
std::string Latin1ToUtf8(const std::string& latin1);
