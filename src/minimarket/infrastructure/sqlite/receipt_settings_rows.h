#pragma once

#include "minimarket/domain/receipt_settings.h"

class SqliteMinimarketDatabase;

// The receipt's settings, kept as rows of store_settings ("receipt_..." keys; the shop's name is
// "store_name"). A setting never written, or unreadable, gives its default; the footer's default is
// "Gracias por su compra", and a footer the owner emptied stays empty.
ReceiptSettings readReceiptSettings(SqliteMinimarketDatabase& store);
// Writes every receipt setting but the shop's name, in one transaction.
void writeReceiptSettings(SqliteMinimarketDatabase& store, const ReceiptSettings& settings);
