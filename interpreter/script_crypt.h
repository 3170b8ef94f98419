#pragma once
// The encrypted script form: each line's bytes XORed with a key stream derived from the
// password (PBKDF2-HMAC-SHA256), written as hex words. Same length as the plain text and no
// integrity check, so a wrong password yields scrambled lines.

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace QZ_Korvcore_V3 {

// The fixed derivation parameters; changing them makes every encrypted script unreadable.
inline constexpr const char* kScriptKeySalt = "korvhost-script";
inline constexpr int kScriptKeyIterations = 10000;

// `length` bytes of key stream for `password`; a longer stream starts with a shorter one.
std::string ScriptKeyStream(const std::string& password, std::size_t length);

std::vector<std::string> EncryptScriptLines(const std::vector<std::string>& lines, const std::string& password);
std::vector<std::string> DecryptScriptLines(const std::vector<std::string>& lines, const std::string& password);

// "encryptscript <password>" and the script; "decryptscript <password>" and encrypted lines.
void EncryptScript(std::istream& request, std::ostream& answer);
void DecryptScriptRequest(std::istream& request, std::ostream& answer);

// The request as the console may show it: the password word of a request that carries one
// replaced by "***".
std::string MaskPasswords(const std::string& request);

}  // namespace QZ_Korvcore_V3
