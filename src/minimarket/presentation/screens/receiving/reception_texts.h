#pragma once

#include "minimarket/domain/reception.h"

#include <QString>
#include <optional>

// How a reception's document reads: "Factura 1234", "Guía de despacho", or "Sin documento".
QString documentText(std::optional<ReceptionDocumentKind> kind, const std::optional<QString>& number);
