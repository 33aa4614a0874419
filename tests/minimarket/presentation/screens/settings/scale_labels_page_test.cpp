/*
 * Checks how the scale label page splits a 13-digit barcode into prefix, product code, value and
 * check digit, and how the layout is stored and read back. The page test changes one field after
 * another and reads the example line after the changes, with no save in between. The other test
 * writes unusable preferences directly and expects readScaleLabelLayout to fall back to the usual
 * layout.
 */
#include "minimarket/presentation/controllers/scale_label_settings.h"
#include "minimarket/presentation/screens/catalogue_screen_support.h"
#include "minimarket/presentation/screens/settings/scale_labels_page.h"
#include "screens/settings_page.h"
#include "shell/notices.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ScaleLabelsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Sends user preferences to the temporary folder. QSettings objects created before this
        // call keep the path they had.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, preferences.path());
    }

    QString example() const { return shell.find<QLabel>("exampleResultLabel")->text(); }

    QTemporaryDir preferences;
    ShellFixture shell{ShellFixture::Store::onboarded};
};

TEST_F(ScaleLabelsPageTest, OpensFromTheSettingsMenuShowingTheUsualLayoutAndReadsTheExampleLive) {
    shell.navigator().push(new SettingsPage(shell.window->shell()));
    QTest::qWait(30);
    auto* entry = shell.find<QPushButton>("scaleLabelsEntry");
    EXPECT_EQ(entry->findChild<QLabel*>("entryTitleLabel")->text(), "Etiquetas de balanza");
    QTest::mouseClick(entry, Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return qobject_cast<ScaleLabelsPage*>(shell.current()) != nullptr; }));
    EXPECT_EQ(shell.find<QLabel>("titleLabel")->text(), "Etiquetas de balanza");

    EXPECT_EQ(shell.find<QLineEdit>("prefixesField")->text(), "20, 21, 22, 23, 24, 25, 26, 27, 28, 29");
    EXPECT_EQ(shell.find<QLineEdit>("itemDigitsField")->text(), "5");
    EXPECT_EQ(shell.find<QLineEdit>("valueDigitsField")->text(), "5");
    EXPECT_EQ(shell.find<QLineEdit>("exampleField")->text(), "2004046012506");
    // The digits split as 20, 04046, 01250 and check digit 6, and the value is read as 1250 grams.
    EXPECT_EQ(example(), "Producto con código 04046 · 1,250 kg");

    shell.find<QComboBox>("valueKindBox")->setCurrentIndex(1);
    EXPECT_EQ(example(), "Producto con código 04046 · $1.250");
    // A two-digit prefix, 8 product digits and 5 value digits make 15, over the 12 that remain
    // beside the check digit.
    retype(shell.find<QLineEdit>("itemDigitsField"), "8");
    EXPECT_EQ(example(), "Revisa los ajustes: prefijos de solo dígitos, y prefijo, producto y valor en 12 "
                         "dígitos o menos.");
    QTest::mouseClick(shell.find<QPushButton>("saveButton"), Qt::LeftButton);
    EXPECT_EQ(shell.notices().text(), "No se guardó: revisa los ajustes.");
    retype(shell.find<QLineEdit>("itemDigitsField"), "4");
    retype(shell.find<QLineEdit>("prefixesField"), "2");
    // Prefix 2 is followed by product 0040, while the value is still 01250: it is taken from the
    // digits just before the check digit, and the 46 in between is left out.
    EXPECT_EQ(example(), "Producto con código 0040 · $1.250");
    // Only the last digit differs from the earlier example, so the check digit no longer fits.
    retype(shell.find<QLineEdit>("exampleField"), "2004046012507");
    EXPECT_EQ(example(), "No es una etiqueta de balanza con estos ajustes (13 dígitos, dígito de control "
                         "correcto y uno de los prefijos).");

    // The example is not part of the layout, so an example that cannot be read does not stop the
    // save.
    QTest::mouseClick(shell.find<QPushButton>("saveButton"), Qt::LeftButton);
    EXPECT_EQ(shell.notices().text(), "Ajustes guardados");
    const ScaleLabelLayout saved = readScaleLabelLayout();
    EXPECT_EQ(saved.prefixes, QStringList{"2"});
    EXPECT_EQ(saved.itemDigits, 4);
    EXPECT_EQ(saved.valueDigits, 5);
    EXPECT_EQ(saved.kind, ScaleLabelKind::price);
}

TEST_F(ScaleLabelsPageTest, UnreadablePreferencesGiveTheUsualLayout) {
    QSettings stored(QStringLiteral("Brenlo"), QStringLiteral("Brenlo"));
    // A prefix with a letter and a product code of 9 digits are both unusable; the ten usual
    // prefixes and 5 digits come back instead.
    stored.setValue("scale_labels/prefixes", QStringList{"2x"});
    stored.setValue("scale_labels/item_digits", 9);
    stored.sync();
    const ScaleLabelLayout layout = readScaleLabelLayout();
    EXPECT_EQ(layout.prefixes.size(), 10);
    EXPECT_EQ(layout.itemDigits, 5);
}

} // namespace
