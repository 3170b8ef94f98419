#pragma once
// The user command set: commands written against the workspace interface, registered by the
// server program after the built-in sets.

#include "core/image_classes.h"
#include "core/xy_coord.h"
#include "ops/convert/cfa_conversion.h"
#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3 {

void InsertUserCmds(KorvsysCmdInt& workspace);

// Each channel times its factor, truncated toward zero and cut to 16 bits: no saturation.
void MultiplyChannels(RGB161616Image& image, double f1, double f2, double f3);

// Demosaics raw into dest and scales dest so that the window's channel means meet at target.
void WhiteBalanceRawImage(const Int16Image& raw, RGB161616Image& dest, const XYCoord& topLeft,
                          const HeightWidth& size, short target, CFAType cfa);

}  // namespace QZ_Korvcore_V3
