/*
 * Builds the settings menu from a fixed table: one wide button per entry, with thin dividers
 * between them. The constructor goes through the table in order, and a click makes the entry's
 * page through its factory and pushes it on the navigator. The pages are therefore not created
 * with the menu, but when they are asked for.
 */
#include "screens/settings_page.h"

#include "minimarket/presentation/screens/backup/shop_backup_page.h"
#include "minimarket/presentation/screens/settings/receipt_settings_page.h"
#include "minimarket/presentation/screens/settings/scale_labels_page.h"
#include "screens/settings/backups_page.h"
#include "screens/settings/categories_page.h"
#include "shell/icons.h"
#include "shell/navigator.h"
#include "shell/run_detached.h"
#include "shell/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <string_view>
#include <vector>

namespace {

// The texts behind icon and objectName are not copied, so they must outlive the entry, as string
// literals do.
struct Entry {
    std::string_view icon;
    QString title;
    QString subtitle;
    const char* objectName;
    // The page the entry opens; an entry without one is shown disabled.
    ScreenFactory page;
};

// The entries in the order shown. A settings page is plugged into its entry here and nowhere else.
const std::vector<Entry>& entries() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<Entry> all{
        {"category", QStringLiteral("Categorías"), QStringLiteral("Las del catálogo anterior"),
         "categoriesEntry", &makeScreen<CategoriesPage>},
        {"scale", QStringLiteral("Etiquetas de balanza"),
         QStringLiteral("Prefijos y dígitos de las etiquetas"), "scaleLabelsEntry",
         &makeScreen<ScaleLabelsPage>},
        {"backup", QStringLiteral("Respaldo de la tienda"),
         QStringLiteral("Copias de las ventas y productos, y su restauración"), "shopBackupEntry",
         &makeScreen<ShopBackupPage>},
        {"print", QStringLiteral("Impresora y comprobante"),
         QStringLiteral("Impresora térmica o PDF, datos de la tienda y cajón"), "receiptSettingsEntry",
         &makeScreen<ReceiptSettingsPage>},
        {"cloud_sync", QStringLiteral("Backups"),
         QStringLiteral("Respaldos automáticos y manuales en Google Drive"), "backupsEntry",
         &makeScreen<BackupsPage>},
    };
    return all;
}

QLabel* entryLabel(const QString& text, theme::TextStyle style, const char* objectName) {
    auto* label = new QLabel(text);
    label->setObjectName(QString::fromLatin1(objectName));
    // Shows the text as it is, without looking for markup in it.
    label->setTextFormat(Qt::PlainText);
    // The label covers part of the button; letting the mouse through makes a click on the text
    // press the button below.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    theme::setTextStyle(label, style);
    return label;
}

QPushButton* entryButton(const Entry& entry) {
    const theme::ColorScheme& colors = theme::colors();
    auto* button = new QPushButton();
    button->setObjectName(QString::fromLatin1(entry.objectName));
    // The button has no text of its own, only labels inside it, so assistive tools need the name
    // given here.
    button->setAccessibleName(entry.title);
    button->setCursor(Qt::PointingHandCursor);
    theme::setButtonRole(button, theme::ButtonRole::listItem);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(entryLabel(entry.title, theme::TextStyle::body, "entryTitleLabel"));
    texts->addWidget(entryLabel(entry.subtitle, theme::TextStyle::bodyMuted, "entrySubtitleLabel"));

    // Both icons let the mouse through for the same reason as the text labels.
    QLabel* leading = icons::label(entry.icon, 24, colors.onSurfaceVariant);
    leading->setAttribute(Qt::WA_TransparentForMouseEvents);
    QLabel* chevron = icons::label("chevron_right", 24, colors.onSurfaceVariant);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(16);
    row->addWidget(leading);
    // The stretch gives the texts all the spare width, which pushes the chevron to the right edge.
    row->addLayout(texts, 1);
    row->addWidget(chevron);
    return button;
}

} // namespace

SettingsPage::SettingsPage(Shell shell, QWidget* parent)
    : Screen(shell, parent) {
    setObjectName(QStringLiteral("settingsPage"));
    setTitle(QStringLiteral("Configuración"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    bool first = true;
    for (const Entry& entry : entries()) {
        // Drawing the divider before every entry but the first leaves none above the list or below
        // it.
        if (!first) {
            auto* divider = new QFrame();
            divider->setFrameShape(QFrame::HLine);
            divider->setFixedHeight(1);
            // With the border removed, the background fills the one-pixel height as a flat line in
            // the theme's colour.
            divider->setStyleSheet(QStringLiteral("QFrame { background: %1; border: none; }")
                                       .arg(theme::colors().outlineVariant.name()));
            column->addWidget(divider);
        }
        first = false;
        QPushButton* button = entryButton(entry);
        button->setEnabled(entry.page != nullptr);
        // An empty factory must not be called, so its button gets no connection. Otherwise the
        // lambda holds its own copy of the factory and runs it at each click.
        if (entry.page != nullptr) {
            connect(button, &QPushButton::clicked, this, [this, page = entry.page] {
                // Nothing waits for the page: the menu has nothing to do when it closes.
                runDetached(navigator().push(page(this->shell())), notices());
            });
        }
        column->addWidget(button);
    }
    // Takes up the height left over, so that the entries stay together at the top.
    column->addStretch(1);
}
