#pragma once
// Text of the core (UTF-8 std::string) as a widget shows it.
#include <QString>
#include <string>

#include "frontend/qt/support/qt_text.h"

namespace KorvaneQt {

inline 

}  // namespace KorvaneQt
