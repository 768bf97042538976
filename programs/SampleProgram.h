// The sample grading program of a first run: a station whose working
// directory holds no program at all offers "ESEMPIO" (apples in seven
// weight classes), so the operator can start a lot at once and see what a
// program looks like before making one of his own. It is written through
// the program store like any program the editor saves, with every field in
// the form the editor gives it (weights of three digits, or grams of four
// with the scale factor, exits "01", packages "000000").
#pragma once

#include <string>

#include "OperatorDialogs.h"
#include "pv6arc.h"

class cSampleProgram {
 public:
  static constexpr const char* kName = "ESEMPIO";
  // The question, with the one line on making one's own program.
  static constexpr const char* kQuestion =
      "Nessun programma in archivio.\n"
      "Creare il programma \"ESEMPIO\"\n"
      "(mele, 7 calibri da 70 a 300 grammi)?\n"
      "Programma proprio: Programmi → Nuovo.";

  enum class Outcome { NotOffered, Declined, Created, Failed };

  // The program as the editor would store it with scale factor factor
  // ("xmoltiply") on a machine with exits exits: class k goes to exit k
  // (wrapping round on a machine with fewer exits), limits rise.
  static rcProgramma Build(int factor, int exits);

  // True when neither program file holds a byte (both missing or empty):
  // the only state in which the sample is offered, so nothing is ever
  // written over a program, a damaged file or a part of one.
  static bool NoProgramFiles(const cProgramStore& store);

  // Asks once, when there are no program files; on Yes writes the sample
  // as program 1 through store (store.current then holds it). A store
  // that cannot write is told to the operator.
  static Outcome Offer(cProgramStore& store, OperatorDialogs& dialogs, int factor, int exits);
};
