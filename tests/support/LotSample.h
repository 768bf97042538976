// A lot made of texts, for the tests of its totals.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "pv6arc.h"

// A lot of the given class totals (the rest 0) and wastes.
inline rcBolla Lot(std::vector<std::string> classes, std::string pesato = "0", std::string nonPesato = "0",
                   std::string totalePart = "") {
  rcBolla lot;
  lot.TotC.fill("0");
  for (size_t i = 0; i < classes.size(); ++i) lot.TotC[i] = classes[i];
  lot.Pesato = std::move(pesato);
  lot.NonPesato = std::move(nonPesato);
  lot.TotalePart = std::move(totalePart);
  return lot;
}
