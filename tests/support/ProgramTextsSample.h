// The program the tests send as number 7, as the editor shows it: twelve
// classes of every packing rule, exits of one and two digits.
#pragma once

#include <string>

#include "Frames.h"

inline ProgramTexts ProgramSeven() {
  ProgramTexts p;
  p.limits = {" 80", "100", "110", "120", "130", "140", "150", "160", "170", "180", "190", "200", "999"};
  for (size_t i = 0; i < 48; ++i) p.exits[i] = std::to_string(i % 30 + 1);
  for (size_t k = 0; k < 12; ++k) {
    p.pconf[k] = "  1000";
    p.nconf[k] = "    12";
    p.mode[k] = k % 3 == 0 ? "Peso" : (k % 3 == 1 ? "Numero" : "Alternato");
  }
  return p;
}
