#pragma once

#include <QString>

class PrinterError;

// Why a receipt did not print, in the shop's words, with what to look at.
QString printerFailureSentence(const PrinterError& error);
// The same for the cash drawer, which the printer opens.
QString drawerFailureSentence(const PrinterError& error);
