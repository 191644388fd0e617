/*
 * Derives the tables' names and columns once, by parsing kCreateStatements, and caches them in a
 * static. It also builds the long data-column lists from their naming pattern.
 */
#include "core/Schema.h"

namespace Schema {

const QList<Table>& Tables() {
    static const QList<Table> tables = [] {
        QList<Table> list;
        for (const char* statement : kCreateStatements) {
            // "create table NAME (column Type,column Type, ...)"
            const QString text = QString::fromUtf8(statement);
            const qsizetype open = text.indexOf(u'(');
            // The name lies between the 12 characters of "create table" and the "(". Trimming
            // drops the space on either side of it.
            Table table{text.mid(12, open - 12).trimmed(), {}};
            for (const QString& column : text.mid(open + 1, text.lastIndexOf(u')') - open - 1).split(u','))
                table.columns << column.trimmed().section(u' ', 0, 0);
            list << table;
        }
        return list;
    }();
    return tables;
}

QStringList System1Columns() {
    QStringList columns{QStringLiteral("a01a"), QStringLiteral("a01b")};
    for (int i = 2; i <= 39; ++i) {
        columns << QStringLiteral("a%1").arg(i, 2, 10, QChar(u'0'));
        // a21a follows a21, which makes 41 columns in all.
        if (i == 21) columns << QStringLiteral("a21a");
    }
    return columns;
}

QStringList PairedColumns(QChar letter) {
    QStringList columns;
    for (int i = 1; i <= 19; ++i) {
        // For 'c' and i 7 this gives "c07", then "c07Num".
        const QString name = QStringLiteral("%1%2").arg(letter).arg(i, 2, 10, QChar(u'0'));
        columns << name << name + QStringLiteral("Num");
    }
    return columns;
}

} // namespace Schema
