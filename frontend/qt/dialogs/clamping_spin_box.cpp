/*
 * Each edit of the text passes through validate, which runs the typed number through a copy of the
 * row and rewrites the text if the result differs.
 */
#include "frontend/qt/dialogs/clamping_spin_box.h"

#include <algorithm>

namespace KorvaneQt {

ClampingSpinBox::ClampingSpinBox(const Korvane::ParamRow& row, QWidget* parent) : QSpinBox(parent), limits_(row) {
    setRange(std::min(row.minValue, row.maxValue), row.maxValue);
    setValue(row.value);
}

QValidator::State ClampingSpinBox::validate(QString& input, int& pos) const {
    if (input == "-" || input == "+") return QValidator::Intermediate;  // a sign may start any value
    bool number = false;
    const qlonglong typed = input.trimmed().toLongLong(&number);
    if (!number) return QSpinBox::validate(input, pos);
    Korvane::ParamRow row = limits_;
    // Clamping to the int range first keeps the cast from wrapping: 99999999999 reaches SetValue
    // as 2147483647, not as an unrelated smaller number.
    row.SetValue(static_cast<int>(std::clamp<qlonglong>(typed, INT_MIN, INT_MAX)));
    const QString clamped = QString::number(row.value);
    if (clamped != input) {
        input = clamped;
        pos = static_cast<int>(input.size());
    }
    return QValidator::Acceptable;
}

}  // namespace KorvaneQt
