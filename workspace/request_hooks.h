#pragma once
// Requests the request handler serves itself instead of passing them to the command table:
// script definitions and encryption, recognised by their exact first word, and script calls,
// recognised by their command word in any case.

#include <istream>
#include <ostream>
#include <string>

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

using RequestHook = void (*)(std::istream& request, std::ostream& reply, KorvsysCmdInt& workspace);

// The handler of a definition request; it reads the whole request (first word included) and
// "\n". Null when the word names none.
RequestHook FindDefinitionRequest(const std::string& firstWord);

// The handler of a call request; it reads the arguments after the command word and "\n".
// Null when the lower-cased command word names none.
RequestHook FindCallRequest(const std::string& commandWord);

}  // namespace QZ_Korvcore_V3
