/*
 * Lists the backups kept in Google Drive and creates, deletes and restores them through coroutines
 * that run on a model. Clicks start these tasks without waiting, and the page follows the model's
 * changed signal, with _showModelState as the one place that switches between loading, lists and
 * busy. Each task holds a guarded pointer to the page and its own share of the model, because the
 * page can close and the model can be replaced while the task is suspended. Outcomes become
 * notices, and the list is loaded again after a creation, a restore or an attempted deletion.
 */
#include "screens/settings/backups_page.h"

#include "controllers/backups_controller.h"
#include "controllers/google_account_controller.h"
#include "screens/components/confirm_dialog.h"
#include "screens/components/google_account_line.h"
#include "screens/components/list_screen_body.h"
#include "screens/components/pull_to_refresh.h"
#include "services/backup_setup.h"
#include "services/inventory_service.h"
#include "services/offline_data_service.h"
#include "shell/dialogs.h"
#include "shell/icons.h"
#include "shell/notices.h"
#include "shell/registry.h"
#include "shell/run_detached.h"
#include "shell/theme.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A failed manual backup has two texts: this one sends the user to the Google session, the next
// asks them to try later. _createManualBackup picks between them by the outcome, so the two cases
// must stay apart there.
const QString signInFailedText = QStringLiteral("Error al crear backup. Verifica tu sesión de Google.");
const QString serviceFailedText = QStringLiteral(
    "Error al crear backup: el servicio de Google Drive falló o no responde. Intenta más tarde.");

// The format is set to plain text because a QLabel otherwise guesses it, and a backup name that
// looks like HTML would be shown as markup.
QLabel* plainLabel(const QString& text, const QString& objectName, theme::TextStyle style) {
    auto* label = new QLabel(text);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    theme::setTextStyle(label, style);
    return label;
}

// The button shows only an icon, so the tooltip text also serves as the name that screen readers
// announce. It is returned without a parent; the row's layout gives it one.
QToolButton* rowButton(std::string_view icon, const QColor& color, const QString& tooltip,
                       const QString& name) {
    auto* button = new QToolButton();
    button->setObjectName(name);
    button->setIcon(icons::icon(icon, color));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// The unit is chosen from the byte count before rounding, in steps of 1024: 1536 gives 1536 / 1024
// = "1.5 KB", and 1048576 is the first value shown in MB. There is no larger unit, so 2 GB reads
// "2048.0 MB". The decimal sign is a point whatever the system's language. An unknown size gives
// an empty text, which leaves the date alone in the row.
QString formatBackupSize(std::optional<qint64> bytes) {
    if (!bytes) {
        return QString();
    }
    if (*bytes < 1024) {
        return QString::number(*bytes) + QStringLiteral(" B");
    }
    if (*bytes < 1024 * 1024) {
        return QString::number(double(*bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
    }
    return QString::number(double(*bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

// The conversion to local time comes before the split into date and time, since it can change the
// day: 02:05 UTC on 8 March 2024 reads "07/03/2024 21:05" on a computer five hours behind UTC.
QString formatBackupDate(const std::optional<QDateTime>& createdTime) {
    if (!createdTime) {
        return QStringLiteral("Fecha desconocida");
    }
    const QDateTime local = createdTime->toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    return zeroPadded(date.day()) + QLatin1Char('/') + zeroPadded(date.month()) + QLatin1Char('/') +
           QString::number(date.year()) + QLatin1Char(' ') + zeroPadded(time.hour()) + QLatin1Char(':') +
           zeroPadded(time.minute());
}

BackupsPage::BackupsPage(Shell shell, QWidget* parent)
    : Screen(shell, parent)
    , _model(BackupsController::create(registry().get<BackupSetup>().newService())) {
    setObjectName(QStringLiteral("backupsPage"));
    setTitle(QStringLiteral("Gestión de Backups"));
    const theme::ColorScheme& colors = theme::colors();

    _refresh = new QAction(icons::icon("refresh", colors.onSurfaceVariant), QString(), this);
    _refresh->setObjectName(QStringLiteral("refreshButton"));
    _refresh->setToolTip(QStringLiteral("Actualizar"));
    _refresh->setShortcut(QKeySequence::Refresh);
    // F5 whatever has the focus, the title bar's buttons included, while the page is shown: a window
    // shortcut of a hidden screen (one under the top of the stack) is not active.
    _refresh->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works through a widget that holds the action. Adding it to the page as well as to
    // the title bar ties F5 to the page being visible.
    addAction(_refresh);
    connect(_refresh, &QAction::triggered, this, [this] { runDetached(_loadBackups(), notices()); });
    addTitleAction(_refresh);

    // The lists, in a scrolled column that refreshes when pulled past its top.
    _lists = new QWidget();
    _lists->setObjectName(QStringLiteral("backupLists"));
    _listsLayout = new QVBoxLayout(_lists);
    _listsLayout->setContentsMargins(16, 8, 16, 96); // room under the last row for the floating button
    _listsLayout->setSpacing(0);
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("backupsScroll"));
    scroll->setWidget(_lists);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    new PullToRefresh(scroll->viewport(), scroll->verticalScrollBar(), [this] {
        // _showModelState disables the refresh action while the model is busy but does not touch
        // this gesture, so the gesture asks the model itself. It also starts nothing while a load
        // is already running.
        if (!_model->isBusy() && !_model->isLoading()) {
            runDetached(_loadBackups(), notices());
        }
    });
    _body = new ListScreenBody(scroll);

    // While a backup is made, deleted or restored, a dark layer with a progress indicator covers the body.
    _busyLayer = new QWidget();
    _busyLayer->setObjectName(QStringLiteral("busyLayer"));
    // Lets the style sheet paint the background of this plain widget. The rule below names the
    // layer by its object name, so the dark colour does not spread to the progress bar inside it.
    _busyLayer->setAttribute(Qt::WA_StyledBackground);
    _busyLayer->setStyleSheet(QStringLiteral("QWidget#busyLayer { background: rgba(0, 0, 0, 0.38); }"));
    auto* busyIndicator = new QProgressBar();
    busyIndicator->setObjectName(QStringLiteral("busyIndicator"));
    // An empty range makes the bar show endless movement, as no measure of progress is known.
    busyIndicator->setRange(0, 0);
    busyIndicator->setTextVisible(false);
    busyIndicator->setFixedSize(160, 6);
    auto* busyLayout = new QVBoxLayout(_busyLayer);
    busyLayout->addWidget(busyIndicator, 0, Qt::AlignCenter);
    _busyLayer->hide();

    _manualButton = new QPushButton(QStringLiteral("Backup manual"));
    _manualButton->setObjectName(QStringLiteral("manualBackupButton"));
    _manualButton->setIcon(icons::icon("cloud_upload", colors.onPrimary, colors.disabledContent()));
    _manualButton->setIconSize(QSize(22, 22));
    _manualButton->setCursor(Qt::PointingHandCursor);
    theme::setButtonRole(_manualButton, theme::ButtonRole::filled);
    _manualButton->setMinimumHeight(52);
    connect(_manualButton, &QPushButton::clicked, this,
            [this] { runDetached(_createManualBackup(), notices()); });

    // The Google account above; below it, the body, the layer over it and the floating button share one
    // cell, in that order from below.
    _account = GoogleAccountController::create(registry().get<BackupSetup>().preferences,
                                               registry().get<BackupSetup>().signInLimits);
    auto* accountLine = new GoogleAccountLine(_account, notices());
    accountLine->setContentsMargins(16, 8, 16, 0);
    // A client saved on the line is the one that the page's service signs in with from now on.
    connect(_account.get(), &GoogleAccountController::clientChanged, this, [this] {
        // The old model is cut off first, so that a late signal from it cannot redraw the page.
        // Tasks still running on it hold their own share and keep it alive until they end. The new
        // model has to be connected before the load starts, or the page would miss the load's
        // signals.
        disconnect(_model.get(), nullptr, this, nullptr);
        _model = BackupsController::create(registry().get<BackupSetup>().newService());
        connect(_model.get(), &BackupsController::changed, this, &BackupsPage::_showModelState);
        runDetached(_loadBackups(), notices());
    });
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(accountLine, 0, 0);
    layout->addWidget(_body, 1, 0);
    layout->addWidget(_busyLayer, 1, 0);
    // The row with the body takes all spare height, and the account line keeps the height it
    // needs.
    layout->setRowStretch(1, 1);
    auto* floating = new QHBoxLayout();
    floating->setContentsMargins(16, 16, 16, 16);
    floating->addStretch(1);
    floating->addWidget(_manualButton, 0, Qt::AlignBottom);
    layout->addLayout(floating, 1, 0, Qt::AlignRight | Qt::AlignBottom);

    connect(_model.get(), &BackupsController::changed, this, &BackupsPage::_showModelState);
    // Called once by hand to set the starting state. It uses the body, the lists, the layer, the
    // manual button and the refresh action, so it and the connection above must come after all of
    // them have been created.
    _showModelState();
}

BackupsPage::~BackupsPage() = default;

void BackupsPage::firstFrameShown() {
    // Not awaited: the page follows its models.
    runDetached(_loadBackups(), notices());
    // Runs side by side with the load of the backups; neither waits for the other, so the account
    // line can fill in while the list is still loading.
    runDetached(_account->load(), notices());
}

// The lists are rebuilt only on the step from loading to not loading, which _showsLoading
// remembers. During a refresh, a signal with loading on sets the flag, the first one with loading
// off rebuilds the rows and clears it, and later signals leave the rows alone. Without the flag,
// each busy change would delete and recreate all the rows. The flag starts true, so the first call
// that finds the model not loading builds them.
void BackupsPage::_showModelState() {
    const bool busy = _model->isBusy();
    if (_model->isLoading()) {
        _body->showLoading();
        _showsLoading = true;
    } else if (_showsLoading) {
        _showsLoading = false;
        _showLists();
        _body->showContent();
    }
    _busyLayer->setVisible(busy);
    _busyLayer->raise();
    _manualButton->setEnabled(!busy);
    // Raised after the layer so that it ends up on top. In the opposite order the dark layer would
    // cover the button.
    _manualButton->raise();
    _refresh->setEnabled(!busy);
    // The layer stops the mouse but not the keyboard focus, so the row buttons are disabled as
    // well. This has to come after _showLists, which creates its buttons enabled.
    for (QToolButton* button : _lists->findChildren<QToolButton*>()) {
        button->setEnabled(!busy);
    }
}

void BackupsPage::_showLists() {
    // A layout item does not own its widget, so both are deleted. For the stretch at the end,
    // widget() is null and deleting it does nothing. The loop stops when takeAt finds no item
    // left.
    while (QLayoutItem* item = _listsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (_model->automaticBackups().empty() && _model->manualBackups().empty()) {
        QLabel* empty =
            centredMessage(QStringLiteral("No hay backups almacenados en Google Drive"), "emptyLabel");
        // The message takes the whole height so that it can sit in the middle, which is why this
        // path returns before the closing stretch is added.
        _listsLayout->addWidget(empty, 1);
        return;
    }
    // A group without backups gives a null section, so its heading is left out too. The 5 in the
    // title is only text here: the page shows as many rows as the model holds.
    if (QWidget* section = _buildSection(QStringLiteral("Automáticos (máx. 5)"), _model->automaticBackups(),
                                         "schedule", QStringLiteral("automaticSection"))) {
        _listsLayout->addWidget(section);
    }
    if (QWidget* section = _buildSection(QStringLiteral("Manuales"), _model->manualBackups(), "backup",
                                         QStringLiteral("manualSection"))) {
        _listsLayout->addWidget(section);
    }
    // Takes the spare height below the sections, so that a short list stays at the top instead of
    // being spread out.
    _listsLayout->addStretch(1);
}

// Returns null for an empty list, which the caller must check. Otherwise the rows follow the order
// of the vector, and the section has no parent until the caller adds it to a layout.
QWidget* BackupsPage::_buildSection(const QString& title, const std::vector<BackupInfo>& backups,
                                    std::string_view icon, const QString& name) {
    if (backups.empty()) {
        return nullptr;
    }
    const theme::ColorScheme& colors = theme::colors();
    auto* section = new QWidget();
    section->setObjectName(name);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(0);

    auto* heading = new QHBoxLayout();
    heading->setContentsMargins(8, 8, 8, 8);
    heading->setSpacing(8);
    heading->addWidget(icons::label(icon, 18, colors.onSurfaceVariant));
    heading->addWidget(plainLabel(title, QStringLiteral("sectionTitleLabel"), theme::TextStyle::bodyMuted),
                       1);
    column->addLayout(heading);
    for (const BackupInfo& backup : backups) {
        column->addWidget(_backupRow(backup));
    }
    return section;
}

QWidget* BackupsPage::_backupRow(const BackupInfo& backup) {
    const theme::ColorScheme& colors = theme::colors();
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("backupRow"));

    QLabel* name = plainLabel(backup.name, QStringLiteral("backupNameLabel"), theme::TextStyle::body);
    QLabel* detail = plainLabel(formatBackupDate(backup.createdTime) + QStringLiteral("  ") +
                                    formatBackupSize(backup.size),
                                QStringLiteral("backupDetailLabel"), theme::TextStyle::bodyMuted);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(name);
    texts->addWidget(detail);

    QToolButton* restore =
        rowButton("restore", colors.primary, QStringLiteral("Restaurar"), QStringLiteral("restoreButton"));
    // The backup is copied into the lambda because the parameter refers to an entry of the model's
    // list, which may change while the row is still shown. The task takes its own copy in turn,
    // since a reload deletes the row and the lambda with it while the task may still need the id.
    connect(restore, &QToolButton::clicked, this,
            [this, backup] { runDetached(_restoreBackup(backup), notices()); });
    QToolButton* remove =
        rowButton("delete", colors.error, QStringLiteral("Eliminar"), QStringLiteral("deleteButton"));
    connect(remove, &QToolButton::clicked, this,
            [this, backup] { runDetached(_deleteBackup(backup), notices()); });

    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 8, 0, 8);
    layout->setSpacing(16);
    layout->addWidget(icons::label(backup.isAuto ? "schedule" : "backup", 24, colors.onSurfaceVariant));
    layout->addLayout(texts, 1);
    layout->addWidget(restore);
    layout->addWidget(remove);
    return row;
}

// Only the failure is reported here; the loaded entries reach the page through the model's changed
// signal.
QCoro::Task<> BackupsPage::_loadBackups() {
    QPointer<BackupsPage> self(this);
    // A local share, because _model may point to another controller after the wait or be gone with
    // the page. The same two lines open each of the tasks below.
    const std::shared_ptr<BackupsController> model = _model;
    const bool listed = co_await model->load();
    if (self && !listed) {
        notices().show(QStringLiteral("Error al cargar backups"), NoticeKind::failure);
    }
}

QCoro::Task<> BackupsPage::_createManualBackup() {
    QPointer<BackupsPage> self(this);
    const std::shared_ptr<BackupsController> model = _model;
    const BackupsController::CreateOutcome outcome = co_await model->createManualBackup();
    // After a wait the page may have been destroyed, so this check has to come before notices() or
    // any other member is used.
    if (!self) {
        co_return;
    }
    switch (outcome) {
    case BackupsController::CreateOutcome::created:
        notices().show(QStringLiteral("Backup manual creado exitosamente"), NoticeKind::success);
        // The new backup gets its row only through this reload. Nothing after it touches the page,
        // so no second check is needed.
        co_await _loadBackups();
        break;
    case BackupsController::CreateOutcome::noLocalFile:
        notices().show(QStringLiteral("No hay base de datos local para respaldar"), NoticeKind::failure);
        break;
    case BackupsController::CreateOutcome::signInFailed:
        notices().show(signInFailedText, NoticeKind::failure);
        break;
    case BackupsController::CreateOutcome::failed:
        notices().show(serviceFailedText, NoticeKind::failure);
        break;
    }
}

QCoro::Task<> BackupsPage::_deleteBackup(BackupInfo backup) {
    QPointer<BackupsPage> self(this);
    const std::shared_ptr<BackupsController> model = _model;
    const std::optional<bool> confirmed = co_await showDialog(new ConfirmDialog(
        QStringLiteral("Eliminar backup"),
        QStringLiteral("¿Eliminar permanentemente \"") + backup.name + QStringLiteral("\"?"),
        QStringLiteral("Eliminar"), ConfirmDialog::Kind::destructive, this));
    if (!self || !confirmed) {
        co_return;
    }
    const bool deleted = co_await model->deleteBackup(backup.id);
    if (!self) {
        co_return;
    }
    notices().show(deleted ? QStringLiteral("Backup eliminado") : QStringLiteral("Error al eliminar backup"),
                   deleted ? NoticeKind::success : NoticeKind::failure);
    // Runs after a failed deletion too, so that the rows again show what the Drive holds.
    co_await _loadBackups();
}

QCoro::Task<> BackupsPage::_restoreBackup(BackupInfo backup) {
    QPointer<BackupsPage> self(this);
    const std::shared_ptr<BackupsController> model = _model;
    // Taken before the first wait, so that the callback below can reach the registry without going
    // through the page.
    Registry& entries = registry();
    const std::optional<bool> confirmed = co_await showDialog(
        new ConfirmDialog(QStringLiteral("Restaurar backup"),
                          QStringLiteral("Esto reemplazará todos los datos actuales con los de \"") +
                              backup.name + QStringLiteral("\". ¿Continuar?"),
                          QStringLiteral("Restaurar"), ConfirmDialog::Kind::plain, this));
    if (!self || !confirmed) {
        co_return;
    }
    // The services are taken only once the download is in, and not at all when the page has gone. The
    // callback and the task are named: a temporary inside a co_await expression is not safe with g++ 12.
    std::function<std::optional<LocalInventoryServices>()> services =
        [self, &entries]() -> std::optional<LocalInventoryServices> {
        if (!self) {
            return std::nullopt;
        }
        // The entry registered as SupabaseService has to be an OfflineDataService here: a cast to
        // a reference has no null result and throws std::bad_cast instead.
        return LocalInventoryServices{&dynamic_cast<OfflineDataService&>(entries.get<SupabaseService>()),
                                      &entries.get<InventoryService>()};
    };
    QCoro::Task<BackupsController::RestoreOutcome> restoring =
        model->restoreBackup(backup.id, std::move(services));
    const BackupsController::RestoreOutcome outcome = co_await restoring;
    if (!self) {
        co_return;
    }
    switch (outcome) {
    case BackupsController::RestoreOutcome::restored:
        notices().show(QStringLiteral("Backup restaurado exitosamente"), NoticeKind::success);
        co_await _loadBackups();
        break;
    case BackupsController::RestoreOutcome::downloadFailed:
        notices().show(QStringLiteral("Error al descargar backup"), NoticeKind::failure);
        break;
    case BackupsController::RestoreOutcome::notReplaced:
        // The text promises that the current data is kept, so this outcome must stand only for a
        // local database left as it was.
        notices().show(
            QStringLiteral("No se pudo reemplazar la base de datos local; se mantienen los datos actuales"),
            NoticeKind::failure);
        break;
    // Ends without a notice and without a reload.
    case BackupsController::RestoreOutcome::abandoned:
        break;
    }
}
