#pragma once
// Text that comes from a file (names, header bytes) made safe to show in a message box.
#include <string>
#include <string_view>

namespace vekt {

// Keeps printable ASCII, line ends and well-formed UTF-8 of printable characters; every other
// byte (control characters, stray high bytes, broken sequences) becomes "\xNN" with two
// upper-case hexadecimal digits, so no byte of a damaged file can reach a message unescaped.
std::string printable_text(std::string_view s);

// Raw bytes (a header field, a code) as text: printable ASCII kept, every other byte "\xNN".
std::string printable_bytes(std::string_view s);

}  // namespace vekt
