#pragma once

class QLineEdit;
class Screen;

// Gives a code field of the screen its trailing "Escanear código" button. A code from the scanner sheet
// replaces the field's text; a sheet that cannot be opened is told in a failure notice.
void addScanCodeAction(Screen* screen, QLineEdit* field);
