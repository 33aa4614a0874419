#pragma once

#include "minimarket/presentation/screens/catalogue/product_list_model.h"
#include "minimarket/presentation/screens/catalogue/product_row_delegate.h"
#include "shell/navigator.h"
#include "support/shell_fixture.h"

#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <vector>

// Helpers for driving the catalogue screens inside the program's window.

// Pushes a new screen of that type on the window's stack and lets its first frame (and the model load
// that follows) happen.
template <typename S> S* openScreen(ShellFixture& shell) {
    auto* screen = new S(shell.window->shell());
    shell.navigator().push(screen);
    QTest::qWait(30);
    return screen;
}

// Replaces what a field holds by typing the text into it.
inline void retype(QLineEdit* field, const QString& text) {
    field->clear();
    ShellFixture::type(field, text);
}

// What every row of a product list shows, top to bottom.
inline std::vector<ProductRow> shownRows(QListView* view) {
    auto* delegate = qobject_cast<ProductRowDelegate*>(view->itemDelegate());
    std::vector<ProductRow> rows;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        rows.push_back(delegate->rowAt(view->model()->index(row, 0)));
    }
    return rows;
}

inline std::vector<QString> shownTitles(QListView* view) {
    std::vector<QString> titles;
    for (const ProductRow& row : shownRows(view)) {
        titles.push_back(row.title);
    }
    return titles;
}

// Waits until the condition holds, for at most a second.
template <typename Condition> bool eventually(Condition condition) {
    return QTest::qWaitFor(condition, 1000);
}
