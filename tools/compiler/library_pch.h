// The precompiled header of the libraries: the standard headers most of their units include and
// the image, pixel-type, error and parallel-loop headers the operations share. Parsing them took a
// third of a typical unit's compile time. <iostream> stays out: it would give every unit a static
// initialiser.
#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <istream>
#include <limits>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/base/error.h"
#include "core/base/numeric_cast.h"
#include "core/base/parallel_loop.h"
#include "core/image.h"
#include "core/image_classes.h"
#include "core/pixel_type_lists.h"
#include "parallel/mcp_calib.h"
