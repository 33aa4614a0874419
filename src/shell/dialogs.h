#pragma once

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QDialog>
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
// dialog goes with it and this task never resumes, so nothing runs on a screen that is gone.
template <AnsweringDialog Dialog>
auto showDialog(Dialog* dialog) -> QCoro::Task<std::remove_cvref_t<decltype(dialog->answer())>> {
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->open();
    const int outcome = co_await qCoro(dialog, &QDialog::finished);
    std::remove_cvref_t<decltype(dialog->answer())> answer;
    if (outcome == QDialog::Accepted) {
        answer = dialog->answer();
    }
    dialog->deleteLater();
    co_return answer;
}
