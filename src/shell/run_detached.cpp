#include "shell/run_detached.h"

#include "minimarket/domain/errors.h"
#include "shell/notices.h"

#include <QDebug>

void detail::showDetachedFailure(Notices* notices, std::exception_ptr failure) {
    const QString text = errorText(failure);
    if (notices == nullptr) {
        qWarning().noquote() << "A task failed after its window was gone:" << text;
        return;
    }
    notices->show(text, NoticeKind::failure);
}
