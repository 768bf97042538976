// Who changed what: the fields that changed and the event-log records that
// say so, each whole within the log's 255 bytes.
#include <gtest/gtest.h>

#include "ChangeLog.h"
#include "EventLog.h"
#include "Latin1.h"
#include "pv6arc.h"

// ChangedFields pairs fields by name, whatever their order, so the reordered third case still
// lists a before b. A field present on one side only shows an empty value on the other. A field
// that is empty and absent counts as unchanged, as b does in the fifth case. A trailing space is a
// change.
TEST(ChangeLog, FieldsThatChanged) {
  using Fields = std::vector<std::pair<std::string, std::string>>;
  const struct {
    Fields before, after;
    // The name, old and new values are joined by single spaces, so an empty value leaves two
    // spaces together, as in "a 1 " and "a  1".
    std::vector<std::string> changed;  // "name before after"
  } cases[] = {
      {{{"Operai", "5"}, {"Paga", "1000"}}, {{"Operai", "5"}, {"Paga", "1000"}}, {}},
      {{{"Operai", "5"}, {"Paga", "1000"}}, {{"Operai", "6"}, {"Paga", "1000"}}, {"Operai 5 6"}},
      {{{"a", "1"}, {"b", "2"}}, {{"b", "3"}, {"a", "0"}}, {"a 1 0", "b 2 3"}},
      {{{"a", "1"}}, {}, {"a 1 "}},
      {{}, {{"a", "1"}, {"b", ""}}, {"a  1"}},
      {{{"Nome", "MELE "}}, {{"Nome", "MELE"}}, {"Nome MELE  MELE"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    for (const FieldChange& f : ChangedFields(c.before, c.after))
      got.push_back(f.name + " " + f.before + " " + f.after);
    EXPECT_EQ(got, c.changed);
  }
}

// Each field becomes "name old -> new", and fields are joined by "; ". The source appears as
// "(pannello)" or as "(remoto address:port)", and the record ends in CR LF. An empty old value
// leaves two spaces before the arrow.
TEST(ChangeLog, OneRecordForASmallChange) {
  EXPECT_EQ(ChangeMessages("Costi", changesource::Panel(),
                           {{"Operai", "5", "6"}, {"Costo orario", "18000", "19500"}}),
            std::vector<std::string>{"Costi (pannello): Operai 5 -> 6; Costo orario 18000 -> 19500\r\n"});
  EXPECT_EQ(ChangeMessages("Configurazione", changesource::Remote("192.168.1.20:50312"),
                           {{"delay tara", "", "12"}}),
            std::vector<std::string>{"Configurazione (remoto 192.168.1.20:50312): delay tara  -> 12\r\n"});
  // With no changed fields there is no record at all, not even an empty one.
  EXPECT_TRUE(ChangeMessages("Costi", changesource::Panel(), {}).empty());
  // DeedMessage puts the source after the deed rather than after the subject.
  EXPECT_EQ(DeedMessage("Programma 3 ESEMPIO", "cancellato", changesource::Panel()),
            "Programma 3 ESEMPIO cancellato (pannello)\r\n");
}

// However many fields and however long their values, every record written
// keeps its line end, and every field is said.
TEST(ChangeLog, ManyOrLongFieldsGoOnWholeRecords) {
  const struct {
    const char* name;
    std::vector<FieldChange> fields;
  } cases[] = {
      {"forty fields",
       [] {
         std::vector<FieldChange> f;
         for (int i = 0; i < 40; ++i)
           f.push_back({"Classe " + std::to_string(i), std::to_string(i * 10), "nuovo"});
         return f;
       }()},
      {"a value of 1000 bytes", {{"Note", std::string(1000, 'n'), "breve"}, {"Codice", "1", "2"}}},
      {"accented letters count one byte each",
       {{"Nome", std::string(150, 'a'), "Città àèìòù " + std::string(80, 'z')}}},
      {"a long name", {{std::string(300, 'N'), "1", "2"}}},
  };
  // The source is passed here as the plain string "pannello". The first record still carries
  // "(pannello)" and every later record carries "(segue)".
  for (const auto& c : cases) {
    const std::vector<std::string> messages = ChangeMessages("Programma 12 ESEMPIO", "pannello", c.fields);
    ASSERT_FALSE(messages.empty()) << c.name;
    std::string all;
    for (size_t i = 0; i < messages.size(); ++i) {
      // Each message is wrapped as an event-log record before it is measured, so kMaxRecord bounds
      // the whole record, not just the text.
      const std::string record = cEventLog::Record(0, messages[i]);
      EXPECT_LE(record.size(), cEventLog::kMaxRecord) << c.name;
      EXPECT_EQ(record.substr(record.size() - 2), "\r\n") << c.name << ": " << record;
      EXPECT_EQ(messages[i].rfind(
                    i == 0 ? "Programma 12 ESEMPIO (pannello): " : "Programma 12 ESEMPIO (segue): ", 0),
                0u)
          << messages[i];
      // The messages are joined after conversion to Latin-1. An accented letter then counts as one
      // byte, as it does in the log.
      all += Utf8ToLatin1(messages[i]);
    }
    for (const FieldChange& f : c.fields)
      EXPECT_NE(all.find(Utf8ToLatin1(f.name).substr(0, 20)), std::string::npos) << c.name << ": " << f.name;
  }
  // Forty short fields fill few records, not one each.
  EXPECT_LT(ChangeMessages("P", "pannello", cases[0].fields).size(), 8u);
}

// A change of the installation names each field that changed, old -> new,
// with its source; the password is said to have changed, never shown; no
// change, no record.
TEST(ChangeLog, AnInstallationChangeNamesItsFieldsAndHidesThePassword) {
  Pv6Settings s;
  rcConfigMacchina m;
  // With identical settings and machine on both sides, no message is made.
  EXPECT_TRUE(ConfigurationChangeMessages(s, m, s, m, changesource::Panel()).empty());
  Pv6Settings s2 = s;
  rcConfigMacchina m2 = m;
  m2.FaseZero = 7;
  m2.Kappa[2] = 987;
  m2.Dist[29] = 4;
  s2.DelayTara = 120;
  s2.Installazione = "secret-new";
  const auto messages = ConfigurationChangeMessages(s, m, s2, m2, changesource::Remote("10.0.0.5:4000"));
  std::string all;
  for (const auto& line : messages) all += line;
  EXPECT_EQ(all.rfind("Installazione (remoto 10.0.0.5:4000): ", 0), 0u) << all;
  // The labels count from one, so Kappa[2] is L3 and Dist[29] is U30. The old values 1000 and 2
  // are the defaults of a default-built rcConfigMacchina.
  for (const char* field : {"Fase zero 0 -> 7", "Kappa L3 1000 -> 987", "Distanza U30 2 -> 4", "Ritardo tara 0 -> 120",
                            "Password *** -> ***"})
    EXPECT_NE(all.find(field), std::string::npos) << field << " in " << all;
  // The new password text must appear nowhere, only "***" on both sides.
  EXPECT_EQ(all.find("secret"), std::string::npos);
  EXPECT_EQ(all.find("318604927"), std::string::npos);
  EXPECT_EQ(all.find("Linee"), std::string::npos) << "an unchanged field is not named";
}
