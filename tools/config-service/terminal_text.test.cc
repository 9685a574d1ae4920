// What the command line and the log print of outside texts: no control character reaches the
// terminal, everything printable comes out as it was.
#include "terminal_text.h"

#include <gtest/gtest.h>

namespace kiosk::config_service {
namespace {

TEST(TerminalText, EscapesControlsAndBadBytesAndKeepsTheRest) {
  // [text, printed]
  const std::pair<std::string, std::string> cases[] = {
      {"traduction.accueil.titre", "traduction.accueil.titre"},
      {"Crêpes à 2 € — «Entrée»", "Crêpes à 2 € — «Entrée»"},
      {"groupe\nfaux 1  2026-01-01", "groupe\\nfaux 1  2026-01-01"},
      {"\x1b[2J\x1b[H", "\\x1b[2J\\x1b[H"},
      {"\x1b]0;titre\x07", "\\x1b]0;titre\\x07"},
      {"a\rb\tc\x7f", "a\\x0db\\tc\\x7f"},
      {"\xc2\x9b"
       "31m",
       "\\u009b31m"},  // C1 CSI, as UTF-8
      {"\x9b"
       "31m",
       "\\x9b31m"},                                // a lone C1 byte
      {"\xc3\x28 \xe2\x82", "\\xc3( \\xe2\\x82"},  // not UTF-8
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},         // a surrogate
      {"déjà\\n", "déjà\\\\n"},                    // a backslash cannot forge an escape
      {std::string("a\0b", 3), "a\\x00b"},
      {"😀", "😀"},
  };
  for (const auto& [text, printed] : cases) EXPECT_EQ(terminal_text(text), printed) << text;
}

}  // namespace
}  // namespace kiosk::config_service
