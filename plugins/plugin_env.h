#pragma once
// The namespace of the host side of the plug-in interfaces. It works on the library's images,
// cameras and workspace throughout, so their names are at hand in it.

#include "core/image.h"

namespace QZ_Korvcore_V3 {
class KorvsysCmdInt;
}

namespace QZ_PLUGIN_ENV {
using namespace QZ_Korvcore_V3;
}
