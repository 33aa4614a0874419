// A backup of the local inventory database uploaded to and downloaded from the fake Google, against a
// plain copy of the same bytes over the same loopback in the same iteration. The fake runs as a process
// of its own (brenlo_fake_google_server), so that the memory measured is the program's alone.
//
// ShopStoreToDrive/<sales>: the shop's own store copied to its Drive folder (below), with
// peak_rss_growth_MB as above.
// Transfer/<MB>: a manual backup (the snapshot of the file and its multipart upload), then its download
// beside the live file; the plain copy is a POST of the same file as it is and a GET of as many bytes,
// thrown away as they arrive. Counters: upload_ratio and download_ratio (program / plain copy),
// upload_MBps and download_MBps of the program, and peak_rss_growth_MB: how far the resident memory rose
// above where it stood at the start of the transfers. Streamed transfers keep that flat whatever the
// size of the file.

#include "services/backup_service.h"
#include "services/backup_setup.h"
#include "services/preferences.h"
#include "services/shop_backup_service.h"
#include "support/bench_main.h"
#include "support/demo_store.h"
#include "support/fake_google.h"
#include "support/finish_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using SteadyClock = std::chrono::steady_clock;

double secondsBetween(SteadyClock::time_point from, SteadyClock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

constexpr qint64 megabyte = 1024 * 1024;

// Resident memory from /proc, in bytes: now, and the highest since the last reset.
qint64 statusField(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stoll(line.substr(field.size() + 1)) * 1024;
        }
    }
    throw std::runtime_error("No " + field + " in /proc/self/status");
}
void resetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The fake Google in a process of its own, and a browser here that opens its consent page.
struct Rig {
    Rig() {
        server.setProgram(QDir(QCoreApplication::applicationDirPath())
                              .filePath(QStringLiteral("brenlo_fake_google_server")));
        server.start();
        if (!server.waitForStarted() || !server.waitForReadyRead(10000)) {
            throw std::runtime_error("The fake Google server did not start");
        }
        root = QUrl(QString::fromUtf8(server.readLine().trimmed()));
    }
    ~Rig() {
        server.kill();
        server.waitForFinished();
    }

    QProcess server;
    QUrl root;
    FakeBrowser browser;
    QNetworkAccessManager plain;
};

std::unique_ptr<Rig>& sharedRig() {
    static std::unique_ptr<Rig> shared;
    return shared;
}
Rig& rig() {
    if (!sharedRig()) {
        sharedRig() = std::make_unique<Rig>();
    }
    return *sharedRig();
}

// A databases folder with a live file of that size (a real SQLite file), and a backup service on it.
struct Shop {
    explicit Shop(qint64 bytes)
        : preferences(Preferences::atFile(folder.filePath(QStringLiteral("preferences.ini")))) {
        FakeGoogle::pointAt(preferences, rig().root);
        const QString live = QDir(folder.path()).filePath(QStringLiteral("brenlo_local_inventory.db"));
        SQLite::Database db(live.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE productos (itemId INTEGER PRIMARY KEY AUTOINCREMENT, data TEXT NOT NULL)");
        SQLite::Statement insert(db, "INSERT INTO productos (data) VALUES (?)");
        const std::string document = R"({"name":")" + std::string(4000, 'n') + R"("})";
        while (QFile(live).size() + qint64(document.size()) < bytes) {
            SQLite::Transaction batch(db);
            for (int i = 0; i < 64; ++i) {
                insert.bind(1, document);
                insert.exec();
                insert.reset();
            }
            batch.commit();
        }
        service = BackupSetup{folder.path(), preferences, {}}.newService();
        liveFile = live;
    }

    QTemporaryDir folder;
    Preferences preferences;
    std::unique_ptr<BackupService> service;
    QString liveFile;
};

// Sends the request and runs the event loop until the answer is in; the body is thrown away as it comes.
void plainTransfer(QNetworkReply* reply) {
    QEventLoop loop;
    QObject::connect(reply, &QIODevice::readyRead, reply, [reply] { reply->readAll(); });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) {
        loop.exec();
    }
    const bool failed = reply->error() != QNetworkReply::NoError;
    reply->deleteLater();
    if (failed) {
        throw std::runtime_error("The plain transfer failed");
    }
}

void Transfer(benchmark::State& state) {
    const qint64 size = state.range(0) * megabyte;
    Shop shop(size);
    const qint64 bytes = QFile(shop.liveFile).size();
    // Signs in, makes the folder and warms the connection up, so that only the transfers are measured.
    finish(shop.service->listBackups());
    finish(
        shop.service->downloadBackupToTemp(finish(shop.service->createManualBackup()).value_or(QString())));
    finish(shop.service->deleteBackup(finish(shop.service->listBackups()).manual.at(0).id));

    double uploadSeconds = 0, plainUploadSeconds = 0, downloadSeconds = 0, plainDownloadSeconds = 0;
    qint64 peakGrowth = 0;
    for (auto _ : state) {
        const qint64 residentBefore = statusField("VmRSS");
        resetPeakResident();
        const auto start = SteadyClock::now();
        const std::optional<QString> id = finish(shop.service->createManualBackup());
        const auto uploaded = SteadyClock::now();
        const std::optional<QString> temp =
            finish(shop.service->downloadBackupToTemp(id.value_or(QString())));
        const auto downloaded = SteadyClock::now();
        peakGrowth = std::max(peakGrowth, statusField("VmHWM") - residentBefore);
        if (!id || !temp || QFile(*temp).size() != bytes) {
            state.SkipWithError("the backup did not go there and back whole");
            return;
        }

        QFile file(shop.liveFile);
        file.open(QIODevice::ReadOnly);
        const auto plainStart = SteadyClock::now();
        QNetworkRequest sink(rig().root.resolved(QUrl(QStringLiteral("plain/sink"))));
        sink.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
        plainTransfer(rig().plain.post(sink, &file));
        const auto plainUploaded = SteadyClock::now();
        plainTransfer(rig().plain.get(
            QNetworkRequest(rig().root.resolved(QUrl(QStringLiteral("plain/source?bytes=%1").arg(bytes))))));
        const auto plainDownloaded = SteadyClock::now();

        state.SetIterationTime(secondsBetween(start, downloaded));
        uploadSeconds += secondsBetween(start, uploaded);
        downloadSeconds += secondsBetween(uploaded, downloaded);
        plainUploadSeconds += secondsBetween(plainStart, plainUploaded);
        plainDownloadSeconds += secondsBetween(plainUploaded, plainDownloaded);

        QFile::remove(*temp);
        finish(shop.service->deleteBackup(*id)); // keeps the fake's memory flat
    }
    const double iterations = double(state.iterations());
    const double megabytes = double(bytes) / double(megabyte);
    state.counters["MB"] = megabytes;
    state.counters["upload_ratio"] = uploadSeconds / plainUploadSeconds;
    state.counters["download_ratio"] = downloadSeconds / plainDownloadSeconds;
    state.counters["upload_MBps"] = megabytes * iterations / uploadSeconds;
    state.counters["download_MBps"] = megabytes * iterations / downloadSeconds;
    state.counters["plain_upload_MBps"] = megabytes * iterations / plainUploadSeconds;
    state.counters["plain_download_MBps"] = megabytes * iterations / plainDownloadSeconds;
    state.counters["peak_rss_growth_MB"] = double(peakGrowth) / double(megabyte);
}

BENCHMARK(Transfer)->Arg(5)->Arg(50)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

// The shop's own store, a demo shop of 20 000 products and that many sales in WAL mode, copied to its Drive
// folder: the snapshot staged beside the store, verified, uploaded and removed.
void ShopStoreToDrive(benchmark::State& state) {
    QTemporaryDir folder;
    const QString live = copyOfStore(demoShopFile(20000, static_cast<int>(state.range(0))), folder.path());
    SQLite::Database(live.toStdString(), SQLite::OPEN_READWRITE).exec("PRAGMA journal_mode = WAL");
    Preferences preferences(Preferences::atFile(folder.filePath(QStringLiteral("preferences.ini"))));
    FakeGoogle::pointAt(preferences, rig().root);
    ShopBackupService service(live, preferences);
    service.setDriveOn(true);
    finish(service.driveCopies()); // signs in and makes the folder, so that only the copy is measured
    qint64 peakGrowth = 0;
    for (auto _ : state) {
        const qint64 residentBefore = statusField("VmRSS");
        resetPeakResident();
        const auto start = SteadyClock::now();
        finish(service.takeSnapshot(ShopSnapshotKind::manual));
        state.SetIterationTime(secondsBetween(start, SteadyClock::now()));
        peakGrowth = std::max(peakGrowth, statusField("VmHWM") - residentBefore);
        if (service.lastDriveFailure().size() > 0 || finish(service.driveCopies()).empty()) {
            state.SkipWithError("the copy did not reach the Drive");
            return;
        }
    }
    state.counters["MB"] = static_cast<double>(QFile(live).size()) / static_cast<double>(megabyte);
    state.counters["peak_rss_growth_MB"] = double(peakGrowth) / double(megabyte);
}

BENCHMARK(ShopStoreToDrive)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Never the keyring of the person running it: the sign-in here is the fake's.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/brenlo-bench-has-no-session-bus", 1);
    return runWidgetBenchmarks(argc, argv, [] { sharedRig().reset(); });
}
