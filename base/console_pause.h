#pragma once

namespace QZ_Util {

// Writes "hit the enter key ....", waits for one character of standard input and ends the
// line. A closed or exhausted standard input ends the wait at once. Start-up thread only.
void WaitForEnter();

}  // namespace QZ_Util
