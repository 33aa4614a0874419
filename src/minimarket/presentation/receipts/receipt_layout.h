#pragma once

#include "minimarket/domain/entities.h"
#include "minimarket/domain/receipt_settings.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The receipt of a stored sale as lines of plain text, none longer than the paper's width: the shop,
// the sale's number and local time, each line with its quantity and subtotal at the right edge, the
// totals, the payment, the owner's footer and "Comprobante sin valor tributario"; "ANULADA" at the top of
// a cancelled sale. Long names wrap at spaces (a word too long for a line is split); amounts are never
// cut or split. The same text goes to the thermal printer and to the PDF.
QStringList receiptLines(const Sale& sale, const ReceiptShop& shop, const QDateTime& localTime,
                         ReceiptWidth width);
