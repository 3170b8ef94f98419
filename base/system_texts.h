#pragma once
// Fixed file names, file marks and messages shared across the server.

namespace QZ_Korvcore_V3 {

// Files read from the data directory or written beside the program.
inline constexpr char kFontListFileName[] = "fontsQZ.txt";
inline constexpr char kPluginListFileName[] = "pluginsQZ.ini";
inline constexpr char kMcpCalibFileName[] = "QZ_MCP_Calib.txt";
inline constexpr char kBpnFeatureOptimizerTraceFileName[] = "BPN_FeatureOptimizer_trace.txt";
inline constexpr char kBpnImageOptimizerTraceFileName[] = "BPN_ImageOptimizer_trace.txt";

// Image file format: start mark, and the token before the channel count in the header.
inline constexpr char kImageFileMark[] = "QZ";
inline constexpr char kChannelCountToken[] = "MC";

// First words of the files of neural nets, class feature sets, class image sets, blob
// matchers, class lexicons and OpenCL program binaries.
inline constexpr char kNeuralNetFileMark[] = "QZ_BPN";
inline constexpr char kClassFeatureSetFileMark[] = "QZ_CFS";
inline constexpr char kClassImageSetFileMark[] = "QZ_CIS";
inline constexpr char kBlobMatcherFileMark[] = "QZ_BM";
inline constexpr char kClassLexiconFileMark[] = "QZ_CLX";
inline constexpr char kOpenCLBinaryFileMark[] = "QZ_CLO";

// Image-type name of the image and feature optimisers before one has been created.
inline constexpr char kNoImageTypeName[] = "<no imagetype>";

// Blob labelling: a label does not fit the pixel type.
inline constexpr char kTooManyComponentsMessage[] = "too many candidate components, advice: use Int16 or Int32Image";

}  // namespace QZ_Korvcore_V3
