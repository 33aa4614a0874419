#include "screens/settings/category_merge_dialog.h"

#include "shell/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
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
    const QString title = QStringLiteral("Seleccionar categorías a unir");
    setWindowTitle(title);

    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("dialogTitleLabel"));
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    theme::setTextStyle(heading, theme::TextStyle::title);

    _list = new QListWidget(this);
    _list->setObjectName(QStringLiteral("categoryChoiceList"));
    _list->setUniformItemSizes(true);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setFrameShape(QFrame::NoFrame);
    for (const Categoria& categoria : categorias) {
        auto* item = new QListWidgetItem(categoria.name, _list);
        item->setData(idRole, categoria.id);
        // Ticked by a click anywhere on the row (below), never by the box alone, so a click toggles once.
        item->setFlags(Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
        item->setSizeHint(QSize(0, 44));
    }
    connect(_list, &QListWidget::itemClicked, this, &CategoryMergeDialog::_toggle);
    _list->installEventFilter(this);

    auto* cancelButton = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    theme::setButtonRole(cancelButton, theme::ButtonRole::text);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    _mergeButton = new QPushButton(QStringLiteral("Unir"), this);
    _mergeButton->setObjectName(QStringLiteral("mergeButton"));
    _mergeButton->setEnabled(false);
    theme::setButtonRole(_mergeButton, theme::ButtonRole::text);
    connect(_mergeButton, &QPushButton::clicked, this, &QDialog::accept);
    cancelButton->setAutoDefault(false);
    _mergeButton->setAutoDefault(false);

    auto* actions = new QHBoxLayout();
    actions->setSpacing(8);
    actions->addStretch(1);
    actions->addWidget(cancelButton);
    actions->addWidget(_mergeButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);
    layout->addWidget(heading);
    layout->addWidget(_list, 1);
    layout->addLayout(actions);
    setMinimumSize(360, 420);
    setMaximumWidth(560);
}

void CategoryMergeDialog::_toggle(QListWidgetItem* item) {
    const QString id = item->data(idRole).toString();
    if (item->checkState() == Qt::Checked) {
        item->setCheckState(Qt::Unchecked);
        std::erase(_selected, id);
    } else {
        item->setCheckState(Qt::Checked);
        _selected.push_back(id);
    }
    _mergeButton->setEnabled(_selected.size() >= 2);
}

bool CategoryMergeDialog::eventFilter(QObject* watched, QEvent* event) {
    // From the keyboard, Space ticks or unticks the current row.
    if (watched == _list && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space && _list->currentItem() != nullptr) {
        _toggle(_list->currentItem());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
