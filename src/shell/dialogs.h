#pragma once

#include "shell/signal_or_destruction.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>
#include <concepts>
#include <optional>
#include <type_traits>

// A dialog that answers a value: a QDialog subclass with `std::optional<Result> answer() const`, read
// once the dialog was accepted.
template <typename Dialog>
concept AnsweringDialog = std::derived_from<Dialog, QDialog> && requires(const Dialog& dialog) {
    { dialog.answer().has_value() } -> std::convertible_to<bool>;
};

// Opens the dialog window-modally (never a nested event loop) and ends when it finishes: with its
// answer when accepted, with nothing when rejected or closed any other way. The dialog is deleted
// afterwards. Create it with the calling screen as parent: should that screen be destroyed first, the
// dialog goes with it and the task ends with nothing on a later turn, once the screen is gone, so the
// caller's check of a QPointer to its screen tells it not to go on.
template <AnsweringDialog Dialog>
auto showDialog(Dialog* dialog) -> QCoro::Task<std::remove_cvref_t<decltype(dialog->answer())>> {
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    const QPointer<Dialog> shown(dialog);
    dialog->open();
    auto finishing = signalOrDestruction(dialog, &QDialog::finished);
    const std::optional<int> outcome = co_await finishing;
    std::remove_cvref_t<decltype(dialog->answer())> answer;
    if (!shown) {
        co_return answer;
    }
    if (outcome == QDialog::Accepted) {
        answer = dialog->answer();
    }
    dialog->deleteLater();
    co_return answer;
}
