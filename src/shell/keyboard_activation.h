#pragma once

// Enter and Space act on what has the keyboard focus, the same way in every screen and dialog: a
// focused button or card is pressed (Qt's buttons take only Space outside a dialog), and the focused row
// of a list is opened (Qt's lists open a row on Enter only). Text fields, drop-downs and the rest keep
// their own keys. Installed once on the application; calling it again changes nothing.
void installKeyboardActivation();
