#pragma once

#include "app/brenlovan_app.h"
#include "shell/registry.h"

#include <QTemporaryDir>
#include <QWidget>
#include <memory>

class Navigator;
class Notices;
class Screen;
class SqliteMinimarketDatabase;

// The program's window over a registry of its own, on a new store in a temporary databases folder,
// shown offscreen and active (so that keyboard shortcuts reach it).
class ShellFixture {
public:
    // An onboarded shop is ready to sell: its till is open with a float of $0, so that a charge or a
    // cancellation goes on without asking for one. tillClosed is onboarded with the till closed.
    enum class Store { fresh, onboarded, tillClosed };

    explicit ShellFixture(Store store = Store::fresh, QSize windowSize = {1000, 700});
    ~ShellFixture();

    SqliteMinimarketDatabase& store() const;
    Navigator& navigator() const { return window->navigator(); }
    Notices& notices() const { return window->notices(); }
    Screen* current() const;

    // The widget of that type and name in the window; throws (failing the test) when there is none.
    template <typename T> T* find(const QString& objectName) const {
        auto* widget = window->findChild<T*>(objectName);
        if (widget == nullptr) {
            failMissing(objectName);
        }
        return widget;
    }

    // Types the text into the widget key by key; unlike QTest::keyClicks, any character will do.
    static void type(QWidget* widget, const QString& text);

    // The screen inside a startup gate, or the screen itself.
    static Screen* shown(Screen* screen);

    QTemporaryDir folder;
    std::unique_ptr<Registry> registry;
    std::unique_ptr<BrenlovanApp> window;

private:
    static void failMissing(const QString& objectName);
};
