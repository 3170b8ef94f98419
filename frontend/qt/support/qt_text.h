#pragma once
// Text of the core (UTF-8 std::string) as a widget shows it.
#include <QString>
#include <string>

namespace KorvaneQt {

inline QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace KorvaneQt
