/*
 * Shows the shop's backup copies, in a folder and in Google Drive, and lets the user make one or
 * restore one. The page keeps no state of its own beyond its widgets: each change signal of the
 * backup controller redraws it whole from the controller. Buttons start coroutines that may
 * outlive the page, so each one that goes on after a wait holds the controller itself where it
 * needs it and tests a guarded pointer before touching the page again. The three ways to restore
 * all end in one routine, which prepares the copy, asks, replaces the store and restarts the
 * program.
 */
#include "minimarket/presentation/screens/backup/shop_backup_page.h"

#include "controllers/google_account_controller.h"
#include "minimarket/presentation/controllers/shop_backup_controller.h"
#include "minimarket/presentation/formatters/formatters.h"
#include "minimarket/presentation/formatters/local_time.h"
#include "screens/components/confirm_dialog.h"
#include "screens/components/google_account_line.h"
#include "screens/components/scrolled_page.h"
#include "shell/dialogs.h"
#include "shell/icons.h"
#include "shell/notices.h"
#include "shell/program_restart.h"
#include "shell/registry.h"
#include "shell/run_detached.h"
#include "shell/theme.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A folder or a file picked in Qt's own dialog, awaited like every other dialog.
class PathDialog : public QFileDialog {
    Q_OBJECT

public:
    PathDialog(const QString& caption, FileMode mode, const QString& objectName, QWidget* parent)
        : QFileDialog(parent, caption) {
        setObjectName(objectName);
        setFileMode(mode);
        // Without this Qt may hand the choice over to the platform's own file dialog instead of
        // showing this widget.
        setOption(QFileDialog::DontUseNativeDialog);
        if (mode == QFileDialog::Directory) {
            setOption(QFileDialog::ShowDirsOnly);
        } else {
            setNameFilter(QStringLiteral("Copias de la tienda (*.db);;Todos los archivos (*)"));
        }
    }

    // Only the first path counts; with nothing selected there is no answer, which the callers
    // treat like a dismissed dialog.
    std::optional<QString> answer() const {
        const QStringList chosen = selectedFiles();
        return chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen.first());
    }
};

QLabel* textLabel(const QString& objectName, theme::TextStyle style) {
    auto* label = new QLabel();
    label->setObjectName(objectName);
    // Folder paths and failure messages are shown in these labels; as plain text, a "<" in them is
    // never taken for markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    theme::setTextStyle(label, style);
    return label;
}

QPushButton* button(const QString& text, const QString& objectName, theme::ButtonRole role) {
    auto* pushButton = new QPushButton(text);
    pushButton->setObjectName(objectName);
    pushButton->setCursor(Qt::PointingHandCursor);
    theme::setButtonRole(pushButton, role);
    return pushButton;
}

QString count(std::int64_t number) {
    return formatClp(number).mid(1); // "$1.234" without its sign
}

// "1 venta", "3.000 ventas".
QString counted(std::int64_t number, const QString& one, const QString& many) {
    // Only exactly 1 takes the singular, so an empty shop reads with the plural.
    return count(number) + QLatin1Char(' ') + (number == 1 ? one : many);
}

// Turns a stored ISO time into the local time as sales show it. A text that does not parse is
// shown as it is, rather than lost.
QString localTimeOfStored(const QString& stored) {
    const QDateTime at = QDateTime::fromString(stored, Qt::ISODateWithMs);
    return at.isValid() ? formatSaleDateTime(at.toLocalTime()) : stored;
}

QTreeWidget* copyList(const QString& objectName) {
    auto* list = new QTreeWidget();
    list->setObjectName(objectName);
    list->setRootIsDecorated(false);
    list->setHeaderLabels({QStringLiteral("Fecha y hora"), QStringLiteral("Tamaño"), QStringLiteral("Ventas"),
                           QStringLiteral("Tipo")});
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list->setMinimumHeight(180);
    return list;
}

// Shows the copies, keeping the selected row selected.
void fillCopyList(QTreeWidget* list, const std::vector<ShopCopy>& copies) {
    // The selection is remembered by the copy's location, not by its row or item: clear() deletes
    // the items, and a new copy may shift the rows.
    const QList<QTreeWidgetItem*> selectedItems = list->selectedItems();
    const QString selected =
        selectedItems.isEmpty() ? QString() : selectedItems.first()->data(0, Qt::UserRole).toString();
    // Clearing and selecting again would each announce a selection change half way through the
    // refill. Whoever calls this must bring the buttons up to date afterwards, as _showModelState
    // does.
    const QSignalBlocker quiet(list);
    list->clear();
    for (const ShopCopy& copy : copies) {
        auto* item = new QTreeWidgetItem(QStringList{formatSaleDateTime(copy.name.localTime),
                                                     formatCopySize(copy.size), count(copy.name.sales),
                                                     copyKindLabel(copy.name.kind)});
        // The location travels with the row, out of sight. The restore handlers read it back from
        // this same column and role, as a path for the folder's list and as a file id for Drive's.
        item->setData(0, Qt::UserRole, copy.location);
        list->addTopLevelItem(item);
        // A selected copy that is no longer among the copies matches nothing, and the list is left
        // with no selection.
        if (!selected.isEmpty() && copy.location == selected) {
            item->setSelected(true);
            list->setCurrentItem(item);
        }
    }
    // Refilled with its signals blocked, the list kept its old rows on screen until something else
    // repainted it.
    list->viewport()->update();
}

QString contentsLine(const StoreContents& contents) {
    // All three values go in one arg() call, which replaces them in a single pass: a shop name
    // that itself contains "%2" stays as written.
    QString line =
        QStringLiteral("«%1», %2, %3")
            .arg(contents.shopName.isEmpty() ? QStringLiteral("sin nombre") : contents.shopName,
                 counted(contents.products, QStringLiteral("producto"), QStringLiteral("productos")),
                 counted(contents.sales, QStringLiteral("venta"), QStringLiteral("ventas")));
    // A store without sales has no newest one, and the line then ends after the counts.
    if (!contents.newestSaleAt.isEmpty()) {
        line += QStringLiteral(", la última del ") + localTimeOfStored(contents.newestSaleAt);
    }
    return line + QLatin1Char('.');
}

} // namespace

// Sizes below 1024 * 1024 bytes are given in KB and the rest in MB, with one decimal and the
// Chilean comma: 1536 bytes read "1,5 KB" and 2621440 read "2,5 MB". An unknown size is a dash.
QString formatCopySize(std::optional<qint64> bytes) {
    if (!bytes) {
        return QStringLiteral("—");
    }
    const QLocale chile(QLocale::Spanish, QLocale::Chile);
    if (*bytes < 1024 * 1024) {
        return chile.toString(double(*bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
    }
    return chile.toString(double(*bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

QString copyKindLabel(ShopSnapshotKind kind) {
    // With no default case, a compiler that warns about unhandled enumerators points here when a
    // kind is added.
    switch (kind) {
    case ShopSnapshotKind::automatic:
        return QStringLiteral("Automática");
    case ShopSnapshotKind::manual:
        return QStringLiteral("Manual");
    case ShopSnapshotKind::beforeRestore:
        return QStringLiteral("Antes de restaurar");
    }
    return {};
}

// Puts the copy and the live store side by side and says what a restore would lose, as the text of
// the confirmation.
QString restoreComparison(const StoreContents& copy, const StoreContents& live) {
    QString text = QStringLiteral("La copia: ") + contentsLine(copy) + QStringLiteral("\nLa tienda ahora: ") +
                   contentsLine(live) + QStringLiteral("\n\n");
    // A difference of two counts: 1250 sales now and 1200 in the copy give 50 lost. When the copy
    // has as many sales or more, no number can be given and the general warning is used instead.
    const std::int64_t lostSales = live.sales - copy.sales;
    if (lostSales > 0) {
        text +=
            (lostSales == 1 ? QStringLiteral("Se perderá 1 venta registrada")
                            : QStringLiteral("Se perderán %1 ventas registradas").arg(count(lostSales))) +
            QStringLiteral(" después de la copia, y todo lo demás que se hizo en la tienda desde entonces "
                           "(productos, precios, stock).");
    } else {
        text += QStringLiteral("Se perderá todo lo que se hizo en la tienda después de la copia (ventas, "
                               "productos, precios, stock).");
    }
    return text + QStringLiteral("\n\nAntes de restaurar se guarda una copia de la tienda actual («antes de "
                                 "restaurar»). Brenlo se reiniciará para mostrar la tienda restaurada.");
}

// Builds the widgets first, then connects the controller and loads. The Drive and account loads
// are left to firstFrameShown.
ShopBackupPage::ShopBackupPage(Shell shell, QWidget* parent)
    : Screen(shell, parent)
    , _model(ShopBackupController::create(registry().get<ShopBackupService>())) {
    setObjectName(QStringLiteral("shopBackupPage"));
    setTitle(QStringLiteral("Respaldo de la tienda"));

    auto* refresh = new QAction(icons::icon("refresh", theme::colors().onSurfaceVariant), QString(), this);
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setToolTip(QStringLiteral("Actualizar"));
    refresh->setShortcut(QKeySequence::Refresh);
    // F5 whatever has the focus, the title bar's buttons included, while the page is shown: a window
    // shortcut of a hidden screen (one under the top of the stack) is not active.
    refresh->setShortcutContext(Qt::WindowShortcut);
    // Adding the action to the page itself ties its shortcut to the page's window and visibility.
    addAction(refresh);
    connect(refresh, &QAction::triggered, _model.get(), &ShopBackupController::load);
    addTitleAction(refresh);

    _warning = textLabel(QStringLiteral("noDestinationLabel"), theme::TextStyle::error);
    _warning->setText(
        QStringLiteral("Los datos de la tienda no tienen ninguna copia fuera de este computador. "
                       "Elige una carpeta en un pendrive, otro disco o una carpeta sincronizada."));
    _folderLabel = textLabel(QStringLiteral("folderLabel"), theme::TextStyle::body);
    _lastSuccessLabel = textLabel(QStringLiteral("lastSuccessLabel"), theme::TextStyle::bodyMuted);
    _failureLabel = textLabel(QStringLiteral("failureLabel"), theme::TextStyle::error);

    _chooseFolderButton = button(QStringLiteral("Elegir carpeta"), QStringLiteral("chooseFolderButton"),
                                 theme::ButtonRole::outlined);
    // A slot cannot await, so the coroutine is handed to runDetached together with the page's
    // notices. The other buttons work the same way.
    connect(_chooseFolderButton, &QPushButton::clicked, this,
            [this] { runDetached(_chooseFolder(), notices()); });
    _backUpButton = button(QStringLiteral("Respaldar ahora"), QStringLiteral("backUpNowButton"),
                           theme::ButtonRole::filled);
    connect(_backUpButton, &QPushButton::clicked, this, [this] { runDetached(_backUpNow(), notices()); });

    _copies = copyList(QStringLiteral("localCopiesList"));
    // A new selection only enables the buttons: refilling the list from inside the view's own
    // selection handling would delete the rows it is still working on.
    connect(_copies, &QTreeWidget::itemSelectionChanged, this, &ShopBackupPage::_showSelectionState);

    _restoreButton = button(QStringLiteral("Restaurar esta copia"), QStringLiteral("restoreCopyButton"),
                            theme::ButtonRole::tonal);
    connect(_restoreButton, &QPushButton::clicked, this,
            [this] { runDetached(_restoreSelected(), notices()); });
    _restoreFileButton = button(QStringLiteral("Restaurar desde un archivo…"),
                                QStringLiteral("restoreFileButton"), theme::ButtonRole::text);
    connect(_restoreFileButton, &QPushButton::clicked, this,
            [this] { runDetached(_restoreFromFile(), notices()); });

    _driveOn =
        new QCheckBox(QStringLiteral("Guardar también las copias en Google Drive (carpeta brenlo_tienda)"));
    _driveOn->setObjectName(QStringLiteral("driveCheckBox"));
    // Runs for the user's own clicks only, since _showModelState sets the box with its signals
    // blocked. The setting is stored before the load starts, so that the load works with the new
    // value.
    connect(_driveOn, &QCheckBox::toggled, this, [this](bool on) {
        _model->setDriveOn(on);
        runDetached(_model->loadDrive(), notices());
    });
    // The account uses the backup service's own preferences. The service is told to reload its
    // Google settings when the client changes, as connected below.
    _account = GoogleAccountController::create(registry().get<ShopBackupService>().preferences());
    auto* accountLine = new GoogleAccountLine(_account, notices());
    connect(_account.get(), &GoogleAccountController::clientChanged, this,
            [this] { registry().get<ShopBackupService>().reloadGoogleSettings(); });
    _driveFailureLabel = textLabel(QStringLiteral("driveFailureLabel"), theme::TextStyle::error);
    _driveCopies = copyList(QStringLiteral("driveCopiesList"));
    // Both lists report to the same slot, which works out the two restore buttons together.
    connect(_driveCopies, &QTreeWidget::itemSelectionChanged, this, &ShopBackupPage::_showSelectionState);
    _restoreDriveButton = button(QStringLiteral("Restaurar esta copia de Drive"),
                                 QStringLiteral("restoreDriveCopyButton"), theme::ButtonRole::tonal);
    connect(_restoreDriveButton, &QPushButton::clicked, this,
            [this] { runDetached(_restoreDriveCopy(), notices()); });

    auto* folderRow = new QHBoxLayout();
    folderRow->addWidget(_folderLabel, 1);
    folderRow->addWidget(_chooseFolderButton);
    auto* actions = new QHBoxLayout();
    actions->addWidget(_backUpButton);
    actions->addWidget(_restoreButton);
    actions->addWidget(_restoreFileButton);
    actions->addStretch(1);

    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("shopBackupContent"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 24);
    column->setSpacing(10);
    column->addWidget(_warning);
    auto* localTitle = textLabel(QStringLiteral("localSectionTitle"), theme::TextStyle::title);
    localTitle->setText(QStringLiteral("Carpeta de las copias"));
    column->addWidget(localTitle);
    column->addLayout(folderRow);
    column->addWidget(_lastSuccessLabel);
    column->addWidget(_failureLabel);
    column->addLayout(actions);
    column->addWidget(_copies);
    auto* driveTitle = textLabel(QStringLiteral("driveSectionTitle"), theme::TextStyle::title);
    driveTitle->setText(QStringLiteral("Google Drive"));
    column->addSpacing(12);
    column->addWidget(driveTitle);
    column->addWidget(accountLine);
    column->addWidget(_driveOn);
    column->addWidget(_driveFailureLabel);
    column->addWidget(_driveCopies);
    column->addWidget(_restoreDriveButton, 0, Qt::AlignLeft);
    column->addStretch(1);
    fillWithScrolledPage(this, page, QStringLiteral("shopBackupScroll"));

    // Connected before the load, so that a change announced during it is not missed, and after
    // every widget exists, since the slot touches nearly all of them.
    connect(_model.get(), &ShopBackupController::changed, this, &ShopBackupPage::_showModelState);
    _model->load();
}

ShopBackupPage::~ShopBackupPage() = default;

void ShopBackupPage::firstFrameShown() {
    // Not awaited: the page follows its models.
    runDetached(_model->loadDrive(), notices());
    // Started without waiting for the Drive load: neither holds up the other, and they may end in
    // either order.
    runDetached(_account->load(), notices());
}

// Redraws everything from the controller on each change, so it has to be harmless to repeat: it
// keeps the selected rows and must not set off the handlers of the widgets it fills.
void ShopBackupPage::_showModelState() {
    const bool busy = _model->isBusy();
    const bool hasFolder = !_model->folder().isEmpty();
    _folderLabel->setText(hasFolder ? _model->folder() : QStringLiteral("Sin carpeta elegida"));
    _lastSuccessLabel->setText(_model->lastSuccess()
                                   ? QStringLiteral("Última copia buena: ") +
                                         formatSaleDateTime(_model->lastSuccess()->toLocalTime())
                                   : QStringLiteral("Todavía no hay ninguna copia buena de la tienda."));
    _failureLabel->setText(_model->lastFailure());
    _failureLabel->setVisible(!_model->lastFailure().isEmpty());

    fillCopyList(_copies, _model->localCopies());
    _copies->setVisible(hasFolder);
    _chooseFolderButton->setEnabled(!busy);
    // One destination is enough, so a shop with Drive on and no folder can still back up.
    _backUpButton->setEnabled(!busy && (hasFolder || _model->isDriveOn()));
    _restoreFileButton->setEnabled(!busy);

    // Setting the box from the controller would otherwise run its toggled handler, which writes
    // the setting back and starts another Drive load.
    const QSignalBlocker quietBox(_driveOn);
    _driveOn->setChecked(_model->isDriveOn());
    _driveFailureLabel->setText(_model->lastDriveFailure());
    // A failure the controller still remembers is not shown once Drive is turned off.
    _driveFailureLabel->setVisible(_model->isDriveOn() && !_model->lastDriveFailure().isEmpty());
    fillCopyList(_driveCopies, _model->driveCopies());
    _driveCopies->setVisible(_model->isDriveOn());
    _restoreDriveButton->setVisible(_model->isDriveOn());
    // The warning says there is no copy outside this computer, so either destination is enough to
    // hide it.
    _warning->setVisible(!hasFolder && !_model->isDriveOn());
    // Comes last: the lists were refilled with their signals blocked, so nothing else would match
    // the restore buttons to the rows now selected.
    _showSelectionState();
}

// A restore button needs a selected row in its own list and a controller that is not busy.
void ShopBackupPage::_showSelectionState() {
    const bool busy = _model->isBusy();
    _restoreButton->setEnabled(!busy && !_copies->selectedItems().isEmpty());
    _restoreDriveButton->setEnabled(!busy && !_driveCopies->selectedItems().isEmpty());
}

QCoro::Task<> ShopBackupPage::_chooseFolder() {
    // The page may be deleted while the dialog is awaited, and the coroutine still resumes. This
    // pointer turns null then, which the raw this would not.
    QPointer<ShopBackupPage> self(this);
    const std::shared_ptr<ShopBackupController> model = _model;
    auto* dialog = new PathDialog(QStringLiteral("Carpeta de las copias de la tienda"),
                                  QFileDialog::Directory, QStringLiteral("folderDialog"), this);
    if (!model->folder().isEmpty()) {
        dialog->setDirectory(model->folder());
    }
    const std::optional<QString> chosen = co_await showDialog(dialog);
    // The page is tested before anything of it is used; a dismissed dialog ends here too, with the
    // folder unchanged and no notice.
    if (!self || !chosen) {
        co_return;
    }
    model->chooseFolder(*chosen);
    notices().show(QStringLiteral("Las copias de la tienda se guardarán en ") + *chosen, NoticeKind::success);
}

QCoro::Task<> ShopBackupPage::_backUpNow() {
    QPointer<ShopBackupPage> self(this);
    // The coroutine's own share keeps the controller alive until the backup ends, even if the page
    // is closed meanwhile.
    const std::shared_ptr<ShopBackupController> model = _model;
    const bool done = co_await model->backUpNow();
    if (!self) {
        co_return;
    }
    if (done) {
        notices().show(QStringLiteral("Copia de la tienda guardada y verificada"), NoticeKind::success);
        // Brings the list of Drive copies up to date after the backup. It goes through the local
        // pointer and nothing of the page is used afterwards, so the page needs no second test.
        co_await model->loadDrive();
    } else {
        notices().show(model->errorMessage(), NoticeKind::failure);
    }
}

QCoro::Task<> ShopBackupPage::_restoreSelected() {
    const QList<QTreeWidgetItem*> selected = _copies->selectedItems();
    if (selected.isEmpty()) {
        co_return;
    }
    // The location is copied out before the first wait, because a refill of the list deletes its
    // items.
    const QString path = selected.first()->data(0, Qt::UserRole).toString();
    co_await _restore(path, false);
}

QCoro::Task<> ShopBackupPage::_restoreDriveCopy() {
    const QList<QTreeWidgetItem*> selected = _driveCopies->selectedItems();
    if (selected.isEmpty()) {
        co_return;
    }
    // For this list the row holds a Drive file id, and the true below sends it to the Drive way of
    // preparing.
    const QString fileId = selected.first()->data(0, Qt::UserRole).toString();
    co_await _restore(fileId, true);
}

QCoro::Task<> ShopBackupPage::_restoreFromFile() {
    QPointer<ShopBackupPage> self(this);
    auto* dialog = new PathDialog(QStringLiteral("Copia de la tienda para restaurar"),
                                  QFileDialog::ExistingFile, QStringLiteral("restoreFileDialog"), this);
    const std::optional<QString> chosen = co_await showDialog(dialog);
    if (!self || !chosen) {
        co_return;
    }
    // Nothing suspends between the test above and this call, so the page still exists when
    // _restore starts and takes its own guarded pointer.
    co_await _restore(*chosen, false);
}

// Prepares the copy, shows what would be lost, and only then replaces the store. The source is
// taken by value so that the coroutine holds its own string across its waits.
QCoro::Task<> ShopBackupPage::_restore(QString source, bool fromDrive) {
    QPointer<ShopBackupPage> self(this);
    const std::shared_ptr<ShopBackupController> model = _model;
    // Named: a temporary inside a co_await expression is not safe with g++ 12.
    QCoro::Task<std::optional<RestoreCandidate>> preparing =
        fromDrive ? model->prepareRestoreFromDrive(source) : model->prepareRestore(source);
    const std::optional<RestoreCandidate> candidate = co_await preparing;
    if (!self) {
        // With the page gone nobody can confirm, so the prepared restore is given up. The
        // controller is reached through the local pointer, as the member went with the page.
        model->discardRestore();
        co_return;
    }
    if (!candidate) {
        notices().show(model->errorMessage() + QStringLiteral(" No se cambió nada."), NoticeKind::failure);
        co_return;
    }
    auto* confirm = new ConfirmDialog(QStringLiteral("Restaurar la copia"),
                                      restoreComparison(candidate->copy, candidate->live),
                                      QStringLiteral("Restaurar"), ConfirmDialog::Kind::destructive, this);
    confirm->setObjectName(QStringLiteral("restoreConfirmDialog"));
    const std::optional<bool> confirmed = co_await showDialog(confirm);
    if (!self || !confirmed) {
        model->discardRestore();
        co_return;
    }
    // The page may go during this wait too, but only the failure notice depends on it: a restore
    // that succeeded goes on to the restart either way.
    if (!co_await model->confirmRestore()) {
        if (self) {
            notices().show(model->errorMessage() + QStringLiteral(" No se cambió nada."),
                           NoticeKind::failure);
        }
        co_return;
    }
    // The copy takes the store's place once every connection to it is closed: the program starts again.
    restartProgram();
}

#include "shop_backup_page.moc"
