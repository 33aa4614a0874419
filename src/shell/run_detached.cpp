#include "shell/run_detached.h"

#include "minimarket/domain/errors.h"
#include "minimarket/presentation/formatters/failure_sentence.h"
#include "shell/notices.h"

#include <QDebug>

// The person reads the failure in Spanish, as every screen says it; the log keeps its English text.
void detail::showDetachedFailure(Notices* notices, std::exception_ptr failure) {
    if (notices == nullptr) {
        qWarning().noquote() << "A task failed after its window was gone:" << errorText(failure);
        return;
    }
    notices->show(failureSentence(failure), NoticeKind::failure);
}
