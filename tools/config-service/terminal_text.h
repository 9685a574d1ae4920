// Text from a record, a file or a request made safe to print on a terminal or in the log: a
// line end, an escape sequence or a C1 control inside it would otherwise be acted on by the
// terminal of whoever reads it (clear the screen, retitle the window, forge a line).
#pragma once
#include <string>
#include <string_view>

namespace kiosk::config_service {

// `text` with every control character (C0, DEL, C1) and every byte that is not UTF-8 written as
// an escape, `\n`, `\t`, `\x1b`, `\u009b`; a backslash itself as `\\`. Everything else, accents
// included, as it is.
std::string terminal_text(std::string_view text);

}  // namespace kiosk::config_service
