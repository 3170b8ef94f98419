/*
 * Declares the edge commands under one shared signature, which lets a command row hold them as
 * plain function pointers. Arguments arrive as a text stream and answers leave through the reply
 * stream, while images and arrays go through the workspace. With a void return, a failure cannot
 * be reported as a result value.
 */
#pragma once
// The handlers of the edge table; each family's file defines its own, and the table lists them
// in its order.

#include <iosfwd>

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

void FindEdgeCircleCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void FindEdgeLineCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void FindSubEdgeOnLineCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void FindSubEdgesOnLineCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void RefineCornersRectangleCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);

void FreiChenCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void PrewittCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void ScharrCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void SobelCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
// Unlike the gradient operators around it, Kirsch takes no minimum edge word, and neither does
// Robinson.
void KirschCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void RobertsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void RobinsonCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);

void CannyCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void MarrHildrethCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);

}  // namespace QZ_Korvcore_V3
