#pragma once
// The handlers of the all-type commands, grouped by the file that holds them; each file hands
// out its command rows.

#include <istream>
#include <ostream>

#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

// The rows of each family, in registration order.
CmdIntRows PixelTextCmdRows();
CmdIntRows PixelAccessCmdRows();
CmdIntRows ArithmeticCmdRows();
CmdIntRows ComparisonCmdRows();
CmdIntRows LensCmdRows();
CmdIntRows GeometryInPlaceCmdRows();
CmdIntRows CoordQueryCmdRows();
CmdIntRows BorderCmdRows();
CmdIntRows DrawingCmdRows();
CmdIntRows ShapePatternCmdRows();
CmdIntRows TransformCmdRows();
CmdIntRows TextCmdRows();

// Pixel text dump and load.
void DumpCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void LoadCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);

// Pixel access.
void GetPixelCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void SetPixelCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void CountPixelCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void SetAllPixelsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void SetToZerosCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void PixelsToStrCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void StrToPixelsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);

// Pixel arithmetic: every pixel combined with one value.
void AddPixelCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void SubtractPixelCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void MultiplyPixelCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void DividePixelCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);

// Image arithmetic: the destination combined with a source image in place.
void AddCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void SubtractCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void MultiplyCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void DivideCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);

// Image comparison.
void IsEqualCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void TestEqualCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);

}  // namespace QZ_Korvcore_V3
