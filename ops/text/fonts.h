#pragma once
// Bitmap fonts: the process-wide font table, filled once at start-up from the font images
// named in a font list file, and read afterwards by text drawing and the font queries.
// A font is 95 ByteImages of one cell size, for the character codes 32 to 126.

#include <string>

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

inline constexpr int kNrFontChars = 95;

// Installs every font the list file names (found with FindSysFile), in list order, writing
// "Installed fonts:" and each font's name on one console line. A font already installed under
// a name is replaced. The first failure ends the installation with its error; the fonts
// installed before it stay.
void InstallFonts(const std::string& fontListFile);

// The image of `character` in the font; valid until the process ends. Fails under
// "CharToImage" with "unknown font name:" + name, then "character not printable:" + code.
const ByteImage& CharToImage(const std::string& fontName, char character);

// The cell height of the font; "unknown font name:" + name under "FontHeight".
int FontHeight(const std::string& fontName);

// The installed font names in ascending byte order, separated by single blanks.
std::string AvailableFonts();

}  // namespace QZ_Korvcore_V3
