/*
 * Shows the categories as a list of check boxes and collects the ids of the ticked ones. Mouse
 * clicks and the Space key both go through _toggle, which changes the tick and the collected ids
 * together and then decides whether "Unir" can be pressed.
 */
#include "screens/settings/category_merge_dialog.h"

#include "screens/components/dialog_frame.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int idRole = Qt::UserRole;

} // namespace

CategoryMergeDialog::CategoryMergeDialog(const std::vector<Categoria>& categorias, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("categoryMergeDialog"));
    DialogFrame frame(this, QStringLiteral("Seleccionar categorías a unir"));

    _list = new QListWidget(this);
    _list->setObjectName(QStringLiteral("categoryChoiceList"));
    _list->setUniformItemSizes(true);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setFrameShape(QFrame::NoFrame);
    for (const Categoria& categoria : categorias) {
        auto* item = new QListWidgetItem(categoria.name, _list);
        // The id travels with the row, so a choice does not depend on the visible name.
        item->setData(idRole, categoria.id);
        // Ticked by a click anywhere on the row (below), never by the box alone, so a click toggles once.
        item->setFlags(Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
        item->setSizeHint(QSize(0, 44));
    }
    connect(_list, &QListWidget::itemClicked, this, &CategoryMergeDialog::_toggle);
    // Key presses go to the focused list and not to the dialog, so the dialog has to watch the
    // list to see Space.
    _list->installEventFilter(this);

    frame.body()->addWidget(_list);
    connect(frame.addAction(QStringLiteral("Cancelar"), "cancelButton"), &QPushButton::clicked, this,
            &QDialog::reject);
    _mergeButton = frame.addAction(QStringLiteral("Unir"), "mergeButton");
    // Nothing is ticked at the start, and only _toggle updates the button afterwards.
    _mergeButton->setEnabled(false);
    connect(_mergeButton, &QPushButton::clicked, this, &QDialog::accept);
    setMinimumSize(360, 420);
    setMaximumWidth(560);
}

void CategoryMergeDialog::_toggle(QListWidgetItem* item) {
    const QString id = item->data(idRole).toString();
    if (item->checkState() == Qt::Checked) {
        item->setCheckState(Qt::Unchecked);
        // The remaining ids keep the order in which they were ticked: A, B, C without B leaves A,
        // C.
        std::erase(_selected, id);
    } else {
        item->setCheckState(Qt::Checked);
        _selected.push_back(id);
    }
    // A merge needs two categories: one tick leaves the button disabled, the second enables it.
    _mergeButton->setEnabled(_selected.size() >= 2);
}

bool CategoryMergeDialog::eventFilter(QObject* watched, QEvent* event) {
    // From the keyboard, Space ticks or unticks the current row.
    if (watched == _list && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space && _list->currentItem() != nullptr) {
        _toggle(_list->currentItem());
        // Ends the key press here, so the list does not handle Space as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
