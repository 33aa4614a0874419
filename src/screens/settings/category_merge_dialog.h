#pragma once

#include "types/categoria.h"

#include <QDialog>
#include <QString>
#include <optional>
#include <vector>

class QListWidget;
class QListWidgetItem;
class QPushButton;

// Picks the categories to merge: one tickable row per category, in the order given; a click anywhere on
// a row ticks or unticks it. "Unir" is enabled from two ticked categories on and answers their
// identifiers in the order they were ticked; "Cancelar", or closing the dialog, answers nothing.
class CategoryMergeDialog : public QDialog {
    Q_OBJECT

public:
    CategoryMergeDialog(const std::vector<Categoria>& categorias, QWidget* parent);

    std::optional<std::vector<QString>> answer() const { return _selected; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _toggle(QListWidgetItem* item);

    QListWidget* _list;
    QPushButton* _mergeButton;
    std::vector<QString> _selected;
};
