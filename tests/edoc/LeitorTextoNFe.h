#pragma once
// A reader of the NF-e text import layout as the public layout describes it, written apart from
// the export: records separated by CR, fields by "|", a note starting at its "A" record. It
// reports what a document manager importing the file would refuse or silently drop:
// - a state registration ("C", "E", "X03") that is neither digits nor "ISENTO" (absent is fine);
// - two items of one note with the same number ("H");
// - an optional amount written as zero (the item's freight, insurance and discount, the optional
//   ICMS percentages, the instalments' discount), which the layout only takes above zero;
// - a PIS or COFINS record whose group is not the one of its situation, or that lacks the base
//   record the "other operations" group needs.
#include <QByteArray>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

namespace leitor_nfe {

struct Registro {
    QString id;
    QStringList campos;   // without the identifier
};

inline QList<Registro> registros(const QByteArray& arquivo)
{
    QList<Registro> out;
    for (const QString& linha : QString::fromLatin1(arquivo).split(QLatin1Char('\r'), Qt::SkipEmptyParts)) {
        QStringList partes = linha.split(QLatin1Char('|'));
        if (partes.size() > 1 && partes.last().isEmpty())
            partes.removeLast();   // every record ends with "|"
        Registro r;
        r.id = partes.takeFirst();
        r.campos = partes;
        out << r;
    }
    return out;
}

// The group of a PIS or COFINS situation in the layout: 01-02 by rate, 03 by quantity, 04-09 not
// taxed, 49-99 other operations; empty for a code that is none of these.
inline QString grupoContribuicao(const QString& cst)
{
    bool ok = false;
    const int n = cst.trimmed().toInt(&ok);
    if (!ok)
        return {};
    if (n == 1 || n == 2)
        return QStringLiteral("02");
    if (n == 3)
        return QStringLiteral("03");
    if (n >= 4 && n <= 9)
        return QStringLiteral("04");
    if (n >= 49 && n <= 99)
        return QStringLiteral("05");
    return {};
}

// The fields the layout gives each group: situation, base, rate, value / situation, quantity,
// rate by unit, value / situation / situation and value (then the base record).
inline int camposDoGrupo(const QString& grupo)
{
    return grupo == QLatin1String("04") ? 1 : grupo == QLatin1String("05") ? 2 : 4;
}

inline bool ausente(const QString& campo)
{
    return campo.trimmed().isEmpty();
}

inline bool zero(const QString& campo)
{
    static const QRegularExpression valorZero(QStringLiteral("^0+(\\.0+)?$"));
    return valorZero.match(campo.trimmed()).hasMatch();
}

// The problems of one file, each naming its note, record and field.
inline QStringList problemas(const QByteArray& arquivo)
{
    QStringList out;
    const QList<Registro> rs = registros(arquivo);
    int nota = 0;
    QSet<QString> itens;
    const auto relata = [&](const Registro& r, const QString& texto) {
        out << QStringLiteral("nota %1, %2: %3").arg(nota).arg(r.id, texto);
    };
    const auto inscricao = [&](const Registro& r, int campo) {
        const QString ie = r.campos.value(campo);
        static const QRegularExpression digitos(QStringLiteral("^[0-9]+$"));
        if (!ausente(ie) && ie != QLatin1String("ISENTO") && !digitos.match(ie).hasMatch())
            relata(r, QStringLiteral("inscrição estadual \"%1\"").arg(ie));
    };
    const auto opcionais = [&](const Registro& r, std::initializer_list<int> campos) {
        for (int c : campos)
            if (zero(r.campos.value(c)))
                relata(r, QStringLiteral("valor opcional zerado no campo %1").arg(c + 1));
    };
    for (int i = 0; i < rs.size(); ++i) {
        const Registro& r = rs[i];
        if (r.id == QLatin1String("A")) {
            ++nota;
            itens.clear();
        } else if (r.id == QLatin1String("C")) {
            inscricao(r, 2);
        } else if (r.id == QLatin1String("E")) {
            inscricao(r, 1);
        } else if (r.id == QLatin1String("X03")) {
            inscricao(r, 1);
        } else if (r.id == QLatin1String("H")) {
            const QString numero = r.campos.value(0).trimmed();
            if (itens.contains(numero))
                relata(r, QStringLiteral("item %1 repetido").arg(numero));
            itens.insert(numero);
        } else if (r.id == QLatin1String("I")) {
            opcionais(r, {15, 16, 17});   // vFrete, vSeg, vDesc
        } else if (r.id == QLatin1String("N03")) {
            opcionais(r, {7, 8});         // pMVAST, pRedBCST
        } else if (r.id == QLatin1String("N05")) {
            opcionais(r, {3, 4});
        } else if (r.id == QLatin1String("N09")) {
            opcionais(r, {8, 9});
        } else if (r.id == QLatin1String("N10")) {
            opcionais(r, {3, 8, 9});      // pRedBC too
        } else if (r.id == QLatin1String("Y02")) {
            opcionais(r, {2});            // vDesc
        } else if ((r.id == QLatin1String("Q") || r.id == QLatin1String("S")) && i + 1 < rs.size()) {
            const Registro& grupo = rs[i + 1];
            const QString cst = grupo.campos.value(0);
            const QString esperado = grupoContribuicao(cst);
            if (esperado.isEmpty() || grupo.id != r.id + esperado) {
                relata(grupo, QStringLiteral("situação %1 no grupo %2").arg(cst, grupo.id));
                continue;
            }
            if (grupo.campos.size() != camposDoGrupo(esperado))
                relata(grupo, QStringLiteral("%1 campos no grupo").arg(grupo.campos.size()));
            if (esperado == QLatin1String("05")) {
                const QString base = i + 2 < rs.size() ? rs[i + 2].id : QString();
                if (base != r.id + QStringLiteral("07") && base != r.id + QStringLiteral("10"))
                    relata(grupo, QStringLiteral("grupo de outras operações sem a base"));
            }
        }
    }
    return out;
}

} // namespace leitor_nfe
