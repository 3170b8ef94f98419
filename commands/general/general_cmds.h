#pragma once
// The general built-in command set: system and environment, time, the image table and the
// commands the request handler carries out itself (registered here for `help` only).

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

void InsertGeneralCmds(KorvsysCmdInt& workspace);

}  // namespace QZ_Korvcore_V3
