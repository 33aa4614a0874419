#include "minimarket/domain/name_key.h"

QString nameKey(const QString& name) {
    // Decomposed, an accented letter is the plain letter followed by its accent as a mark of its own.
    const QString decomposed = name.trimmed().normalized(QString::NormalizationForm_D);
    QString key;
    key.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing) {
            key += c;
        }
    }
    return key.toCaseFolded();
}
