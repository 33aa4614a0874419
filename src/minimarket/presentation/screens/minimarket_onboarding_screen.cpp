/*
 * Collects the shop's name and sets up the store. A press of the button, or Enter in the field,
 * starts _finishOnboarding, which validates the name, writes the setup to the database, reloads
 * the products and puts a new startup gate in place of the current screen. _setSaving changes the
 * _saving flag, the button's enabled state and its caption together, so that they agree. A failure
 * lowers that state and ends in a notice, with this screen still open for another try.
 */
#include "minimarket/presentation/screens/minimarket_onboarding_screen.h"

#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "minimarket/presentation/controllers/minimarket_product_controller.h"
#include "minimarket/presentation/controllers/raised_flag.h"
#include "minimarket/presentation/formatters/failure_sentence.h"
#include "minimarket/presentation/screens/minimarket_startup_gate.h"
#include "shell/icons.h"
#include "shell/navigator.h"
#include "shell/notices.h"
#include "shell/registry.h"
#include "shell/run_detached.h"
#include "shell/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <exception>

namespace {

constexpr int maximumColumnWidth = 520;

QLabel* centredLabel(const QString& text, theme::TextStyle style, const char* objectName) {
    auto* label = new QLabel(text);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    theme::setTextStyle(label, style);
    return label;
}

} // namespace

MinimarketOnboardingScreen::MinimarketOnboardingScreen(Shell shell, QWidget* parent)
    : Screen(shell, parent) {
    setObjectName(QStringLiteral("minimarketOnboardingScreen"));
    const theme::ColorScheme& colors = theme::colors();

    QLabel* icon = icons::label("storefront", 64, colors.primary);
    icon->setObjectName(QStringLiteral("storefrontIcon"));

    auto* fieldLabel = new QLabel(QStringLiteral("Nombre de la tienda"));
    fieldLabel->setObjectName(QStringLiteral("storeNameLabel"));
    theme::setTextStyle(fieldLabel, theme::TextStyle::caption);

    _nameField = new QLineEdit();
    _nameField->setObjectName(QStringLiteral("storeNameField"));
    fieldLabel->setBuddy(_nameField);
    // Goes through the button and not straight to the coroutine: click() does nothing on a
    // disabled button, so Enter cannot start a second run while one is saving. The lambda reads
    // _startButton when it runs, which is why it may be connected before the button is made.
    connect(_nameField, &QLineEdit::returnPressed, this, [this] { _startButton->click(); });

    _nameError = new QLabel();
    _nameError->setObjectName(QStringLiteral("storeNameErrorLabel"));
    theme::setTextStyle(_nameError, theme::TextStyle::error);
    _nameError->hide();

    _startButton = new QPushButton();
    _startButton->setObjectName(QStringLiteral("startButton"));
    _startButton->setIcon(icons::icon("check", colors.onPrimary, colors.disabledContent()));
    _startButton->setIconSize(QSize(18, 18));
    _startButton->setCursor(Qt::PointingHandCursor);
    theme::setButtonRole(_startButton, theme::ButtonRole::filled);
    // Started, not awaited: the coroutine owns the rest of the flow, and the disabled button keeps a
    // second press from starting it again.
    connect(_startButton, &QPushButton::clicked, this,
            [this] { runDetached(_finishOnboarding(), notices()); });
    notices().keepClear(_startButton);
    // Gives the button its first caption; it was created without text.
    _setSaving(false);

    auto* column = new QWidget();
    column->setObjectName(QStringLiteral("onboardingColumn"));
    column->setMaximumWidth(maximumColumnWidth);
    auto* form = new QVBoxLayout(column);
    form->setContentsMargins(24, 24, 24, 24);
    form->setSpacing(0);
    form->addWidget(icon, 0, Qt::AlignHCenter);
    form->addSpacing(16);
    form->addWidget(centredLabel(QStringLiteral("Configura tu tienda"), theme::TextStyle::headline,
                                 "onboardingTitleLabel"));
    form->addSpacing(8);
    form->addWidget(
        centredLabel(QStringLiteral("Brenlo aplicará la configuración inicial de minimarket: categorías "
                                    "sugeridas, productos por unidad y productos por kilo."),
                     theme::TextStyle::bodyMuted, "descriptionLabel"));
    form->addSpacing(24);
    form->addWidget(fieldLabel);
    form->addSpacing(4);
    form->addWidget(_nameField);
    form->addSpacing(4);
    form->addWidget(_nameError);
    form->addSpacing(20);
    form->addWidget(_startButton);

    auto* page = new QWidget();
    auto* centring = new QHBoxLayout(page);
    // Only a vertical alignment is given: with a horizontal flag as well, the column would keep to
    // its size hint instead of filling the width up to maximumColumnWidth.
    centring->addWidget(column, 1, Qt::AlignVCenter);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("onboardingScroll"));
    // Lets the page grow to the viewport, which the centring needs, while a window too low for the
    // form scrolls.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

void MinimarketOnboardingScreen::showEvent(QShowEvent* event) {
    Screen::showEvent(event);
    // Runs each time the screen is shown, so the name can be typed without a click first.
    _nameField->setFocus();
}

bool MinimarketOnboardingScreen::_validate() {
    // Trimmed for the test only: a name of nothing but spaces is refused, and the field keeps its
    // text as typed.
    const bool valid = !_nameField->text().trimmed().isEmpty();
    _nameError->setText(valid ? QString() : QStringLiteral("Ingresa el nombre de la tienda"));
    _nameError->setVisible(!valid);
    _nameField->setProperty("invalid", !valid);
    // A style sheet rule on a dynamic property is not evaluated again when the property changes;
    // unpolishing and polishing makes the "invalid" look come and go.
    _nameField->style()->unpolish(_nameField);
    _nameField->style()->polish(_nameField);
    return valid;
}

QCoro::Task<> MinimarketOnboardingScreen::_finishOnboarding() {
    if (_saving || !_validate()) {
        co_return;
    }
    // The screen may be destroyed while the load is awaited; after that its members may be touched
    // only once self has been found non-null.
    QPointer<MinimarketOnboardingScreen> self(this);
    std::exception_ptr failure;
    try {
        // Looked up inside the try, so that a failed lookup ends in the notice too.
        auto& database = registry().get<SqliteMinimarketDatabase>();
        auto& products = registry().get<MinimarketProductController>();
        // Lowered after a failure, so that the shop can be set up again.
        RaisedFlag saving(*this, [this](bool raised) { _setSaving(raised); });
        database.completeMinimarketOnboarding(_nameField->text());
        // The catalogue and the new categories are current before the menu opens.
        co_await products.load();
        if (!self) {
            co_return;
        }
        // The gate showing this screen is the top of the stack; the saving state stays until it goes.
        saving.keepRaised();
        // The last use of this screen: the replacement takes the gate that holds it off the stack.
        navigator().replace(new MinimarketStartupGate(shell()));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    // Reached only after an exception; the saving flag was lowered on leaving the try block, so
    // the button can be pressed again.
    notices().show(QStringLiteral("No se pudo configurar la tienda: ") + failureSentence(failure),
                   NoticeKind::failure);
}

void MinimarketOnboardingScreen::_setSaving(bool saving) {
    _saving = saving;
    _startButton->setEnabled(!saving);
    _startButton->setText(saving ? QStringLiteral("Configurando...") : QStringLiteral("Comenzar"));
    if (saving) {
        // Drawn now: the store works in place on this thread before the loop turns again.
        _startButton->repaint();
    }
}
