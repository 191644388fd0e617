#include "core/Schema.h"

namespace Schema {

QStringList System1Columns() {
    QStringList columns{QStringLiteral("a01a"), QStringLiteral("a01b")};
    for (int i = 2; i <= 39; ++i) {
        columns << QStringLiteral("a%1").arg(i, 2, 10, QChar(u'0'));
        if (i == 21) columns << QStringLiteral("a21a");
    }
    return columns;
}

QStringList PairedColumns(QChar letter) {
    QStringList columns;
    for (int i = 1; i <= 19; ++i) {
        const QString name = QStringLiteral("%1%2").arg(letter).arg(i, 2, 10, QChar(u'0'));
        columns << name << name + QStringLiteral("Num");
    }
    return columns;
}

} // namespace Schema
