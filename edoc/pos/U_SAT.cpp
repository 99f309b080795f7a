#include "edoc/pos/U_SAT.h"

#include <QHash>

namespace edoc {

QString ReplaceCaracteres(const QString& value)
{
    static const QHash<QChar, QChar> troca = [] {
        QHash<QChar, QChar> t;
        const auto grupo = [&t](const char* letras, char por) {
            for (const QChar c : QString::fromUtf8(letras))
                t.insert(c, QLatin1Char(por));
        };
        grupo("áàâã", 'a');
        grupo("éèêë", 'e');
        grupo("íìî", 'i');
        grupo("óòôõ", 'o');
        grupo("úùûü", 'u');
        grupo("ç", 'c');
        grupo("ÁÀÂÃ", 'A');
        grupo("ÉÈÊË", 'E');
        grupo("ÍÌÎ", 'I');
        grupo("ÓÒÔÕ", 'O');
        grupo("ÚÙÛÜ", 'U');
        grupo("Ç", 'C');
        grupo("ºª", '.');
        return t;
    }();
    QString s = value;
    for (QChar& c : s)
        c = troca.value(c, c);
    return s;
}

} // namespace edoc
