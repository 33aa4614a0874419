/*
 * Shows the state of the Google account and starts the actions on it. Clicks go to the shared
 * model, and its changed signal leads back to _showModelState, which derives the status text and
 * the visible controls from the model alone. The click handlers therefore leave the widgets as
 * they are. Connecting and disconnecting run as detached coroutines that may outlast this widget,
 * so they work on their own handles to the model and the notices.
 */
#include "screens/components/google_account_line.h"

#include "controllers/google_account_controller.h"
#include "shell/notices.h"
#include "shell/run_detached.h"
#include "shell/theme.h"

#include <QCoro/QCoroTask>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString steps = QStringLiteral(
    "Sin configurar. Para guardar copias en Google Drive, registra Brenlo una vez en Google Cloud: crea un "
    "proyecto, activa la API de Google Drive, configura la pantalla de consentimiento con el permiso "
    "drive.file y crea una credencial «ID de cliente de OAuth» del tipo «App de escritorio». Escribe aquí su "
    "ID de cliente y su secreto.");

// The button has no parent yet; the layout it is added to gives it one.
QPushButton* lineButton(const QString& text, const QString& objectName, theme::ButtonRole role) {
    auto* button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    theme::setButtonRole(button, role);
    return button;
}

// The parameters are taken by value so that they live in the coroutine's frame: the shared pointer
// keeps the model alive across the wait, even if the line is destroyed meanwhile.
QCoro::Task<> connectAccount(std::shared_ptr<GoogleAccountController> model, QPointer<Notices> notices) {
    const bool connected = co_await model->connectAccount();
    // The notices may have been deleted during the wait, in which case the QPointer is null and
    // nothing is shown. Success gives no notice here; the status line is what reports a connected
    // account.
    if (notices && !connected) {
        notices->show(
            QStringLiteral("No se conectó la cuenta de Google: el inicio de sesión se canceló, venció o "
                           "fue rechazado."),
            NoticeKind::failure);
    }
}

QCoro::Task<> disconnectAccount(std::shared_ptr<GoogleAccountController> model, QPointer<Notices> notices) {
    const bool removed = co_await model->disconnectAccount();
    // Unlike connecting, both outcomes are announced, again only if the notices still exist.
    if (notices) {
        notices->show(removed ? QStringLiteral("Cuenta de Google desconectada")
                              : QStringLiteral("No se pudo quitar la sesión del llavero del sistema."),
                      removed ? NoticeKind::success : NoticeKind::failure);
    }
}

} // namespace

GoogleAccountLine::GoogleAccountLine(std::shared_ptr<GoogleAccountController> model, Notices& notices,
                                     QWidget* parent)
    : QWidget(parent)
    , _model(std::move(model))
    , _notices(notices) {
    setObjectName(QStringLiteral("googleAccountLine"));
    auto* title = new QLabel(QStringLiteral("Cuenta de Google"));
    title->setObjectName(QStringLiteral("googleAccountTitle"));
    theme::setTextStyle(title, theme::TextStyle::label);
    _status = new QLabel();
    _status->setObjectName(QStringLiteral("googleAccountStatusLabel"));
    // The status can include the account's email, which plain text shows literally.
    _status->setTextFormat(Qt::PlainText);
    _status->setWordWrap(true);
    theme::setTextStyle(_status, theme::TextStyle::body);

    _clientId = new QLineEdit();
    _clientId->setObjectName(QStringLiteral("clientIdField"));
    _clientId->setPlaceholderText(QStringLiteral("1234567890-abc.apps.googleusercontent.com"));
    _clientSecret = new QLineEdit();
    _clientSecret->setObjectName(QStringLiteral("clientSecretField"));
    // This masks the display only; text() still returns the secret as typed.
    _clientSecret->setEchoMode(QLineEdit::Password);
    _saveClient =
        lineButton(QStringLiteral("Guardar"), QStringLiteral("saveClientButton"), theme::ButtonRole::tonal);
    // The fields, their captions and the save button share one container, so a single setVisible
    // hides or shows them together.
    _clientForm = new QWidget();
    _clientForm->setObjectName(QStringLiteral("clientForm"));
    auto* form = new QFormLayout(_clientForm);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(QStringLiteral("ID de cliente"), _clientId);
    form->addRow(QStringLiteral("Secreto de cliente"), _clientSecret);
    form->addRow(QString(), _saveClient);

    _connect = lineButton(QStringLiteral("Conectar"), QStringLiteral("connectAccountButton"),
                          theme::ButtonRole::tonal);
    _cancel =
        lineButton(QStringLiteral("Cancelar"), QStringLiteral("cancelSignInButton"), theme::ButtonRole::text);
    _disconnect = lineButton(QStringLiteral("Desconectar"), QStringLiteral("disconnectAccountButton"),
                             theme::ButtonRole::text);

    // The three buttons share the status row, but each belongs to a different state, so at most
    // one is visible at a time.
    auto* row = new QHBoxLayout();
    row->addWidget(_status, 1);
    row->addWidget(_connect);
    row->addWidget(_cancel);
    row->addWidget(_disconnect);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(title);
    column->addLayout(row);
    column->addWidget(_clientForm);

    // Both texts are read at the click and passed on exactly as typed.
    connect(_saveClient, &QPushButton::clicked, this,
            [this] { runDetached(_model->saveClient(_clientId->text(), _clientSecret->text()), _notices); });
    // The lambda itself is no coroutine: it only copies the handles into connectAccount's
    // parameters and returns, so nothing uses `this` after a suspension.
    connect(_connect, &QPushButton::clicked, this,
            [this] { runDetached(connectAccount(_model, QPointer<Notices>(&_notices)), _notices); });
    connect(_cancel, &QPushButton::clicked, this, [this] { _model->cancelSignIn(); });
    connect(_disconnect, &QPushButton::clicked, this,
            [this] { runDetached(disconnectAccount(_model, QPointer<Notices>(&_notices)), _notices); });
    // With `this` as receiver, the connection ends when the line is destroyed, although other
    // owners may keep the model alive.
    connect(_model.get(), &GoogleAccountController::changed, this, &GoogleAccountLine::_showModelState);
    // The signal reports later changes only, so the current state has to be shown once here.
    _showModelState();
}

void GoogleAccountLine::_showModelState() {
    using State = GoogleAccountController::State;
    const State state = _model->state();
    switch (state) {
    case State::notConfigured:
        _status->setText(steps);
        break;
    case State::disconnected:
        // The disconnected state covers two situations: while a check is running, the text says so
        // and "Conectar" stays visible but disabled; afterwards it can be pressed.
        _status->setText(_model->isChecking() ? QStringLiteral("Buscando la sesión de Google…")
                                              : QStringLiteral("Sin conectar."));
        break;
    case State::waitingForBrowser:
        _status->setText(QStringLiteral("Completa el inicio de sesión en el navegador"));
        break;
    case State::connected:
        // The model can be connected with an empty email; the text then leaves out the colon and
        // the address.
        _status->setText(_model->email().isEmpty() ? QStringLiteral("Conectada.")
                                                   : QStringLiteral("Conectada: ") + _model->email());
        break;
    }
    _clientForm->setVisible(state == State::notConfigured);
    _connect->setVisible(state == State::disconnected);
    _connect->setEnabled(!_model->isChecking());
    _cancel->setVisible(state == State::waitingForBrowser);
    _disconnect->setVisible(state == State::connected);
}
