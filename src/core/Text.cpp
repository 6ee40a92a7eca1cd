/*
 * Fills brace-named fields of a template from a map of values.
 */
#include "Text.h"

QString Fill(QStringView pattern, const QHash<QString, QString>& values)
{
    QString out;
    out.reserve(pattern.size());
    qsizetype i = 0;
    while (i < pattern.size()) {
        if (pattern.at(i) == u'{') {
            const qsizetype close = pattern.indexOf(u'}', i);
            if (close > i) {
                const QString name = pattern.mid(i + 1, close - i - 1).toString();
                if (auto it = values.constFind(name); it != values.cend()) {
                    out += *it;
                    i = close + 1;
                    continue;
                }
            }
        }
        // An unknown or unclosed field copies its "{" and scanning goes on, so "{a{b}" keeps "{a"
        // and fills b; inserted values are never rescanned.
        out += pattern.at(i++);
    }
    return out;
}
