#pragma once

// A button that shows only an icon is named by its tool tip: a screen reader reads the same Spanish
// words that a person hovering it sees ("Escanear código", "Ordenar"). Every icon-only button therefore
// needs a tool tip and nothing more, wherever it is made (the buttons that Qt makes for the actions of a
// text field and of the title bar included). A name set on purpose is kept. Installed once on the
// application; calling it again changes nothing.
void installIconButtonNames();
