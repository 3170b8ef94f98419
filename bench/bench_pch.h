// The precompiled header of the benchmark programs: Google Benchmark, the comparison side's
// OpenCV headers and the benchmark tables. Parsing them was most of each program's compile.
#include <benchmark/benchmark.h>

#ifdef KORV_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bench/bench_cv.h"
#endif

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "bench/bench_images.h"
#include "bench/bench_table.h"
