/*
 * Carries out the three lot commands on the shared lot archive, program store, picker and lot
 * editor. Each command loads the lot list on a worker, and, for new and edit, the program list
 * too. It then runs the picker or the editor as a modal dialog through the seam, and writes or
 * deletes the chosen record. PickLot sets the shared picker's texts and restores them after the
 * dialog. Errors go to the operator dialogs, and a failed load or an unchosen lot ends the
 * command. When WriteLog is set, edits are reported field by field and deletions as one message.
 */
#include "LotCommands.h"

#include "ChangeLog.h"

#include "FixedWidth.h"
#include "WorkAside.h"

cLotCommands::cLotCommands(cLotArchive& lots, cProgramStore& programs, TListaProgrammi& picker, TNewBolla& form,
                           OperatorDialogs& dialogs, ModalSeam& modal, std::function<bool()> totalsInGrams)
    : lots_(lots),
      programs_(programs),
      picker_(picker),
      form_(form),
      dialogs_(dialogs),
      modal_(modal),
      totalsInGrams_(std::move(totalsInGrams)) {}

bool cLotCommands::LoadLots() {
  std::string error;
  bool loaded = false;
  // The list is built on a worker; an error text is shown whenever one is set, even if the list
  // was still loaded.
  workaside::Run(kListingBusy, [&] { loaded = lots_.LoadLotList(error); });
  if (!error.empty()) dialogs_.Error(error);
  return loaded;
}

bool cLotCommands::LoadPrograms() {
  std::string error;
  const bool loaded = programs_.LoadProgramList(error);
  if (!error.empty()) dialogs_.Error(error);
  return loaded;
}

int cLotCommands::PickLot(const QString& caption, const QString& countLabel) {
  const QString savedCaption = picker_.Caption(), savedPrompt = picker_.Prompt(), savedCount = picker_.CountLabel();
  picker_.SetCaption(caption);
  picker_.SetPrompt(kPrompt);
  picker_.SetCountLabel(countLabel);
  // The lot's lines begin with its number: shown as they are, under
  // their column headings.
  picker_.SetLines(lots_.List());
  picker_.SetHeading(QString::fromStdString(cLotArchive::ListHeading()));
  const int result = modal_.Exec(&picker_);
  const int chosen = picker_.Chosen();
  picker_.SetHeading(QString());
  picker_.SetCaption(savedCaption);
  picker_.SetPrompt(savedPrompt);
  picker_.SetCountLabel(savedCount);
  // A cancel, or a choice outside 1..Count, gives 0, which every caller reads as no lot chosen.
  if (result != QDialog::Accepted || chosen < 1 || chosen > lots_.Count()) return 0;
  return chosen;
}

namespace {
// A lot's fields as the archive keeps them, named as the lot editor shows them.
std::vector<std::pair<std::string, std::string>> LotFieldsOf(const rcBolla& lot) {
  std::vector<std::pair<std::string, std::string>> fields = {
      {"Programma", lot.NProgramma}, {"Data", lot.DataBolla},   {"Ora", lot.TimeBolla},
      {"Tot Partita", lot.TotalePart}, {"Numero", lot.Numero}, {"Codice", lot.CodProd},
      {"Produttore", lot.NomeProd},  {"Note", lot.Note}};
  // One pair per class, named "Classe 1" upward, so both sides of ChangedFields carry the same
  // names in the same order.
  for (size_t k = 0; k < lot.TotC.size(); ++k) fields.emplace_back("Classe " + std::to_string(k + 1), lot.TotC[k]);
  fields.emplace_back("Scarto Banchi", lot.Pesato);
  fields.emplace_back("Scarto Selezione", lot.NonPesato);
  return fields;
}
}  // namespace

void cLotCommands::EditAndWrite(int number, const rcBolla* before) {
  if (modal_.Exec(&form_) != QDialog::Accepted) return;
  rcBolla lot;
  SaveLotFromEditor(form_, lot);
  std::string error;
  if (!lots_.WriteLot(number, lot, error)) {
    dialogs_.Error(error);
    return;
  }
  // A new lot (no before) or no log sink: the write is done and nothing is told.
  if (!before || !WriteLog) return;
  // Compared as stored: a weight typed in kilograms is kept in grams.
  rcBolla stored;
  // If the lot cannot be read back, the write stands but no change is logged.
  if (!lots_.ReadLot(number, stored, error)) return;
  for (const std::string& message : ChangeMessages("Bolla " + std::to_string(number), changesource::Panel(),
                                                   ChangedFields(LotFieldsOf(*before), LotFieldsOf(stored))))
    WriteLog(message);
}

void cLotCommands::Nuova1Click() {
  LoadPrograms();
  if (!LoadLots()) return;
  // Without a source for the settings' unit, the editor takes grams.
  form_.SetTotalsInGrams(totalsInGrams_ ? totalsInGrams_() : true);
  form_.SetProgramNames(programs_.Names());
  // The pointer is into programs_.current, so a later ReadProgram overwrites what it points to.
  form_.ReadProgram = [this](int n) -> const rcProgramma* {
    std::string error;
    const bool read = programs_.ReadProgram(n, error);
    if (!error.empty()) dialogs_.Error(error);
    return read ? &programs_.current : nullptr;
  };
  // With no stored programs the editor is reset without one.
  form_.Reset(programs_.Count() > 0 ? form_.ReadProgram(1) : nullptr);
  form_.OfferChart(false);
  // With 12 lots archived the new lot is number 13, shown padded to three characters after the
  // caption.
  const int number = lots_.Count() + 1;
  form_.setWindowTitle(kNewCaption + QString::fromStdString(PadLeft(std::to_string(number), 3)));
  EditAndWrite(number);
}

void cLotCommands::Modifica2Click() {
  LoadPrograms();
  if (!LoadLots()) return;
  const int k = PickLot(kListCaption, kEditCountLabel);
  if (k == 0) return;
  rcBolla lot;
  std::string error;
  if (!lots_.ReadLot(k, lot, error)) {
    if (!error.empty()) dialogs_.Error(error);
    return;
  }
  form_.SetTotalsInGrams(totalsInGrams_ ? totalsInGrams_() : true);
  form_.Corr->setChecked(false);
  form_.Pes->setChecked(false);
  LoadLotIntoEditor(lot, programs_, form_, picker_, modal_, dialogs_);
  form_.setWindowTitle(kEditCaption + QString::fromStdString(PadLeft(std::to_string(k), 3)));
  // Both recalculations where the lot has what they need: a declared
  // weight, a weighed waste.
  form_.Corr->setChecked(true);
  form_.CorrClick();
  form_.Pes->setChecked(true);
  form_.PesClick();
  form_.OfferChart(true);
  EditAndWrite(k, &lot);
}

std::string cLotCommands::DeleteQuestion(int n, const rcBolla& lot) {
  // Only spaces are trimmed; an all-space field becomes empty and takes the fallback words below.
  auto trimmed = [](const std::string& s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
  };
  std::string grower = trimmed(lot.CodProd);
  const std::string name = trimmed(lot.NomeProd);
  // A code "07" and a name "ABC" give "07 ABC"; a name alone stands without a leading space.
  if (!name.empty()) grower += (grower.empty() ? "" : " ") + name;
  if (grower.empty()) grower = "senza produttore";
  std::string date = trimmed(lot.DataBolla);
  if (date.empty()) date = "senza data";
  return kConfirmDelete + std::to_string(n) + " del " + date + " - " + grower + "?";
}

void cLotCommands::Cancella2Click() {
  if (!LoadLots()) return;
  const int k = PickLot(kDeleteCaption, kDeleteCountLabel);
  if (k == 0) return;
  // One stray tap on the list must not be enough to lose a grower's lot.
  rcBolla lot;
  std::string error;
  if (!lots_.ReadLot(k, lot, error)) {
    // ReadLot may fail without a reason, so a message naming the lot is put in its place.
    dialogs_.Error(error.empty() ? "La bolla " + std::to_string(k) + " non si legge." : error);
    return;
  }
  if (!dialogs_.Confirm(DeleteQuestion(k, lot))) return;
  bool deleted = false;
  // The same error string is reused, so a deletion failure shows the deletion's own reason.
  workaside::Run(kDeletingBusy, [&] { deleted = lots_.DeleteLot(k, error); });
  if (!deleted) {
    dialogs_.Error(error);
    return;
  }
  if (WriteLog) {
    // The question's own words for the lot, less the question.
    std::string what = DeleteQuestion(k, lot).substr(std::string(kConfirmDelete).size());
    what.pop_back();
    WriteLog(DeedMessage("Bolla " + what, "cancellata", changesource::Panel()));
  }
}

void cLotCommands::Register(cCommandRegistry& registry, std::function<cLotCommands&()> made) {
  // made() is called each time a command runs, so the commands object and its forms are built only
  // on first use.
  registry.Register("Nuova1Click", [made] { made().Nuova1Click(); });
  registry.Register("Modifica2Click", [made] { made().Modifica2Click(); });
  registry.Register("Cancella2Click", [made] { made().Cancella2Click(); });
}
