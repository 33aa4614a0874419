#pragma once

#include "minimarket/domain/entities.h"
#include "minimarket/presentation/controllers/receipt_service.h"

class Notices;

// Prints a receipt as a task of its own, so that nothing waits for the printer, and tells how it went:
// "Comprobante impreso", "Comprobante guardado" with "Abrir" for a PDF, or why it failed with
// "Reintentar". The service and the notices are window-wide; neither needs the screen that asked.
void printReceiptInBackground(ReceiptService& receipts, Notices& notices, Sale sale,
                              ReceiptOccasion occasion);

// The same with settings not stored, such as those a settings page shows.
void printReceiptWithSettings(ReceiptService& receipts, Notices& notices, Sale sale, ReceiptOccasion occasion,
                              ReceiptSettings settings);

// The counter's part once a sale is stored: with "Imprimir al cobrar" the receipt prints at once (and
// opens the drawer of a cash sale); otherwise a cash sale opens the drawer of a thermal printer by itself.
// Answers whether the counter should offer "Imprimir" for the sale: a printer or a folder is set and the
// receipt was not printed already.
bool receiptAfterSale(ReceiptService& receipts, Notices& notices, Sale sale);
