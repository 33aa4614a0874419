// Receipts. BuildReceipt: a sale of 100 lines (units, weights and free amounts) laid out for 48 columns
// and encoded as ESC/POS, as a print does before any byte leaves; the budget is 1 ms. ChargeToPrinter: a
// sale stored with "Imprimir al cobrar" on and a network printer on 127.0.0.1, from the call that charges
// to the first byte at the printer; the budget is 100 ms. Its counter_ms is how long the counter itself
// waited (the charge and the start of the print), whose budget is 20 ms.
//
// The time per iteration is the figure; counter_ms is a counter of ChargeToPrinter.

#include "minimarket/application/use_cases/finalize_sale.h"
#include "minimarket/infrastructure/printing/escpos_receipt.h"
#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "minimarket/presentation/controllers/receipt_service.h"
#include "minimarket/presentation/receipts/receipt_layout.h"
#include "minimarket/presentation/screens/receipts/receipt_printing.h"
#include "shell/notices.h"
#include "support/bench_main.h"
#include "support/demo_registry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace {

Sale hundredLineSale() {
    std::vector<SaleLine> lines;
    std::int64_t gross = 0;
    for (int i = 0; i < 100; ++i) {
        const QString id = QString::number(i);
        if (i % 10 == 9) {
            lines.push_back(SaleLine::custom(id, QStringLiteral("Recarga celular número %1").arg(i), 2000));
        } else {
            const bool weighed = i % 3 == 0;
            const ProductType type = weighed ? ProductType::weighed : ProductType::standard;
            const std::int64_t quantity = weighed ? 750 : 2;
            lines.push_back(SaleLine::product(ProductSaleLineFields{
                .id = id,
                .productId = ProductId(id),
                .label = QStringLiteral("Producto de almacén con nombre largo número %1").arg(i),
                .productCodeSnapshot = std::nullopt,
                .productTypeSnapshot = type,
                .stockUnitSnapshot = weighed ? StockUnit::gram : StockUnit::unit,
                .quantityNormalized = quantity,
                .unitPricePesos = 1190,
                .subtotalPesos = calculateLineSubtotalPesos(type, quantity, 1190),
            }));
        }
        gross += lines.back().subtotalPesos();
    }
    const std::int64_t cash = cashRoundedTotal(gross);
    return Sale(SaleFields{.id = SaleId(QStringLiteral("bench")),
                           .occurredAt = Clock().nowUtc(),
                           .paymentMethod = PaymentMethod::cash,
                           .grossTotalPesos = gross,
                           .cashTotalPesos = cash,
                           .cashRoundingDeltaPesos = cash - gross,
                           .cashReceivedPesos = cash + 1000,
                           .cancelledAt = std::nullopt,
                           .cancellationStockMode = std::nullopt,
                           .lines = std::move(lines),
                           .number = 1234,
                           .cashSessionId = std::nullopt});
}

void BuildReceipt(benchmark::State& state) {
    const Sale sale = hundredLineSale();
    const ReceiptShop shop{QStringLiteral("Minimarket Don Pepe"), QStringLiteral("76.123.456-7"),
                           QStringLiteral("Av. Grecia 1234, Ñuñoa"), QStringLiteral("+56 9 1234 5678"),
                           QStringLiteral("Gracias por su compra")};
    const QDateTime local = QDateTime::currentDateTime();
    for (auto _ : state) {
        const QStringList lines = receiptLines(sale, shop, local, ReceiptWidth::columns48);
        QByteArray job = escPosReceipt(lines, {.codePage = 19, .cut = true, .drawerKick = true});
        benchmark::DoNotOptimize(job);
    }
}

// The counter's side of a sale with "Imprimir al cobrar" on, over a demo shop and a printer on
// 127.0.0.1 that takes every byte.
struct Shop : DemoRegistry {
    Shop()
        : DemoRegistry(80, 0) {
        if (!printer.listen(QHostAddress::LocalHost, 0)) {
            throw std::runtime_error("Cannot listen on 127.0.0.1");
        }
        QObject::connect(&printer, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* peer = printer.nextPendingConnection()) {
                QObject::connect(peer, &QTcpSocket::readyRead, peer, [this, peer] {
                    if (firstByte < 0) {
                        firstByte = clock.nsecsElapsed();
                    }
                    peer->readAll();
                });
                QObject::connect(peer, &QTcpSocket::disconnected, peer, &QObject::deleteLater);
            }
        });
        auto& receipts = registry->get<ReceiptService>();
        ReceiptSettings settings = receipts.settings();
        settings.destination = ReceiptDestination::network;
        settings.networkAddress = QStringLiteral("127.0.0.1:%1").arg(printer.serverPort());
        settings.printOnCharge = true;
        receipts.saveSettings(settings);
    }

    QWidget window;
    Notices notices{&window};
    QTcpServer printer;
    QElapsedTimer clock;
    qint64 firstByte = -1;
};

std::unique_ptr<Shop> shop;

void ChargeToPrinter(benchmark::State& state) {
    if (!shop) {
        shop = std::make_unique<Shop>();
    }
    FinalizeSale finalize(shop->store().unitOfWork(), IdGenerator(), Clock());
    double counterNs = 0;
    for (auto _ : state) {
        shop->firstByte = -1;
        shop->clock.start();
        const Sale sale =
            finalize.call({.productLines = {},
                           .customLines = {{.label = QStringLiteral("Varios"), .amountPesos = 1990}},
                           .paymentMethod = PaymentMethod::cash,
                           .cashReceivedPesos = std::nullopt});
        receiptAfterSale(shop->registry->get<ReceiptService>(), shop->notices, sale);
        counterNs += static_cast<double>(shop->clock.nsecsElapsed());
        while (shop->firstByte < 0 && shop->clock.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        state.SetIterationTime(static_cast<double>(shop->firstByte) / 1e9);
        // The connection ends before the next sale.
        for (int turn = 0; turn < 20; ++turn) {
            QCoreApplication::processEvents();
        }
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["counter_ms"] = counterNs / iterations / 1e6;
}

} // namespace

BENCHMARK(BuildReceipt)->Unit(benchmark::kMillisecond);
BENCHMARK(ChargeToPrinter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

int main(int argc, char** argv) {
    return runWidgetBenchmarks(argc, argv, [] { shop.reset(); });
}
