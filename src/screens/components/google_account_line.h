#pragma once

#include <QWidget>
#include <memory>

class GoogleAccountController;
class Notices;
class QLabel;
class QLineEdit;
class QPushButton;

// The "Cuenta de Google" line of a page with a Drive section: not configured (the steps to register a
// desktop client, with fields for its id and secret), connected (the account's e-mail and
// "Desconectar"), not connected ("Conectar"), or waiting for the browser ("Completa el inicio de sesión
// en el navegador", with "Cancelar"). Shows its model and forwards the actions.
class GoogleAccountLine : public QWidget {
    Q_OBJECT

public:
    GoogleAccountLine(std::shared_ptr<GoogleAccountController> model, Notices& notices,
                      QWidget* parent = nullptr);

private:
    void _showModelState();

    std::shared_ptr<GoogleAccountController> _model;
    Notices& _notices;
    QLabel* _status;
    QWidget* _clientForm;
    QLineEdit* _clientId;
    QLineEdit* _clientSecret;
    QPushButton* _saveClient;
    QPushButton* _connect;
    QPushButton* _cancel;
    QPushButton* _disconnect;
};
