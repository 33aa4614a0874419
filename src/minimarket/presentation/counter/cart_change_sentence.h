#pragma once

#include "minimarket/presentation/controllers/minimarket_sales_controller.h"

#include <QString>
#include <vector>

// How the counter tells that the catalogue changed products in the cart, one sentence each, in order:
// "Arroz Tucapel 1 kg ahora cuesta $1.490".
QString cartChangeSentences(const std::vector<CartLineChange>& changes);

// Why "Cobrar" refuses a cart that holds the archived product.
QString archivedLineSentence(const Product& product);
