/*
 * Prints a promissory note for each receivable title in key list 0, with the due date and the
 * amount spelled out in words, followed by the titles settled through that note. The constructor
 * builds the queries, bands and labels once; the words and the settled titles are filled in while
 * printing. DetailBand1's BeforePrint does this for the current note: it reopens Q_Titulos and
 * writes the spelled labels. The subreport in DetailBand2 then reads the same Q_Titulos, so
 * DetailBand1 has to print first. The spelled labels are padded with asterisks and cut to their
 * width, leaving no blank after the words.
 */
#include "receivables/U_RRelatorioNotaPromissoria.h"

#include "framework/Componentes.h"
#include "core/extenso/Extenso.h"
#include "platform/report/ReportBuilder.h"

namespace {

using rpt::mm;

// Each repeat starts with a blank, so QuebraLinhas sees the asterisks as separate words and can
// break between them: 3 gives " * * *".
QString Asteriscos(int vezes)
{
    return QStringLiteral(" *").repeated(vezes);
}

// The longest beginning of `texto` that fits across the label.
QString CortaNaLargura(const rpt::TPrintable& rotulo, const QString& texto)
{
    // The usual short text returns here. Past this point the whole text is known not to fit, which
    // the search below relies on.
    if (rotulo.TextWidth(texto) <= rotulo.Width)
        return texto;
    // Binary search by length: the first `cabe` characters always fit and the first `naoCabe`
    // never do, until the two are neighbours. With 8 characters of which 5 fit, the pair goes 0/8,
    // 4/8, 4/6, 5/6 and 5 are kept. If not even one character fits, the result is empty.
    qsizetype cabe = 0, naoCabe = texto.size();
    while (naoCabe - cabe > 1) {
        const qsizetype meio = (cabe + naoCabe) / 2;
        (rotulo.TextWidth(texto.left(meio)) <= rotulo.Width ? cabe : naoCabe) = meio;
    }
    return texto.left(cabe);
}

} // namespace

// Greedy word wrap measured in the label's own font and width. If 10 equally wide characters fit,
// "cento e vinte reais" becomes "cento e", "vinte" and "reais", as "vinte reais" needs 11. Runs of
// blanks collapse to one, and an empty text gives an empty list.
QStringList TF_RRelatorioNotaPromissoria::QuebraLinhas(const rpt::TPrintable& rotulo, const QString& texto)
{
    QStringList linhas;
    QString linha;
    for (const QString& palavra : texto.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString junta = linha.isEmpty() ? palavra : linha + QLatin1Char(' ') + palavra;
        // The check for an empty line lets a word wider than the label stand on a line of its own,
        // unsplit; without it an empty line would be stored before such a word.
        if (!linha.isEmpty() && rotulo.TextWidth(junta) > rotulo.Width) {
            linhas << linha;
            linha = palavra;
        } else {
            linha = junta;
        }
    }
    // A line is stored only when the next word overflows it, so the last one is still pending
    // here.
    if (!linha.isEmpty())
        linhas << linha;
    return linhas;
}

TF_RRelatorioNotaPromissoria::TF_RRelatorioNotaPromissoria(core::TComponent* owner) : TF_Relatorio_Default(owner)
{
    SetName(QStringLiteral("F_RRelatorioNotaPromissoria"));
    Title = QStringLiteral("Nota Promissória");
    // With the 10 mm margins this leaves 190.08 by 117.58 mm, of which DetailBand1 takes 79.1 mm
    // in height. The positions below are fixed for this width.
    PaperSize = QSizeF(mm(210.08), mm(137.58));
    LeftMargin = TopMargin = RightMargin = BottomMargin = mm(10);
    PrintIfEmpty = true;
    QRBand2->Enabled = false;
    QRBand4->Enabled = false;

    // The caller must have put the title numbers into CLAUSULA_IN under key 0 before this query
    // opens. The outer joins keep a note whose client or company is not found. RTRIM removes the
    // blanks with which TO_CHAR pads the month name, which would otherwise end up inside the
    // spelled date.
    Q_Relatorio = CriaQuery(this, QStringLiteral("Q_Relatorio"), QStringLiteral(
        R"(SELECT TO_CHAR(T.DATA_VENCIMENTO, 'DD') DIA_VENCIMENTO, RTRIM(TO_CHAR(T.DATA_VENCIMENTO, 'Month')) MES_VENCIMENTO,
       TO_CHAR(T.DATA_VENCIMENTO, 'YYYY') ANO_VENCIMENTO, T.NUMERO_TITULO, T.VALOR, T.SEQUENCIAL_TITULO_RECEBER,
       E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA, E.CGC CGC_EMPRESA, E.CIDADE || '/' || E.UF CIDADE_UF,
       C.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE, C.CGC CGC_CLIENTE, 'RG: ' || C.INSCRICAO_ESTADUAL RG_CLIENTE,
       C.ENDERECO || ' ' || C.NUMERO || ' - ' || C.BAIRRO || ' - ' || C.CIDADE || '/' || C.UF ENDERECO_CLIENTE,
       E.CIDADE || '/' || E.UF || ', ' || TO_CHAR(T.DATA_EMISSAO, 'DD/MM/YYYY') DATA_EMISSAO
  FROM NORIX_FIN.TITULO_RECEBER T
  LEFT JOIN NORIX_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE
  LEFT JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA
 WHERE T.SEQUENCIAL_TITULO_RECEBER IN (SELECT K.NUMERO FROM NORIX.CLAUSULA_IN K WHERE K.CHAVE = 0))"));
    Q_Relatorio->AfterOpen = [](db::TDataSet& d) { d.FieldByName(QStringLiteral("VALOR"))->DisplayFormat = QStringLiteral("R$,0.00"); };
    SetDataSet(Q_Relatorio);
    // Here T is the settled title, not the note: the note's number selects the links, each link
    // leads to a receipt, and the receipt to the title it settled. A title with two linked
    // receipts therefore gets two lines.
    Q_Titulos = CriaQuery(this, QStringLiteral("Q_Titulos"), QStringLiteral(
        R"(SELECT T.NUMERO_TITULO, T.VALOR, R.VALOR_LIQUIDO
  FROM NORIX_FIN.LINK_RECEBIMENTO_NOTA L
  JOIN NORIX_FIN.RECEBIMENTO_TITULO R ON R.ID_RECEBIMENTO_TITULO = L.ID_RECEBIMENTO_TITULO
  JOIN NORIX_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER
 WHERE L.SEQUENCIAL_TITULO_RECEBER = :sequencial_titulo_receber
 ORDER BY T.NUMERO_TITULO)"));
    // Q_Titulos is reopened for every note, and the formats are applied at each opening.
    Q_Titulos->AfterOpen = [](db::TDataSet& d) {
        for (const char* c : {"VALOR", "VALOR_LIQUIDO"})
            d.FieldByName(QLatin1String(c))->DisplayFormat = QStringLiteral(",0.00");
    };

    QFont fonte(QStringLiteral("Arial"));
    fonte.setPointSizeF(10);
    // These helpers take millimetres and convert them themselves. They capture the constructor's
    // locals by reference, so they may be used only while it runs; the band events further down
    // capture `this` instead.
    const auto texto = [&](rpt::TBandBuilder& b, const QString& nome, const QString& legenda, double x, double y) {
        rpt::TLabel* l = b.Label(nome, legenda, mm(x), mm(y), 10);
        l->Font = fonte;
        return l;
    };
    // The component name comes from the column, so placing a column twice in the same report would
    // give two components one name. NUMERO_TITULO and VALOR appear again below, but there the
    // child report is the owner.
    const auto campo = [&](rpt::TBandBuilder& b, const QString& c, double x, double y, double largura,
                           rpt::TAlignment alinhamento = rpt::taLeftJustify) {
        rpt::TDBText* t = b.DBText(QStringLiteral("QRDB") + c, c, mm(x), mm(y), mm(largura), mm(4.6), 10, false, alinhamento);
        t->Font = fonte;
        return t;
    };
    const auto linha = [&](rpt::TBandBuilder& b, const QString& nome, double x, double y, double largura) {
        auto* s = b.Add<rpt::TShape>(nome, mm(x), mm(y), mm(largura), 1);
        s->Shape = rpt::stHorLine;
        return s;
    };
    // AutoSize is off because the label's Width is the limit the wrapping and cutting measure
    // against; it must not follow the caption.
    const auto extenso = [&](rpt::TBandBuilder& b, const QString& nome, double x, double y, double largura) {
        rpt::TLabel* l = texto(b, nome, QString(), x, y);
        l->AutoSize = false;
        l->Width = mm(largura);
        l->Height = mm(4.6);
        return l;
    };
    // Already in report units, unlike the literal positions. It is read after the paper size and
    // margins, on which it depends.
    const double largura = PrintableWidth();

    DetailBand1 = new rpt::TBand(this, rpt::rbDetail);
    DetailBand1->SetName(QStringLiteral("DetailBand1"));
    DetailBand1->Height = mm(79.1);
    rpt::TBandBuilder n(this, DetailBand1);
    // `linha` converts from millimetres, so the width is divided by mm(1) first to avoid
    // converting it twice.
    linha(n, QStringLiteral("QRShape_Topo"), 0, 0, largura / mm(1));
    for (const auto& [nome, x] : {std::pair{"QRShape_Esquerda", 0.0}, std::pair{"QRShape_Direita", largura / mm(1) - 0.3}}) {
        auto* s = n.Add<rpt::TShape>(QLatin1String(nome), mm(x), 0, mm(0.3), mm(79.1));
        s->Shape = rpt::stVertLine;
    }
    n.Add<rpt::TShape>(QStringLiteral("QRShape_Moldura"), mm(1.1), mm(1.1), mm(187.6), mm(76.7))->Shape = rpt::stRectangle;
    texto(n, QStringLiteral("QRLabel_Vencimento"), QStringLiteral("Vencimento"), 106.9, 3.2);
    campo(n, QStringLiteral("DIA_VENCIMENTO"), 123.2, 3.2, 6, rpt::taCenter);
    texto(n, QStringLiteral("QRLabel_De1"), QStringLiteral("de"), 132.8, 3.2);
    campo(n, QStringLiteral("MES_VENCIMENTO"), 138.4, 3.2, 32, rpt::taCenter);
    texto(n, QStringLiteral("QRLabel_De2"), QStringLiteral("de"), 172.0, 3.2);
    campo(n, QStringLiteral("ANO_VENCIMENTO"), 176.7, 3.2, 10, rpt::taRightJustify);
    QFont negrito(QStringLiteral("Arial"));
    negrito.setPointSizeF(11);
    negrito.setBold(true);
    texto(n, QStringLiteral("QRLabel_Numero"), QStringLiteral("Nº"), 3.7, 11.9)->Font = negrito;
    campo(n, QStringLiteral("NUMERO_TITULO"), 9.3, 11.9, 80)->Font = negrito;
    campo(n, QStringLiteral("VALOR"), 150.3, 11.9, 36.3, rpt::taRightJustify)->Font = negrito;
    texto(n, QStringLiteral("QRLabel_Ao"), QStringLiteral("Ao (s)"), 3.7, 19.8);
    QRLabel_Vencimento1 = extenso(n, QStringLiteral("QRLabel_Vencimento1"), 14.3, 19.8, 171.7);
    // The rule lies at 24.6 mm, just under the label's bottom edge at 19.8 + 4.6 = 24.4. The
    // second one does the same at 30.1 under 30.0.
    linha(n, QStringLiteral("QRShape_Vencimento1"), 14.8, 21.2 + 3.4, 171.7);
    QRLabel_Vencimento2 = extenso(n, QStringLiteral("QRLabel_Vencimento2"), 3.7, 25.4, 100.5);
    linha(n, QStringLiteral("QRShape_Vencimento2"), 3.7, 26.7 + 3.4, 100.5);
    rpt::TLabel* pagarei = texto(n, QStringLiteral("QRLabel_Pagarei"), QStringLiteral("pagarei por esta única via de NOTA PROMISSÓRIA"),
                                 0, 25.4);
    // Right-aligned by hand: the label's own width is known only once its caption and font are
    // set, so it is created at 0 and then moved to end at 186.5 mm.
    pagarei->Left = mm(186.5) - pagarei->Width;
    texto(n, QStringLiteral("QRLabel_Ao2"), QStringLiteral("ao"), 3.7, 31.0);
    campo(n, QStringLiteral("RAZAO_SOCIAL_EMPRESA"), 9.0, 31.0, 98);
    texto(n, QStringLiteral("QRLabel_CNPJ"), QStringLiteral("CPF/CNPJ"), 109.5, 31.0);
    campo(n, QStringLiteral("CGC_EMPRESA"), 129.1, 31.0, 56);
    texto(n, QStringLiteral("QRLabel_Quantia"), QStringLiteral("ou à sua ordem, a quantia de"), 3.7, 38.1);
    QRLabel_Valor1 = extenso(n, QStringLiteral("QRLabel_Valor1"), 50.8, 38.1, 135.7);
    QRLabel_Valor2 = extenso(n, QStringLiteral("QRLabel_Valor2"), 3.7, 43.7, 182.8);
    texto(n, QStringLiteral("QRLabel_Moeda"), QStringLiteral("em moeda corrente deste país, pagável em "), 3.7, 50.0);
    campo(n, QStringLiteral("CIDADE_UF"), 72.8, 50.0, 100);
    texto(n, QStringLiteral("QRLabel_Emitente"), QStringLiteral("Emitente:"), 3.7, 59.5);
    campo(n, QStringLiteral("RAZAO_SOCIAL_CLIENTE"), 19.6, 59.5, 94);
    campo(n, QStringLiteral("DATA_EMISSAO"), 115.1, 59.0, 70.4, rpt::taCenter);
    texto(n, QStringLiteral("QRLabel_CPF"), QStringLiteral("CPF/CNPJ:"), 3.7, 64.6);
    campo(n, QStringLiteral("CGC_CLIENTE"), 23.3, 64.6, 40);
    campo(n, QStringLiteral("RG_CLIENTE"), 65.6, 64.6, 48);
    texto(n, QStringLiteral("QRLabel_Endereco"), QStringLiteral("Endereço:"), 3.7, 70.1);
    campo(n, QStringLiteral("ENDERECO_CLIENTE"), 20.4, 70.1, 94);
    linha(n, QStringLiteral("QRShape_Assinatura"), 115.4, 69.6, 70.1);
    DetailBand1->BeforePrint = [this](rpt::TBand& b, bool& imprime) { DetailBand1BeforePrint(b, imprime); };

    // The settled titles: their header, a line each (one empty line when there are none) and a
    // closing line.
    DetailBand2 = new rpt::TBand(this, rpt::rbDetail);
    DetailBand2->SetName(QStringLiteral("DetailBand2"));
    DetailBand2->Height = 0;
    rpt::TBandBuilder d(this, DetailBand2);
    QRSubDetail1 = d.Add<rpt::TSubReport>(QStringLiteral("QRSubDetail1"), 0, 0, largura, 0);
    rpt::TReport* filho = QRSubDetail1->ChildReport();
    filho->SetDataSet(Q_Titulos);
    auto* cabecalho = new rpt::TBand(filho, rpt::rbColumnHeader);
    cabecalho->SetName(QStringLiteral("GroupHeaderBand1"));
    cabecalho->Height = mm(5.6);
    rpt::TBandBuilder c(filho, cabecalho);
    c.Add<rpt::TShape>(QStringLiteral("QRShape_Cabecalho"), 0, 0, largura, mm(5.6))->Shape = rpt::stRectangle;
    texto(c, QStringLiteral("QRLabel_NumeroTitulo"), QStringLiteral("Número Título"), 76.2, 0.6);
    // Here x is the right edge of the heading, matching the right-aligned fields below: 86.4 + 30
    // = 116.4 for VALOR and 124.5 + 30 = 154.5 for VALOR_LIQUIDO.
    for (const auto& [nome, legenda, x] : {std::tuple{"QRLabel_ValorTitulo", "Valor Título", 116.4},
                                            std::tuple{"QRLabel_ValorLiquidado", "Valor Liquidado", 154.5}}) {
        rpt::TLabel* l = texto(c, QLatin1String(nome), QString::fromUtf8(legenda), 0, 0.6);
        l->Left = mm(x) - l->Width;
    }
    // Mixed units: x is in report units because it derives from `largura`, while `altura` is in
    // millimetres.
    const auto laterais = [&](rpt::TBandBuilder& b, const QString& prefixo, double altura) {
        for (const auto& [lado, x] : {std::pair{"E", 0.0}, std::pair{"D", largura - mm(0.3)}}) {
            auto* s = b.Add<rpt::TShape>(prefixo + QLatin1String(lado), x, 0, mm(0.3), mm(altura));
            s->Shape = rpt::stVertLine;
        }
    };
    auto* titulo = new rpt::TBand(filho, rpt::rbDetail);
    titulo->SetName(QStringLiteral("QRSubDetail1Band"));
    titulo->Height = mm(4.8);
    rpt::TBandBuilder t(filho, titulo);
    laterais(t, QStringLiteral("QRShape_Titulo"), 4.8);
    QRLabel_Referente = texto(t, QStringLiteral("QRLabel_Referente"), QStringLiteral("Nota Promissória referente ao(s) Título(s) :"),
                              5.3, 0.2);
    campo(t, QStringLiteral("NUMERO_TITULO"), 76.2, 0.2, 38);
    campo(t, QStringLiteral("VALOR"), 86.4, 0.2, 30, rpt::taRightJustify);
    campo(t, QStringLiteral("VALOR_LIQUIDO"), 124.5, 0.2, 30, rpt::taRightJustify);
    // Stands in for the title line when the note has no settled titles, so it repeats that line's
    // height, sides and caption. It is created before the closing line, which is a summary band
    // too.
    auto* vazio = new rpt::TBand(filho, rpt::rbSummary);
    vazio->SetName(QStringLiteral("QRSubDetail1Vazio"));
    vazio->Height = mm(4.8);
    rpt::TBandBuilder v(filho, vazio);
    laterais(v, QStringLiteral("QRShape_Vazio"), 4.8);
    texto(v, QStringLiteral("QRLabel_ReferenteVazio"), QStringLiteral("Nota Promissória referente ao(s) Título(s) :"), 5.3, 0.2);
    // Active is tested first, so IsEmpty is asked only of an open query.
    vazio->BeforePrint = [this](rpt::TBand&, bool& imprime) { imprime = !Q_Titulos->Active() || Q_Titulos->IsEmpty(); };
    auto* rodape = new rpt::TBand(filho, rpt::rbSummary);
    rodape->SetName(QStringLiteral("GroupFooterBand1"));
    rodape->Height = mm(1.6);
    rpt::TBandBuilder r(filho, rodape);
    r.Add<rpt::TShape>(QStringLiteral("QRShape_Rodape"), 0, 0, largura, 1)->Shape = rpt::stHorLine;
    // The caption heads the first settled title only.
    cabecalho->BeforePrint = [this](rpt::TBand&, bool&) { QRLabel_Referente->Enabled = true; };
    // The label stays disabled once the first title is printed; the header's BeforePrint enables
    // it again, or the caption would be missing from the second note on.
    titulo->AfterPrint = [this](rpt::TBand&) { QRLabel_Referente->Enabled = false; };
}

// Spreads one text over two labels. Both lines are broken at linha1's width, and lines from the
// third on are dropped. The second padding fills what the break left free: the amount's second
// label is 182.8 mm wide against 135.7 for the first. Each line is then cut to its own label.
void TF_RRelatorioNotaPromissoria::PreencheExtenso(rpt::TLabel* linha1, rpt::TLabel* linha2, const QString& texto)
{
    linha1->SetCaption(QString());
    linha2->SetCaption(QString());
    const QStringList linhas = QuebraLinhas(*linha1, texto + Asteriscos(300));
    // value() gives an empty string for a line that does not exist, so the label is then filled
    // with asterisks alone.
    linha1->SetCaption(CortaNaLargura(*linha1, linhas.value(0) + Asteriscos(80)));
    linha2->SetCaption(CortaNaLargura(*linha2, linhas.value(1) + Asteriscos(80)));
}

void TF_RRelatorioNotaPromissoria::DetailBand1BeforePrint(rpt::TBand&, bool&)
{
    // Closed before the parameter changes, so that Open runs the query for this note rather than
    // keeping the previous note's titles.
    Q_Titulos->Close();
    Q_Titulos->ParamByName(QStringLiteral("sequencial_titulo_receber"))
        ->SetValue(Q_Relatorio->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->Value());
    Q_Titulos->Open();
    // Day and year are plain numbers, so they are spelled with blank unit names; the amount below
    // passes none of its own. "dia(s)" has no leading blank and needs one from the spelled day.
    // Surplus blanks disappear in QuebraLinhas.
    const Extenso::TUnidades nada{QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" ")};
    const auto f = [this](const char* nome) { return Q_Relatorio->FieldByName(QLatin1String(nome)); };
    PreencheExtenso(QRLabel_Vencimento1, QRLabel_Vencimento2,
                    Extenso::valor(f("DIA_VENCIMENTO")->AsFloat(), nada) + QStringLiteral("dia(s) do mês de ")
                        + f("MES_VENCIMENTO")->AsString() + QStringLiteral(" do ano de ")
                        + Extenso::valor(f("ANO_VENCIMENTO")->AsFloat(), nada));
    PreencheExtenso(QRLabel_Valor1, QRLabel_Valor2, Extenso::valor(f("VALOR")->AsFloat()));
}
