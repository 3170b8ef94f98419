/*
 * Declares the filter commands with one common signature, so that a command row can store them as
 * function pointers. A handler takes its words from the argument stream, writes text answers to
 * the reply stream and reaches images by name through the workspace pointer. Forward declarations
 * are enough here, because streams and workspace appear only as references and pointers.
 */
#pragma once
// The handlers of the filter table; each family's file defines its own, and the table lists them
// in its order.

#include <iosfwd>

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

// Takes the mask values from the command line and stores the result under a second name.
void ConvolutionCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
// Changes the named image in place and takes its mask from the workspace, as the next two do.
void ConvolutionFFTCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void CorrelationCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
// Reads a number k after the mask name, which the other two Fourier commands do not.
void DeConvolutionCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);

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
void NthFilterCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void RangeFilterCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void SigmaFilterCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void VarianceFilterCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);

void NonMaximumSuppressionCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void SnnMeanFilterCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void SnnMedianFilterCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);
void ZeroCrossingsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws);

}  // namespace QZ_Korvcore_V3
