/*
 * Interprets the text commands of the simulator's control channel. Execute splits each command
 * into its first word and the rest, tests the word against the known commands in turn and either
 * changes the simulated Unit or its serial Line, or reads their state back, returning one reply
 * line in every case. Arguments go through the local helpers: Number takes plain digits up to a
 * ceiling, Signed allows a leading minus within a range, OnOff takes only "on" or "off". The quit
 * command only raises a flag that the caller reads through QuitRequested.
 */
#include "control.h"

#include <array>
#include <optional>

#include "text.h"

namespace pv6sim {

namespace {

// Succeeds only when ParseDigits yields a value and that value is no greater than max; "1200" with
// a max of 999 is refused.
std::optional<long long> Number(std::string_view text, long long max) {
  const auto value = ParseDigits(text);
  if (!value || *value > max) return std::nullopt;
  return value;
}

// One leading minus is stripped and the digits are parsed; magnitudes above 100000 are refused
// before the cast to int, then the sign is applied and the range checked, so "-12" within
// -999..9999 gives -12 and "-1000" is refused.
std::optional<int> Signed(std::string_view text, int min, int max) {
  const bool negative = !text.empty() && text[0] == '-';
  const auto value = ParseDigits(negative ? text.substr(1) : text);
  if (!value || *value > 100000) return std::nullopt;
  const int v = negative ? -static_cast<int>(*value) : static_cast<int>(*value);
  if (v < min || v > max) return std::nullopt;
  return v;
}

// Maps each streaming mode to the letter that the stream command reports; kNone, and any value the
// switch does not list, gives "-".
const char* ModeLetter(StreamMode mode) {
  switch (mode) {
    case StreamMode::kTrace:
      return "O";
    case StreamMode::kEmptyCups:
      return "N";
    case StreamMode::kCalibration:
      return "P";
    case StreamMode::kStoredWeights:
      return "S";
    case StreamMode::kEncoder:
      return "T";
    case StreamMode::kNone:
      break;
  }
  return "-";
}

std::optional<bool> OnOff(std::string_view text) {
  if (text == "on") return true;
  if (text == "off") return false;
  return std::nullopt;
}

// Builds the reply to "program": "OK 00" when the unit holds no program; otherwise the number in
// two digits, each limit in three digits, each exit group as its exits run together in two digits
// each (exits 3 and 12 give "0312"), and each packing rule, with "-" for an empty one.
std::string ProgramReply(const Unit& unit) {
  const auto& program = unit.HeldProgram();
  if (!program) return "OK 00";
  std::string out = "OK " + Digits(program->number, 2) + " limits";
  for (int limit : program->limits) out += " " + Digits(limit, 3);
  out += " exits";
  for (const auto& exits : program->exits) {
    out += " ";
    for (int e : exits) out += Digits(e, 2);
  }
  out += " packing";
  for (const auto& rule : program->packing) out += " " + (rule.empty() ? std::string("-") : rule);
  return out;
}

}  // namespace

// A raw string literal, so the backslashes in "\r" and "\xHH" reach the reader exactly as typed.
const char* Control::Help() {
  return R"(Control commands (one per line; each gets one reply line "OK ..." or "ERR ..."):
  power off              the unit falls dead: no echo, no answer, input discarded
                         (still logged by received/count), output not yet sent lost
  power on               switched on (power-cycled if it was on): state 0, no
                         program, cup 000, output not yet sent lost; totals,
                         configuration, rotation, tare delay and magnet type are kept
  lose-program           program 00, the state stays as it is (grading stops)
  board [TEXT]           answer text of ">1" (no TEXT: an empty answer line)
  version [TEXT]         answer text of ">0"
  aux C                  the 7th character of the status answer (feed blocked...)
  drop-echo N [LINES]    do not echo the N-th character (1-based, the CR counts as a
                         position but is never echoed) of each of the next LINES
                         command lines received (default 1)
  junk TEXT              send these bytes on the line now (\r \n \xHH \\ allowed)
  junk-before-answer TEXT  send these bytes just before the next answer line
  delay MS               send the next answer line MS later (echoes still go out)
  split N MS             send the first N bytes of the next answer, pause MS, then the rest
  silent on|off          transmitter dead: no echo, no answer, no frame; commands
                         are still received and carried out
  received               OK <every byte received since start or clear, escaped:
                         printable ASCII as is, \r \n \\, \xHH for the rest>
  count                  OK <number of bytes received since start or clear>
  clear                  forget the received bytes and the "I" and "U" logs
  status                 OK <state 0..4, or off> <program> <rate> <cup>
  set-state D            force state 0..4 (1..3 go on to 4 by themselves)
  rate TENTHS            cups per second in tenths, 0..999 (0 stops the chain)
  step-ms MS             duration of each start-up step (configuration, stand-by, encoder, tare)
  stream-ms MS           time between two frames of a streaming mode; 0 (the
                         default): frames follow the chain at the rate
  pace on|off            line-speed pacing of both directions
  totals                 OK <class totals 1..12 in grams>
  config                 OK <last configuration text received with "C">
  program                OK <nn> limits <13 x 3 digits> exits <12 x 8 digits>
                         packing <12 rules, "-" for none>  (OK 00 with no program)
  settings               OK rotation=<0|1> tare-delay=<ddd|-> magnet=<0|1|->
  stored I|U|(           OK <last parameter of that command, escaped>
  refuse-calibration N   the next N "(" lines are refused: "(" echoed as "?",
                         the line dropped (0 takes them again)
  factors                OK <the four factors the lines weigh with, 4 digits each:
                         the last configuration's, or those of a "(" with sixteen
                         digits that a PV7-1 (board type 3, board text "12") took>
  quit                   reply OK, then exit
Streams (O trace, N empty cups, P calibration, S stored weights, T encoder):
  stream                 OK <letter of the mode streaming, "-" for none> [tail]
  tail on|off|MS         after the Escape the stream goes on for 300 ms (on) or
                         MS ms (0 = off) while commands are taken again
  pieces SIZE MS [FRAMES]  the next FRAMES frames (default 1) go out in pieces
                         of SIZE bytes, MS ms apart
  burst N                the next N frames of the running stream go out now, back
                         to back in one write (ERR when nothing streams)
  junk-before-frame TEXT send these bytes just before the next frame (escapes as junk)
  cut N                  the next frame stops after N bytes and the unit falls
                         silent (silent off, or power on, revives it)
Service commands:
  cells V1 V2 V3 V4      fixed load-cell readings for "Q", -999..9999 each
  cells live             the cells read the machine again (the default)
  tares V1 V2 V3 V4      fixed answer of "R" without parameter, -999..9999 each
  tares live             "R" gives the tares of the cup on the cells again (the default)
  magnets                OK off | dynamic NN | static NN: the magnet test running
  log I|U                OK <every parameter of "I" or "U" since start or clear,
                         oldest first, each escaped (a space as \x20),
                         separated by spaces>
)";
}

std::string Control::Execute(std::string_view command, TimePoint now) {
  // Commands that take no argument also test arg.empty(), so "status x" falls through to the
  // unknown-command reply.
  const auto [word, arg] = SplitFirst(command);

  if (word == "power") {
    const auto on = OnOff(arg);
    if (!on) return "ERR power on|off";
    // Either way whatever was still to be sent is lost; "power on" on a
    // unit that is on is a power cycle.
    line_.Discard();
    if (*on) unit_.PowerOn(now);
    else unit_.PowerOff();
    return "OK";
  }
  if (word == "lose-program") {
    unit_.LoseProgram();
    return "OK";
  }
  if (word == "board") {
    unit_.SetBoard(std::string(arg));
    return "OK";
  }
  if (word == "version") {
    unit_.SetVersion(std::string(arg));
    return "OK";
  }
  if (word == "aux") {
    // Exactly one character is accepted, and it is stored as given.
    if (arg.size() != 1) return "ERR aux C";
    unit_.SetAux(arg[0]);
    return "OK";
  }
  if (word == "drop-echo") {
    const auto [first, second] = SplitFirst(arg);
    const auto position = Number(first, 100000);
    // Without a second word LINES defaults to 1; position 0 is refused, since positions count from
    // 1.
    const auto lines = second.empty() ? std::optional<long long>(1) : Number(second, 100000);
    if (!position || *position < 1 || !lines) return "ERR drop-echo N [LINES]";
    line_.DropEcho(static_cast<int>(*position), static_cast<int>(*lines));
    return "OK";
  }
  if (word == "junk" || word == "junk-before-answer") {
    const auto bytes = Unescape(arg);
    if (!bytes) return "ERR bad escape";
    // Both forms take the same escapes; plain junk is queued on the line at once, while the other
    // form waits in front of the next answer.
    if (word == "junk") line_.Junk(*bytes, now);
    else line_.JunkBeforeAnswer(*bytes);
    return "OK";
  }
  if (word == "delay") {
    // Delays are capped at 3600000 ms, one hour; the same cap applies to every other millisecond
    // argument here.
    const auto ms = Number(arg, 3600000);
    if (!ms) return "ERR delay MS";
    line_.DelayNextAnswer(Ms(*ms));
    return "OK";
  }
  if (word == "split") {
    const auto [first, second] = SplitFirst(arg);
    const auto head = Number(first, 100000);
    const auto ms = Number(second, 3600000);
    if (!head || !ms) return "ERR split N MS";
    // The byte count is not checked against any answer here; Line::Answer clamps it to the length
    // of the answer it splits.
    line_.SplitNextAnswer(static_cast<size_t>(*head), Ms(*ms));
    return "OK";
  }
  if (word == "silent") {
    const auto on = OnOff(arg);
    if (!on) return "ERR silent on|off";
    line_.SetSilent(*on);
    return "OK";
  }
  if (word == "received" && arg.empty()) {
    const std::string text = Escape(line_.Received());
    // An empty log gives a bare "OK" with no trailing space; config and stored reply the same way.
    return text.empty() ? "OK" : "OK " + text;
  }
  if (word == "count" && arg.empty()) return "OK " + std::to_string(line_.ReceivedCount());
  if (word == "clear" && arg.empty()) {
    line_.ClearReceived();
    unit_.ClearLogs();
    return "OK";
  }
  if (word == "status" && arg.empty()) {
    // A unit that is off reports "off" in place of its state, and its program, rate and cup still
    // follow.
    const std::string state = unit_.Powered() ? std::to_string(unit_.State()) : "off";
    return "OK " + state + " " + Digits(unit_.ProgramNumber(), 2) + " " +
           Digits(unit_.ReportedRate(), 3) + " " + Digits(unit_.Cup(), 3);
  }
  if (word == "set-state") {
    const auto state = Number(arg, 4);
    // The single-character test refuses "04" even though it parses to 4, so only the digits 0 to 4
    // pass.
    if (!state || arg.size() != 1) return "ERR set-state 0..4";
    unit_.SetState(static_cast<int>(*state), now);
    return "OK";
  }
  if (word == "rate") {
    const auto rate = Number(arg, 999);
    if (!rate) return "ERR rate 0..999";
    unit_.SetRate(static_cast<int>(*rate), now);
    return "OK";
  }
  if (word == "step-ms" || word == "stream-ms") {
    const auto ms = Number(arg, 3600000);
    // Both timing commands share the parsing and the error text; the word alone picks the setting,
    // and the error names the command that was given.
    if (!ms) return "ERR " + std::string(word) + " MS";
    if (word == "step-ms") unit_.SetStep(Ms(*ms), now);
    else unit_.SetStreamPeriod(Ms(*ms));
    return "OK";
  }
  if (word == "pace") {
    const auto on = OnOff(arg);
    if (!on) return "ERR pace on|off";
    line_.SetPaced(*on);
    return "OK";
  }
  if (word == "totals" && arg.empty()) {
    std::string out = "OK";
    for (long long t : unit_.ClassTotals()) out += " " + std::to_string(t);
    return out;
  }
  if (word == "config" && arg.empty()) {
    const std::string text = Escape(unit_.ConfigText());
    return text.empty() ? "OK" : "OK " + text;
  }
  if (word == "program" && arg.empty()) return ProgramReply(unit_);
  if (word == "settings" && arg.empty()) {
    const auto delay = unit_.TareDelay();
    const auto magnet = unit_.MagnetType();
    return "OK rotation=" + std::to_string(unit_.Rotation()) +
           " tare-delay=" + (delay ? Digits(*delay, 3) : "-") +
           " magnet=" + (magnet ? std::to_string(*magnet) : "-");
  }
  if (word == "refuse-calibration") {
    const auto n = Number(arg, 1000);
    if (!n) return "ERR refuse-calibration N (0..1000)";
    unit_.RefuseCalibration(static_cast<int>(*n));
    return "OK";
  }
  if (word == "factors" && arg.empty()) {
    std::string out = "OK";
    // Lines are numbered 1 to 4, and each factor is printed in four digits.
    for (int line = 1; line <= 4; ++line) out += " " + Digits(unit_.Factor(line), 4);
    return out;
  }
  if (word == "stored") {
    // Only these three one-character keys are accepted, and arg[0] is passed to the unit as the
    // key.
    if (arg != "I" && arg != "U" && arg != "(") return "ERR stored I|U|(";
    const std::string text = Escape(unit_.Stored(arg[0]));
    return text.empty() ? "OK" : "OK " + text;
  }
  if (word == "stream" && arg.empty()) {
    // While the tail runs, the reply is "- tail" and not the letter of a mode.
    return std::string("OK ") + (unit_.Tailing() ? "- tail" : ModeLetter(unit_.Streaming()));
  }
  if (word == "tail") {
    const auto on = OnOff(arg);
    // "on" and "off" are tried first, and only other text is read as milliseconds: "on" gives 300
    // ms, "off" 0 ms, and "tail 50" 50 ms.
    const auto ms = on ? std::nullopt : Number(arg, 3600000);
    if (!on && !ms) return "ERR tail on|off|MS";
    unit_.SetTail(on ? Ms(*on ? 300 : 0) : Ms(*ms));
    return "OK";
  }
  if (word == "pieces") {
    const auto [first, rest] = SplitFirst(arg);
    // Two splits separate the three words; a missing third word means one frame.
    const auto [second, third] = SplitFirst(rest);
    const auto size = Number(first, 100000);
    const auto ms = Number(second, 3600000);
    const auto frames = third.empty() ? std::optional<long long>(1) : Number(third, 100000);
    // A piece size of 0 is refused, so every piece holds at least one byte.
    if (!size || *size < 1 || !ms || !frames) return "ERR pieces SIZE MS [FRAMES]";
    line_.FramesInPieces(static_cast<size_t>(*size), Ms(*ms), static_cast<int>(*frames));
    return "OK";
  }
  if (word == "burst") {
    const auto n = Number(arg, 1000);
    if (!n || *n < 1) return "ERR burst N";
    // The check comes before any frames are taken, so a refused burst leaves the unit's stream
    // untouched.
    if (unit_.Streaming() == StreamMode::kNone) return "ERR not streaming";
    line_.Burst(unit_.TakeFrames(static_cast<int>(*n)), now);
    return "OK";
  }
  if (word == "junk-before-frame") {
    const auto bytes = Unescape(arg);
    if (!bytes) return "ERR bad escape";
    line_.JunkBeforeFrame(*bytes);
    return "OK";
  }
  if (word == "cut") {
    const auto n = Number(arg, 100000);
    if (!n) return "ERR cut N";
    line_.CutNextFrame(static_cast<size_t>(*n));
    return "OK";
  }
  if (word == "cells" || word == "tares") {
    const std::string usage = "ERR " + std::string(word) + " V1 V2 V3 V4 | " + std::string(word) + " live";
    std::optional<std::array<int, 4>> values;
    // "live" leaves values empty, which the unit receives in place of fixed readings; otherwise
    // each of the four words must pass Signed, and the check on rest refuses any fifth word.
    if (arg != "live") {
      values.emplace();
      std::string_view rest = arg;
      for (int& v : *values) {
        const auto [first, more] = SplitFirst(rest);
        const auto value = Signed(first, -999, 9999);
        if (!value) return usage;
        v = *value;
        rest = more;
      }
      if (!rest.empty()) return usage;
    }
    if (word == "cells") unit_.SetCells(values);
    else unit_.SetTares(values);
    return "OK";
  }
  if (word == "magnets" && arg.empty()) return "OK " + unit_.MagnetState();
  if (word == "log") {
    if (arg != "I" && arg != "U") return "ERR log I|U";
    std::string out = "OK";
    for (const auto& entry : unit_.Log(arg[0])) {
      std::string text = Escape(entry);
      // The search resumes where the replacement was put; "\x20" holds no space, so each pass
      // finds a later space until none is left.
      for (size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', at)) {
        text.replace(at, 1, "\\x20");  // one word per entry
      }
      out += " " + text;
    }
    return out;
  }
  if (word == "quit" && arg.empty()) {
    // The OK reply is still returned; the caller stops once QuitRequested reports the flag.
    quit_ = true;
    return "OK";
  }
  // Any unknown or malformed command is returned escaped, so control bytes in it cannot break the
  // reply line.
  return "ERR unknown command: " + Escape(command);
}

}  // namespace pv6sim
