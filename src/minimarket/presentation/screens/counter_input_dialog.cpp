/*
 * Provides the common frame of the counter's input dialogs: a title, a column of captioned fields,
 * a line for refusals and the two buttons. Derived dialogs add their fields with addField and
 * judge the input in tryAccept. "Agregar" does not close the dialog by itself, so tryAccept
 * decides whether it closes or calls refuse and stays open.
 */
#include "minimarket/presentation/screens/counter_input_dialog.h"

#include "shell/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CounterInputDialog::CounterInputDialog(const QString& title, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);

    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("dialogTitleLabel"));
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    theme::setTextStyle(heading, theme::TextStyle::title);

    auto* cancelButton = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // Push buttons in a dialog are auto-default, and one with focus would take over Enter; this
    // leaves "Agregar" as the default.
    cancelButton->setAutoDefault(false);
    theme::setButtonRole(cancelButton, theme::ButtonRole::text);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // The default button: Enter in any field presses it.
    auto* addButton = new QPushButton(QStringLiteral("Agregar"), this);
    addButton->setObjectName(QStringLiteral("addButton"));
    addButton->setDefault(true);
    theme::setButtonRole(addButton, theme::ButtonRole::text);
    connect(addButton, &QPushButton::clicked, this, [this] {
        // Hidden before the new attempt, so that an earlier message does not outlive the input it
        // was about; refuse shows the line again if needed.
        _refusal->hide();
        tryAccept();
    });

    auto* actions = new QHBoxLayout();
    actions->setSpacing(8);
    actions->addStretch(1);
    actions->addWidget(cancelButton);
    actions->addWidget(addButton);

    _fields = new QVBoxLayout();
    _fields->setSpacing(4);

    _refusal = new QLabel(this);
    _refusal->setObjectName(QStringLiteral("refusalLabel"));
    _refusal->setTextFormat(Qt::PlainText);
    _refusal->setWordWrap(true);
    theme::setTextStyle(_refusal, theme::TextStyle::error);
    _refusal->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);
    layout->addWidget(heading);
    layout->addLayout(_fields);
    layout->addWidget(_refusal);
    layout->addLayout(actions);
    setMinimumWidth(340);
    setMaximumWidth(520);
}

// Adds the caption and field below the earlier ones and returns the field, which the dialog owns.
// The object name serves the field as it is and the caption with "Label" added: "unitsField" would
// give "unitsFieldLabel".
QLineEdit* CounterInputDialog::addField(const QString& caption, const char* objectName) {
    // Extra space goes between pairs, so the first field gets none above it.
    if (_fields->count() > 0) {
        _fields->addSpacing(12);
    }
    auto* label = new QLabel(caption, this);
    label->setObjectName(QString::fromLatin1(objectName) + QStringLiteral("Label"));
    theme::setTextStyle(label, theme::TextStyle::caption);
    auto* field = new QLineEdit(this);
    field->setObjectName(QString::fromLatin1(objectName));
    label->setBuddy(field);
    _fields->addWidget(label);
    _fields->addWidget(field);
    return field;
}

// Leaves the dialog open with the field focused and its text selected, so that the correction can
// be typed straight over it.
void CounterInputDialog::refuse(QLineEdit* field, const QString& message) {
    _refusal->setText(message);
    _refusal->show();
    field->setFocus();
    field->selectAll();
}

// The focus is set on each showing, after the base class has handled the event. Without an initial
// field, Qt's own choice of focus stands.
void CounterInputDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (_initialField != nullptr) {
        _initialField->setFocus();
    }
}
