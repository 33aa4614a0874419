/*
 * Builds the home menu from one static table of cards. A click on a card and the bell in the title
 * bar both end in the same lookup by title, which creates the matching screen and pushes it
 * without waiting for it. The till label is filled once while the page is built and again each
 * time the till controller reports a change. The backup notice starts hidden and is decided anew
 * with each show event, so it is brought up to date when the user comes back from another screen.
 */
#include "screens/main_menu_page.h"

#include "minimarket/presentation/controllers/minimarket_till_controller.h"
#include "minimarket/presentation/screens/backup/shop_backup_page.h"
#include "minimarket/presentation/screens/catalogue/minimarket_product_list_screen.h"
#include "minimarket/presentation/screens/catalogue/minimarket_replenishment_screen.h"
#include "minimarket/presentation/screens/counter/minimarket_sale_screen.h"
#include "minimarket/presentation/screens/reports/minimarket_reports_screen.h"
#include "minimarket/presentation/screens/sales/minimarket_sales_list_screen.h"
#include "minimarket/presentation/screens/till/till_screen.h"
#include "minimarket/presentation/screens/till/till_texts.h"
#include "screens/components/card_grid.h"
#include "screens/components/menu_card.h"
#include "screens/components/scrolled_page.h"
#include "screens/settings_page.h"
#include "services/shop_backup_service.h"
#include "shell/icons.h"
#include "shell/navigator.h"
#include "shell/notices.h"
#include "shell/registry.h"
#include "shell/run_detached.h"
#include "shell/theme.h"

#include <QAction>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

namespace {

// One row of the menu table. The title is both the text on the card and the key that _navigateTo
// compares, so it must be unique: the lookup goes through the whole table and opens each card that
// matches.
struct Card {
    QString title;
    const char* objectName;
    std::string_view icon;
    QColor color;
    // The screen the card opens; a card without one only shows its notice.
    ScreenFactory screen;
};

// The cards in the order shown. A working screen is plugged into its card here and nowhere else.
const std::vector<Card>& cards() {
    // Built on the first call and kept until the program ends, so the constructor and _navigateTo
    // read the same rows and the references they take stay valid.
    static const std::vector<Card> all{
        {QStringLiteral("Inventario"), "inventoryCard", "inventory_2", QColor(0x21, 0x96, 0xf3),
         &makeScreen<MinimarketProductListScreen>},
        {QStringLiteral("Nueva Venta"), "newSaleCard", "monetization_on", QColor(0xff, 0x98, 0x00),
         &makeScreen<MinimarketSaleScreen>},
        {QStringLiteral("Ventas"), "salesCard", "shopping_cart", QColor(0x4c, 0xaf, 0x50),
         &makeScreen<MinimarketSalesListScreen>},
        {QStringLiteral("Por reponer"), "replenishmentCard", "notification_important",
         QColor(0xff, 0x52, 0x52), &makeScreen<MinimarketReplenishmentScreen>},
        {QStringLiteral("Reportes"), "reportsCard", "timeline", QColor(0x9c, 0x27, 0xb0),
         &makeScreen<MinimarketReportsScreen>},
        {QStringLiteral("Caja"), "tillCard", "point_of_sale", QColor(0x00, 0x96, 0x88),
         &makeScreen<TillScreen>},
        {QStringLiteral("Ajustes"), "settingsCard", "tune", QColor(0x60, 0x7d, 0x8b),
         &makeScreen<SettingsPage>},
    };
    return all;
}

// Menu cards are a little wider than high.
constexpr double cardWidthToHeight = 1.1;

} // namespace

// The labels, the notice and the content widget are created without a parent. They get one when
// the column layout on the content widget takes them in, and the content widget itself is handed
// over by the last call, so a widget left out of the column would have no owner.
MainMenuPage::MainMenuPage(Shell shell, QWidget* parent)
    : Screen(shell, parent) {
    setObjectName(QStringLiteral("mainMenuPage"));
    setTitle(QStringLiteral("Brenlo"));
    const theme::ColorScheme& colors = theme::colors();

    auto* bell = new QAction(icons::icon("notification_important", colors.onSurfaceVariant), QString(), this);
    bell->setObjectName(QStringLiteral("replenishmentButton"));
    bell->setToolTip(QStringLiteral("Productos por reponer"));
    // This text must equal the title of the replenishment card letter for letter. If only one of
    // the two were changed, the bell would show its notice and open nothing.
    connect(bell, &QAction::triggered, this, [this] { _navigateTo(QStringLiteral("Por reponer")); });
    addTitleAction(bell);
    // The account button has nothing to open yet.
    auto* person = new QAction(icons::icon("account_circle", colors.onSurfaceVariant), QString(), this);
    person->setObjectName(QStringLiteral("profileButton"));
    person->setToolTip(QStringLiteral("Cuenta"));
    addTitleAction(person);

    auto* heading = new QLabel(QStringLiteral("Panel de Control"));
    heading->setObjectName(QStringLiteral("headingLabel"));
    theme::setTextStyle(heading, theme::TextStyle::headline);
    auto* subheading = new QLabel(QStringLiteral("Gestión rápida de inventario y ventas"));
    subheading->setObjectName(QStringLiteral("subheadingLabel"));
    theme::setTextStyle(subheading, theme::TextStyle::bodyMuted);

    // The till's state, kept up to date by its model.
    auto* tillState = new QLabel();
    tillState->setObjectName(QStringLiteral("mainMenuTillLabel"));
    theme::setTextStyle(tillState, theme::TextStyle::label);
    auto& till = registry().get<MinimarketTillController>();
    const auto showTillState = [tillState, &till] {
        tillState->setText(tillStateText(till.openSession()));
    };
    // The label is the context of the connection, so the connection ends when the label is
    // destroyed and the lambda cannot write to a deleted label.
    connect(&till, &MinimarketTillController::changed, tillState, showTillState);
    // The signal only tells of later changes, so the first text has to be set by hand.
    showTillState();

    // The ratio is width over height: at 1.1, a card 220 pixels wide is 200 high.
    auto* grid = new CardGrid(cardWidthToHeight);
    grid->setObjectName(QStringLiteral("cardGrid"));
    for (const Card& card : cards()) {
        auto* button = new MenuCard(card.title, card.icon, card.color, grid);
        button->setObjectName(QString::fromLatin1(card.objectName));
        // The title is copied into the lambda, which then depends neither on the loop variable nor
        // on the button.
        connect(button, &MenuCard::clicked, this, [this, title = card.title] { _navigateTo(title); });
    }

    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("mainMenuContent"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(0);
    _backupNotice = new QPushButton();
    _backupNotice->setObjectName(QStringLiteral("shopBackupNotice"));
    _backupNotice->setIcon(icons::icon("error", colors.error));
    _backupNotice->setCursor(Qt::PointingHandCursor);
    theme::setButtonRole(_backupNotice, theme::ButtonRole::outlined);
    // A widget hidden explicitly stays hidden when its parent is shown, and the column gives it no
    // room, so the heading stands at the top until _showBackupNotice decides otherwise.
    _backupNotice->hide();
    connect(_backupNotice, &QPushButton::clicked, this,
            [this] { runDetached(navigator().push(new ShopBackupPage(this->shell())), notices()); });
    column->addWidget(_backupNotice);
    column->addWidget(heading);
    column->addSpacing(4);
    column->addWidget(subheading);
    column->addSpacing(8);
    column->addWidget(tillState);
    column->addSpacing(12);
    // The cards take the rest of the height, and size themselves to fit in it.
    column->addWidget(grid, 1);

    fillWithScrolledPage(this, page, QStringLiteral("mainMenuScroll"));
}

// Qt sends this event each time the page becomes visible, not just the first time. A backup made
// on the page that the notice opens is therefore taken into account on the way back.
void MainMenuPage::showEvent(QShowEvent* event) {
    Screen::showEvent(event);
    _showBackupNotice();
}

void MainMenuPage::_showBackupNotice() {
    const ShopBackupService& backups = registry().get<ShopBackupService>();
    // The service decides whether a notice is due, from the current time in UTC. The text only
    // tells an old backup from none at all, and its "7 días" is fixed here, so it has to follow
    // the limit the service applies.
    const bool shown = backups.needsAttention(QDateTime::currentDateTimeUtc());
    _backupNotice->setVisible(shown);
    if (shown) {
        _backupNotice->setText(
            backups.lastSuccess()
                ? QStringLiteral("La tienda no tiene una copia de respaldo hace más de 7 días")
                : QStringLiteral("La tienda todavía no tiene ninguna copia de respaldo"));
    }
}

void MainMenuPage::_navigateTo(const QString& title) {
    for (const Card& card : cards()) {
        if (card.title == title && card.screen != nullptr) {
            // Nothing waits for the opened screen: the menu has nothing to do when it closes.
            runDetached(navigator().push(card.screen(shell())), notices());
        }
    }
    // Shown for a card without a screen too, where it is the only response to the click.
    notices().show(QStringLiteral("Abriendo ") + title + QStringLiteral("..."));
}
