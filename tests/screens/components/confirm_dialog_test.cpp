#include "screens/components/confirm_dialog.h"
#include "shell/theme.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A long question is shown whole: the dialog grows to the height its wrapped lines need, so that nothing
// it says (what a restore loses, for one) is cut off at the top or the bottom.
TEST(ConfirmDialog, ShowsALongQuestionWhole) {
    QString text;
    for (int paragraph = 0; paragraph < 4; ++paragraph) {
        text += QStringLiteral("La copia: «Minimarket Don Pepe», 80 productos, 3.000 ventas, la última del "
                               "15/12/2026 08:41. Se perderá todo lo que se hizo en la tienda después.\n\n");
    }
    theme::apply();
    QWidget window;
    window.resize(1000, 700);
    window.show();
    auto* dialog = new ConfirmDialog(QStringLiteral("Restaurar la copia"), text, QStringLiteral("Restaurar"),
                                     ConfirmDialog::Kind::destructive, &window);
    dialog->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QApplication::processEvents();
    auto* question = dialog->findChild<QLabel*>(QStringLiteral("dialogTextLabel"));
    ASSERT_NE(question, nullptr);
    EXPECT_GE(question->height(), question->heightForWidth(question->width()))
        << "dialog " << dialog->width() << "x" << dialog->height();
}

} // namespace
