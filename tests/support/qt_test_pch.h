// The precompiled header of the widget test programs: the tests' own shared header and the Qt
// Widgets headers. QTest stays out: its headers test macros that differ per test program.
#include "tests/support/test_pch.h"
#include "frontend/qt/support/qt_pch.h"
