/*
 * Prints the invoices of a freight bill's manifests at fixed lines and columns of a form, and
 * marks those manifests as printed. ImprimeManifestoCarga runs one query and walks its rows,
 * writing a header before the first row of a page and a footer after the last. Header and footer
 * read their fields from the record the query stands on, so the moment they are called decides
 * what they show. Marking is a separate call, so printing alone changes nothing in the database.
 */
#include "freight/ImpressaoManifesto.h"

#include "framework/Componentes.h"
#include "globals/RotinasTexto.h"
#include "globals/U_NORIX.h"
#include "platform/data/TDatabase.h"

namespace {

constexpr int PrimeiraLinha = 9;
constexpr int UltimaLinha = 41;
constexpr int LinhaRodape = 45;

// The month's name as the form has always printed it: only the letters a to z raised.
QString MesMaiusculo(int mes)
{
    QString nome = Rotinas::MesExtenso(mes);
    // Subtracting 32 turns 'a' (97) into 'A' (65). An accented letter lies outside the range and
    // is kept, so "março" would give "MARçO".
    for (QChar& c : nome)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return nome;
}

QString DoisDigitos(int n)
{
    // Pads with zeros to two places: 7 gives "07" and 12 stays "12".
    return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
}

void Cabecalho(rpt::TRDprint& rd, db::TDataSet& linha, const QDate& hoje)
{
    const auto txt = [&](const char* c) { return linha.FieldByName(QString::fromLatin1(c))->AsString(); };
    rd.ImpF(3, 60, QStringLiteral("PLACA:"), rpt::S17cpp);
    rd.ImpF(3, 68, txt("PLACA"), rpt::S17cpp);
    rd.ImpF(4, 123, txt("CIDADE_EMPRESA"), rpt::S17cpp);
    // The detour through qint64 yields plain digits, since QString::number on a double switches to
    // exponent notation for large values. 123 prints as "000123"; a number longer than six digits
    // is not cut.
    rd.ImpF(4, 151, QString::number(qint64(linha.FieldByName(QStringLiteral("NUMERO_MANIFESTO"))->AsFloat())).rightJustified(6, u'0'),
            rpt::S12cpp);
    rd.ImpF(5, 122, DoisDigitos(hoje.day()), rpt::S17cpp);
    rd.ImpF(5, 125, QStringLiteral("DE"), rpt::S17cpp);
    rd.ImpF(5, 128, MesMaiusculo(hoje.month()), rpt::S17cpp);
    rd.ImpF(5, 141, QStringLiteral("DE"), rpt::S17cpp);
    rd.ImpF(5, 144, QString::number(hoje.year()), rpt::S17cpp);
}

// The city is the caller's, unlike the header's, which comes from the query.
void Rodape(rpt::TRDprint& rd, db::TDataSet& linha, const QString& cidade, const QDate& hoje)
{
    rd.ImpF(LinhaRodape, 2, linha.FieldByName(QStringLiteral("OBSERVACAO"))->AsString(), rpt::S17cpp);
    rd.ImpF(LinhaRodape, 114, cidade, rpt::S17cpp);
    rd.ImpF(LinhaRodape, 131, QStringLiteral(" / "), rpt::S17cpp);
    rd.ImpF(LinhaRodape, 134, DoisDigitos(hoje.day()), rpt::S17cpp);
    rd.ImpF(LinhaRodape, 137, QStringLiteral("DE"), rpt::S17cpp);
    rd.ImpF(LinhaRodape, 140, MesMaiusculo(hoje.month()), rpt::S17cpp);
    rd.ImpF(LinhaRodape, 150, QStringLiteral("DE"), rpt::S17cpp);
    rd.ImpF(LinhaRodape, 153, QString::number(hoje.year()), rpt::S17cpp);
}

} // namespace

int ImprimeManifestoCarga(rpt::TRDprint& rd, const QVariant& idFreteCtrc, const QString& cidadeEmpresa)
{
    // The left joins keep an invoice on the page when its client, company or freight bill record
    // is missing; the inner joins require the manifest item and the invoice itself.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Relatorio"), QStringLiteral(
        R"(SELECT F.NUMERO_CTRC, 'U' SERIE_CONHECIMENTO, N.NOTA_SAIDA, N.SERIE SERIE_NOTA, N.VALOR_TOTAL, F.PLACA,
       M.NUMERO_MANIFESTO, M.ID_MANIFESTO_CARGA, C.RAZAO_SOCIAL CLIENTE, E.RAZAO_SOCIAL EMPRESA, E.CIDADE CIDADE_EMPRESA,
       M.OBSERVACAO
  FROM NORIX_PEC.MANIFESTO_CARGA M
  JOIN NORIX_PEC.ITEM_MANIFESTO_CARGA I ON I.ID_MANIFESTO_CARGA = M.ID_MANIFESTO_CARGA
  JOIN NORIX_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = I.SEQUENCIAL_NOTA_SAIDA
  LEFT JOIN NORIX_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE
  LEFT JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA
  LEFT JOIN NORIX_PEC.FRETE_CTRC F ON F.ID_FRETE_CTRC = M.ID_FRETE_CTRC
 WHERE M.ID_FRETE_CTRC = :ID_FRETE_CTRC
 ORDER BY N.NOTA_SAIDA, M.NUMERO_MANIFESTO)")));
    q->ParamByName(QStringLiteral("ID_FRETE_CTRC"))->SetValue(idFreteCtrc);
    q->Open();
    // Read once, so all pages carry the same date even if printing passes midnight.
    const QDate hoje = U_NORIX::DataHoraServidor().date();
    int linha = PrimeiraLinha, impressas = 0;
    bool cabecalho = true;
    for (q->First(); !q->Eof(); q->Next()) {
        // A page is only started for a row that goes on it: 33 rows make one page, not two.
        if (cabecalho) {
            if (impressas > 0)
                rd.Novapagina();
            Cabecalho(rd, *q, hoje);
            cabecalho = false;
        }
        const auto txt = [&](const char* c) { return q->FieldByName(QString::fromLatin1(c))->AsString(); };
        rd.ImpF(linha, 2, txt("NUMERO_CTRC"), rpt::S17cpp);
        rd.ImpF(linha, 17, txt("SERIE_CONHECIMENTO"), rpt::S17cpp);
        rd.ImpF(linha, 25, txt("NOTA_SAIDA"), rpt::S17cpp);
        rd.ImpF(linha, 39, txt("SERIE_NOTA"), rpt::S17cpp);
        // QString::number always writes a point, which is swapped for the decimal comma: 1234.5
        // prints as "1234,50", without a thousands separator.
        rd.ImpD(linha, 58, QString::number(q->FieldByName(QStringLiteral("VALOR_TOTAL"))->AsFloat(), 'f', 2).replace(u'.', u','),
                rpt::S17cpp);
        rd.ImpF(linha, 65, txt("EMPRESA"), rpt::S17cpp);
        rd.ImpF(linha, 115, txt("CLIENTE"), rpt::S17cpp);
        ++impressas;
        if (++linha > UltimaLinha) {
            // Called before Next, so the remark comes from the last row of this page. Only the
            // flag is set here; with 34 rows, the last one finds it and opens page two.
            Rodape(rd, *q, cidadeEmpresa, hoje);
            linha = PrimeiraLinha;
            cabecalho = true;
        }
    }
    // Closes a page that is partly filled. If the last row filled its page, the flag is true and
    // the footer is already there. With no rows nothing is printed and the result is 0.
    if (impressas > 0 && !cabecalho) {
        q->Last();
        Rodape(rd, *q, cidadeEmpresa, hoje);
    }
    return impressas;
}

// Marks every manifest of the bill with one statement, run inside a transaction of the query's own
// database.
void MarcaManifestosImpressos(const QVariant& idFreteCtrc)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Imprime"), QStringLiteral(
        "UPDATE NORIX_PEC.MANIFESTO_CARGA SET SITUACAO = 'I' WHERE ID_FRETE_CTRC = :ID_FRETE_CTRC")));
    q->ParamByName(QStringLiteral("ID_FRETE_CTRC"))->SetValue(idFreteCtrc);
    q->Database()->RunInTransaction([&] { q->ExecSQL(); });
}
