#pragma once
// The handlers of the filter table; each family's file defines its own, and the table lists them
// in its order.

#include <iosfwd>

#include "interpreter/command_rows.h"

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

void ConvolutionCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);

void DoGFilterCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void GaussianFilterCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void LoGFilterCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);

void InterpolateAtSpecificPixelCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void KuwaharaFilterCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);

void LocalMaxFilterCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void LocalMinFilterCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void MeanFilterCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void MaximumFilterCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void MedianFilterCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void MinimumFilterCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void ModeFilterCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);

// Symmetric-nearest-neighbour filters, non-maximum suppression and zero crossings.
CmdIntRows SuppressionSnnCmdRows();

}  // namespace QZ_Korvcore_V3
