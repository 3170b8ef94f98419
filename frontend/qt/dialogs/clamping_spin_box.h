#pragma once
// A spin edit that puts a typed value outside its limits back inside them at once, by the
// parameter row's rule, instead of refusing the keystroke.

#include <QSpinBox>

#include "frontend/core/dialogs/param_form.h"

namespace KorvaneQt {

class ClampingSpinBox : public QSpinBox {
    Q_OBJECT
public:
    ClampingSpinBox(const Korvane::ParamRow& row, QWidget* parent);

protected:
    QValidator::State validate(QString& input, int& pos) const override;

private:
    Korvane::ParamRow limits_;
};

}  // namespace KorvaneQt
