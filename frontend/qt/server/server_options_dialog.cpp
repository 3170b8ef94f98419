/*
 * Carries connection settings between the widgets and a ServerOptions model, which keeps the
 * server list and makes the connection. Selecting, adding and removing share one round:
 * ReadWidgets copies the typed values into the model, the model acts, and ShowModel writes the
 * result back. Connect also reads the widgets first, but announces its outcome with a signal
 * instead of redrawing. It does nothing until SetConnectActions has supplied a link factory.
 */
#include "frontend/qt/server/server_options_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "frontend/qt/support/qt_text.h"

namespace KorvaneQt {

namespace {
constexpr int kMaxPort = 999999;
constexpr int kMaxTimeOut = 2000000;
}  // namespace

ServerOptionsDialog::ServerOptionsDialog(Korvane::TInitFile& iniFile, Korvane::Shell& shell, QWidget* parent)
    : QDialog(parent), model_(iniFile, shell) {
    setWindowTitle("Current server");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    name_ = new QComboBox(this);
    name_->setEditable(true);
    // Enter in the edit field must not add an entry by itself; the list is rebuilt from the
    // model's names alone.
    name_->setInsertPolicy(QComboBox::NoInsert);
    add_ = new QPushButton("Add", this);
    remove_ = new QPushButton("Remove", this);
    host_ = new QLineEdit(this);
    port_ = new QSpinBox(this);
    port_->setRange(0, kMaxPort);
    timeOut_ = new QSpinBox(this);
    timeOut_->setRange(0, kMaxTimeOut);
    network_ = new QRadioButton("network", this);
    native_ = new QRadioButton("native", this);
    native_->setChecked(true);
    // A button group is exclusive by default, so exactly one order stays checked and ReadWidgets
    // need only look at native_.
    auto* order = new QButtonGroup(this);
    order->addButton(network_);
    order->addButton(native_);
    connect_ = new QPushButton("Connect", this);
    cancel_ = new QPushButton("Cancel", this);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(name_, 1);
    nameRow->addWidget(add_);
    nameRow->addWidget(remove_);
    auto* orderRow = new QHBoxLayout;
    orderRow->addWidget(network_);
    orderRow->addWidget(native_);
    auto* form = new QFormLayout;
    form->addRow("Name", nameRow);
    form->addRow("Host name", host_);
    form->addRow("Port number", port_);
    form->addRow("Time out in secs", timeOut_);
    form->addRow("Byte order", orderRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(connect_);
    buttons->addWidget(cancel_);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addLayout(buttons);

    // activated comes from a user's choice only, so the rebuild in ShowModel cannot trigger this
    // handler again.
    connect(name_, &QComboBox::activated, this, [this](int index) {
        ReadWidgets();
        model_.Select(name_->itemText(index).toStdString());
        ShowModel();
    });
    connect(add_, &QPushButton::clicked, this, [this] {
        ReadWidgets();
        model_.Add();
        ShowModel();
    });
    connect(remove_, &QPushButton::clicked, this, [this] {
        ReadWidgets();
        model_.Remove();
        ShowModel();
    });
    connect(connect_, &QPushButton::clicked, this, &ServerOptionsDialog::Connect);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::close);
}

void ServerOptionsDialog::SetConnectActions(std::function<void()> disconnect,
                                            Korvane::ServerOptions::LinkFactory replace) {
    disconnect_ = std::move(disconnect);
    replace_ = std::move(replace);
}

void ServerOptionsDialog::ShowFor(const Korvane::TServerInterface& link) {
    model_.Show(link);
    ShowModel();
    show();
}

void ServerOptionsDialog::ShowModel() {
    // Clearing and refilling changes the current entry several times; the box's signals stay
    // blocked until this method returns.
    const QSignalBlocker quiet(name_);
    name_->clear();
    for (const auto& name : model_.names) name_->addItem(Q(name));
    // In an editable box this sets the text even when the name is not in the list, so an unsaved
    // name stays visible.
    name_->setCurrentText(Q(model_.name));
    host_->setText(Q(model_.settings.hostName));
    port_->setValue(model_.settings.portNumber);
    // The spin box clamps to its range: a time out of 3000000 shows as 2000000, and the next
    // ReadWidgets stores that value in the model.
    timeOut_->setValue(model_.settings.timeOut);
    (model_.settings.nativeByteOrder ? native_ : network_)->setChecked(true);
}

void ServerOptionsDialog::ReadWidgets() {
    model_.name = name_->currentText().toStdString();
    // The values are matched by position: host, port, byte order, time out. Reordering the fields
    // of the settings type would mix them up.
    model_.settings = {host_->text().toStdString(), port_->value(), native_->isChecked(), timeOut_->value()};
}

void ServerOptionsDialog::Connect() {
    // Without a factory no signal is sent either.
    if (!replace_) return;
    ReadWidgets();
    const bool connected = model_.Connect(disconnect_, replace_);
    // Sent for success and failure alike, before closing; after a failure the dialog stays open
    // for another try.
    emit connectionChanged(connected);
    if (connected) close();
}

}  // namespace KorvaneQt
