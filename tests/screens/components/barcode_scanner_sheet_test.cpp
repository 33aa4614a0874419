/*
 * Checks that the scanner sheet announces a missing scanner and yields no code. A helper coroutine
 * awaits the sheet and writes its outcome to a variable owned by the test. The test closes the
 * sheet in three ways, each time on a fresh parent widget, and waits for that variable to fill.
 */
#include "screens/components/barcode_scanner_sheet.h"
#include "support/soon.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The outer optional stays empty until the sheet has ended; the inner one is the code it gave, if
// any. The coroutine writes through the pointer after being suspended, so the target must outlive
// the wait.
QCoro::Task<> scan(QWidget* context, std::optional<std::optional<QString>>* result) {
    *result = co_await showBarcodeScannerSheet(context);
}

TEST(BarcodeScannerSheet, SaysThereIsNoScannerAndEndsWithNoCodeHoweverItIsClosed) {
    const std::function<void(BarcodeScannerSheet*)> closings[] = {
        [](BarcodeScannerSheet* sheet) {
            QTest::mouseClick(sheet->findChild<QPushButton*>("acceptButton"), Qt::LeftButton);
        },
        [](BarcodeScannerSheet* sheet) { QTest::keyClick(sheet, Qt::Key_Escape); },
        [](BarcodeScannerSheet* sheet) { sheet->close(); },
    };
    for (std::size_t i = 0; i < std::size(closings); ++i) {
        SCOPED_TRACE(i);
        QWidget screen;
        screen.show();
        std::optional<std::optional<QString>> result;
        scan(&screen, &result);

        auto* sheet = screen.findChild<BarcodeScannerSheet*>();
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_TRUE(sheet->isModal());
        EXPECT_EQ(sheet->windowTitle(), "Escáner no disponible");
        EXPECT_EQ(sheet->findChild<QLabel*>("scannerTitleLabel")->text(), "Escáner no disponible");
        EXPECT_EQ(
            sheet->findChild<QLabel*>("scannerMessageLabel")->text(),
            "El escáner de cámara no está disponible en esta plataforma. Ingresa el código manualmente.");
        EXPECT_EQ(sheet->findChild<QPushButton*>("acceptButton")->text(), "Aceptar");
        EXPECT_FALSE(result.has_value());

        closings[i](sheet);
        ASSERT_TRUE_SOON(result.has_value());
        EXPECT_FALSE(result->has_value());
        // The ended sheet must also disappear from its parent, which may take more turns of the
        // event loop.
        ASSERT_EQ_SOON(screen.findChild<BarcodeScannerSheet*>(), nullptr);
    }
}

} // namespace
