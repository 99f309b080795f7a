/*
 * Lays out a printed boleto once as four bands (delivery receipt, payer's receipt, registration
 * copy and compensation slip) and refills that same design for each title. The constructor creates
 * the named components; PreencherBoleto then derives the shared texts into d_ and copies them by
 * name, with a suffix telling the parts apart, so the names used in building and in filling must
 * agree. A fill has to come before Prepare, and because TLayoutsBoleto reuses layouts, a fill also
 * has to undo what the previous title left. Choosing a layout, writing a PDF, printing and drawing
 * images are thin paths over that fill and prepare sequence.
 */
#include "boletos/gbBoleto5.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>

#include "core/Exceptions.h"
#include "platform/report/ReportBuilder.h"

namespace boletos {

namespace {

using rpt::mm;

// The word mark drawn as the logo of a bank (the name stays beside it for the banks that keep it).
// Drawn once per mark: the same picture on every page is also embedded once in a PDF.
QImage desenhaLogotipo(const QString& marca);
// The cache is keyed by the mark's text and lives as long as the process. QImage shares its pixels
// between copies, so returning by value does not duplicate the drawing.
QImage logotipo(const QString& marca)
{
    static QHash<QString, QImage> desenhados;
    auto i = desenhados.find(marca);
    if (i == desenhados.end())
        i = desenhados.insert(marca, desenhaLogotipo(marca));
    return *i;
}

QImage desenhaLogotipo(const QString& marca)
{
    QFont fonte(QStringLiteral("Arial"));
    fonte.setBold(true);
    fonte.setItalic(true);
    fonte.setPixelSize(44);
    // The 16 extra pixels are the margin and some slack for the slanted last letter. A mark
    // measuring 100 gives an image 116 wide and a text box 108 wide starting at 4, so 8 pixels are
    // left over.
    const int largura = int(QFontMetricsF(fonte).horizontalAdvance(marca)) + 16;
    // Every mark is 60 pixels high and at least as wide; preencherParte scales the logo from these
    // two sizes, so neither may be zero.
    QImage img(std::max(largura, 60), 60, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(fonte);
    p.setPen(Qt::black);
    p.drawText(QRect(4, 0, img.width() - 8, 60), Qt::AlignVCenter | Qt::AlignLeft, marca);
    return img;
}

// One bank's logo in the standard layout. The code is compared with one already filled to three
// characters, so leading zeros belong in it; the mark is read as UTF-8. With mantemNome false the
// logo replaces the printed name, otherwise the name stays in smaller type.
struct LogoBanco { const char* codigo; const char* marca; bool mantemNome; };
const LogoBanco logos[] = {
    {"033", "Santander", false}, {"246", "ABC", false}, {"212", "Original", false}, {"399", "HSBC", true},
    {"356", "Real", true}, {"748", "Sicredi", false}, {"341", "Itaú", false}, {"653", "Voiter", false},
    {"707", "Daycoval", false}, {"224", "Fibra", false}, {"756", "Sicoob", false}, {"643", "Pine", false},
    {"329", "QI", false}, {"604", "Industrial", false}, {"457", "UY3", false}, {"094", "Finaxis", false},
};

// Gives the code and check digit shown between the thick bars. The fixed answers come before the
// general one: 237 prints 237-2 with correspondent 229, 237-4 with 707, and with another
// correspondent falls through to the digit supplied by the bank object.
QString textoCodigoBanco(const QString& codigo, const TgbContaBancaria& c)
{
    if (codigo == QLatin1String("237") && c.BancoCorrespondente == QLatin1String("229")) return QStringLiteral("237-2");
    if (codigo == QLatin1String("094")) return QStringLiteral("094-1");
    if (codigo == QLatin1String("748")) return QStringLiteral("748-X");
    if (codigo == QLatin1String("237") && c.BancoCorrespondente == QLatin1String("707")) return QStringLiteral("237-4");
    if (codigo == QLatin1String("329")) return QStringLiteral("329-8");
    return codigo + QLatin1Char('-') + c.Banco.Digito();
}

// Zero and negative amounts print as an empty box instead of as a figure.
QString valorOuVazio(Currency v) { return v > Currency() ? FormatarValor(v) : QString(); }

QString maiusculas(const QString& s) { return s.toUpper(); }

} // namespace

// ---- the design -------------------------------------------------------------------------------

TBoletoLayout::TBoletoLayout(core::TComponent* owner, TVariante variante) : rpt::TReport(owner), variante_(variante)
{
    TopMargin = mm(6);
    BottomMargin = mm(6);
    // These four bands are filled through name suffixes: "Entrega" here, none for QRSubDetail1,
    // "2" for QRFichaRegistro and "3" for bandDetalhe. The two flagged true also get a cut line
    // above them.
    QRBandComprovanteEntrega = new rpt::TBand(this, rpt::rbSummary);
    QRBandComprovanteEntrega->SetName(QStringLiteral("QRBandComprovanteEntrega"));
    QRSubDetail1 = new rpt::TBand(this, rpt::rbSummary);
    QRSubDetail1->SetName(QStringLiteral("QRSubDetail1"));
    QRFichaRegistro = new rpt::TBand(this, rpt::rbSummary);
    QRFichaRegistro->SetName(QStringLiteral("QRFichaRegistro"));
    bandDetalhe = new rpt::TBand(this, rpt::rbSummary);
    bandDetalhe->SetName(QStringLiteral("bandDetalhe"));
    montarEntrega(QRBandComprovanteEntrega);
    montarParte(QRSubDetail1, QString(), false);
    montarParte(QRFichaRegistro, QStringLiteral("2"), true);
    montarParte(bandDetalhe, QStringLiteral("3"), true);
    // The handler captures this layout's address, so the layout must stay where it was built. The
    // variant without registration gets no handler; its bars come from the direct call in
    // PreencherBoleto.
    if (variante_ != vSemRegistro)
        bandDetalhe->BeforePrint = [this](rpt::TBand& b, bool& p) { bandDetalheBeforePrint(b, p); };
}

namespace {

// Places components on one band in millimetres. Each vertical position is moved down by topo_, so
// the same coordinates serve bands with and without room for a cut line. Components given an empty
// name are fixed artwork, which the fill has no name to reach.
class Desenho {
public:
    Desenho(rpt::TReport* r, rpt::TBand* b, double topo) : banda_(r, b), topo_(topo) {}

    // A named component of the band at a place given in millimetres from the band's top.
    template <class T>
    T* coloca(const QString& nome, double x, double y, double w, double h)
    {
        return banda_.Add<T>(nome, mm(x), mm(topo_ + y), mm(w), mm(h));
    }

    rpt::TLabel* texto(const QString& nome, double x, double y, double w, double h, double pontos, bool negrito = false,
                       rpt::TAlignment alinhamento = rpt::taLeftJustify, const QString& caption = QString())
    {
        auto* l = coloca<rpt::TLabel>(nome, x, y, w, h);
        // The label keeps the size given here, because right and centred alignment are measured
        // against the edges of its box.
        l->AutoSize = false;
        l->Font.setPointSizeF(pontos);
        l->Font.setBold(negrito);
        l->Alignment = alinhamento;
        l->Caption = caption;
        return l;
    }
    // The caption takes the strip from 0.2 to 2.8 mm of a box; valor starts at 3.0 and ends at
    // 7.4, so the two fit without touching in the usual row of 8 mm.
    rpt::TLabel* rotulo(const QString& nome, double x, double y, double w, const QString& caption)
    {
        return texto(nome, x + 0.8, y + 0.2, w - 1.2, 2.6, 5.5, false, rpt::taLeftJustify, caption);
    }
    // A box's value below its caption.
    rpt::TLabel* valor(const QString& nome, double x, double y, double w, bool negrito = false,
                       rpt::TAlignment a = rpt::taLeftJustify, double pontos = 8)
    {
        return texto(nome, x + 0.8, y + 3.0, w - 1.8, 4.4, pontos, negrito, a);
    }
    // The shape is two units high and starts one unit above y, which puts the stroke on the
    // coordinate itself whatever its thickness.
    rpt::TShape* linha(double x, double y, double w, double espessura = 1.0)
    {
        auto* s = banda_.Add<rpt::TShape>(QString(), mm(x), mm(topo_ + y) - 1, mm(w), 2);
        s->PenWidth = espessura;
        return s;
    }
    // Starts from a horizontal line of no width and then replaces its whole geometry, centring the
    // stroke on x just as linha centres it on y.
    rpt::TShape* vertical(double x, double y, double h, double espessura = 1.0)
    {
        auto* s = linha(x, y, 0, espessura);
        s->Shape = rpt::stVertLine;
        s->Left = mm(x) - 1;
        s->Top = mm(topo_ + y);
        s->Width = 2;
        s->Height = mm(h);
        return s;
    }
    rpt::TImage* imagem(const QString& nome, double x, double y, double w, double h)
    {
        return coloca<rpt::TImage>(nome, x, y, w, h);
    }
    rpt::TMemo* memo(const QString& nome, double x, double y, double w, double h)
    {
        auto* m = coloca<rpt::TMemo>(nome, x, y, w, h);
        m->Font.setPointSizeF(7.5);
        return m;
    }
    // Draws above the part's own origin, with negative positions, so topo must be more than 4.6
    // mm. With the 7 mm used by montarParte the text lands at 2.4 mm and the dashes at 5.8 mm.
    // Each dash is 1 mm long every 2 mm, which makes 95 of them across 190 mm.
    void corte(double w)
    {
        texto(QString(), 0, -4.6, w, 3, 5.5, false, rpt::taRightJustify, QStringLiteral("Corte na linha pontilhada"));
        for (double x = 0; x < w; x += 2.0)
            linha(x, -1.2, 1.0, 0.8);
    }
    // The bank's logo or name, its code between two thick bars, and the heading at the right.
    void cabecalho(const QString& s, double w)
    {
        // Logo and name share the space left of the first bar. preencherParte settles the overlap
        // on each fill: it clears the name, moves it beside the logo, or leaves the picture empty.
        imagem(QStringLiteral("imgNomeBanco") + s, 0, 1.2, 38, 7.6);
        texto(QStringLiteral("txtNomeBanco") + s, 0, 1.5, 40, 8, 10, true);
        vertical(41, 2, 8, 2.2);
        texto(QStringLiteral("txtCodigoBanco") + s, 41, 1.6, 21, 8, 14, true, rpt::taCenter);
        vertical(62, 2, 8, 2.2);
        linha(0, 10, w, 2.2);
    }

private:
    rpt::TBandBuilder banda_;
    double topo_;
};

// Widths in millimetres: the boxes at the left take 140 and the column of dates and amounts takes
// the remaining 50.
constexpr double larguraBoleto = 190;
constexpr double colunaDireita = 140;

// "  CNPJ: 12.345.678/0001-95" (or the CPF) after the beneficiary's name; empty when it has none.
QString InscricaoBeneficiario(const TgbTitulo& t)
{
    QString n = t.Cedente.NumeroCPFCGC.trimmed();
    while (n.startsWith(u'0'))
        n.remove(0, 1);
    // A number made up of zeros strips down to nothing, so it prints no tax number at all, the
    // same as a blank one.
    if (n.isEmpty())
        return QString();
    // Padding gives back zeros the strip took away, since the masks expect full width: a CPF held
    // as 01234567890 is cut to ten digits and printed again with eleven.
    if (n.size() > 11)
        return QStringLiteral("  CNPJ: ") + AplicarMascara(QStringLiteral("!00\\.000\\.000\\/0000\\-00;0; "), n.rightJustified(14, u'0'));
    return QStringLiteral("  CPF: ") + AplicarMascara(QStringLiteral("!000\\.000\\.000\\-00;0; "), n.rightJustified(11, u'0'));
}

} // namespace

// Builds one part whose component names end in s: empty for the payer's receipt, "2" for the
// registration copy, "3" for the compensation slip. The fill looks up the same base name plus s,
// and a label it cannot find is skipped silently, so a name changed here alone leaves a blank box
// rather than an error.
void TBoletoLayout::montarParte(rpt::TBand* band, const QString& s, bool corte)
{
    const bool compensacao = s == QLatin1String("3");
    // The 7 mm hold the cut text and dashes above the part; a part without them needs just a 1 mm
    // gap.
    const double topo = corte ? 7 : 1;
    Desenho d(this, band, topo);
    const double W = larguraBoleto, D = colunaDireita, R = W - D;
    if (corte)
        d.corte(W);
    d.cabecalho(s, W);
    if (compensacao) {
        d.texto(QStringLiteral("txtLinhaDigitavel3"), 63, 2.2, W - 63, 8, 11.5, true, rpt::taRightJustify);
    } else if (s.isEmpty()) {
        // Variant v104 names this label with a "4", and PreencherBoleto has a separate branch that
        // fills it under that name without asking the beneficiary's setting.
        d.texto(QStringLiteral("txtLinhaDigitavel") + (variante_ == v104 ? QStringLiteral("4") : QString()), 63, 3.2, 92, 7,
                9, true, rpt::taLeftJustify);
        // Two headings compete for the same corner, and PreencherBoleto leaves one of them
        // enabled. This one starts at 150 mm to sit beside the typed line; the other starts at 120
        // mm and is used when that line is hidden.
        d.texto(QStringLiteral("lblReciboPagador"), 150, 2.2, W - 150, 8, 10, true, rpt::taRightJustify,
                QStringLiteral("Recibo do Pagador"));
        d.texto(QStringLiteral("lblReciboSacado"), 120, 2.2, W - 120, 8, 10, true, rpt::taRightJustify,
                QStringLiteral("Recibo do Pagador"));
    } else {
        d.texto(QStringLiteral("lblFichaRegistro"), 100, 2.2, W - 100, 8, 10, true, rpt::taRightJustify,
                QStringLiteral("Ficha de Registro"));
    }
    // Rows of boxes: place of payment and due date; beneficiary and its code; document data and
    // nosso número; bank use ... and document amount.
    const double y1 = 10, y2 = 18, y3 = 28, y4 = 36, y5 = 44, yP = 79, yF = 95;
    d.rotulo(QStringLiteral("lblLocalPagamento") + s, 0, y1, D, QStringLiteral("Local de Pagamento"));
    d.valor(QStringLiteral("txtLocalPagamento") + s, 0, y1, D, true);
    d.rotulo(QString(), D, y1, R, QStringLiteral("Vencimento"));
    d.valor(QStringLiteral("txtVencimento") + s, D, y1, R, true, rpt::taRightJustify, 9);
    d.linha(0, y2, W);
    d.rotulo(QString(), 0, y2, D, QStringLiteral("Beneficiário"));
    d.texto(QStringLiteral("txtCedente") + s, 0.8, y2 + 2.7, D - 2, 3.8, 8, true);
    d.texto(QStringLiteral("txtCedenteEndereco") + s, 0.8, y2 + 6.2, D - 2, 3.4, 6.5);
    // These two labels lie over the single address line above. They do not collide in print,
    // because the fill empties and disables that line for this variant.
    if (variante_ == vSemRegistro) {
        d.texto(QStringLiteral("txtCedenteRuaNumeroComplementoBairro") + s, 0.8, y2 + 6.2, 80, 3.4, 6.5);
        d.texto(QStringLiteral("txtCedenteCEPEstado") + s, 82, y2 + 6.2, D - 84, 3.4, 6.5);
    }
    d.rotulo(QString(), D, y2, R, QStringLiteral("Agência/Código do Beneficiário"));
    // This row is 10 mm high, from 18 to 28, instead of 8, so the value is moved down by 1.5 mm.
    d.valor(QStringLiteral("txtAgenciaCodigoCedente") + s, D, y2 + 1.5, R, false, rpt::taRightJustify);
    d.linha(0, y3, W);
    // A captioned box: its caption in UTF-8, the base name of its value, and its left edge and
    // width in millimetres. The widths of a row have to add up to the 140 mm of the left column,
    // here 28 + 35 + 20 + 15 + 42.
    struct Caixa { const char* rotulo; const char* nome; double x, w; };
    const Caixa linha3[] = {{"Data do Documento", "txtDataDocumento", 0, 28}, {"Nº do Documento", "txtNumeroDocumento", 28, 35},
                            {"Espécie Doc.", "txtEspecieDocumento", 63, 20}, {"Aceite", "txtAceite", 83, 15},
                            {"Data Processamento", "txtDataProcessamento", 98, 42}};
    // Each box draws the separator at its own left edge; the first has none because it begins at
    // the part's margin.
    for (const Caixa& c : linha3) {
        if (c.x > 0)
            d.vertical(c.x, y3, 8);
        d.rotulo(QString(), c.x, y3, c.w, QString::fromUtf8(c.rotulo));
        d.valor(QLatin1String(c.nome) + s, c.x, y3, c.w, false, rpt::taCenter);
    }
    d.rotulo(QString(), D, y3, R, QStringLiteral("Nosso Número"));
    d.valor(QStringLiteral("txtNossoNumero") + s, D, y3, R, false, rpt::taRightJustify);
    d.linha(0, y4, W);
    // The CIP box takes its room from its neighbours: 24 + 14 + 20 with it against 28 + 30 without
    // it, both ending at 58 mm where the shared boxes begin. In the variants without the box, the
    // fill's write to txtCIP finds no label and does nothing.
    const bool comCip = variante_ == vPadrao || variante_ == v021;
    const std::vector<Caixa> linha4 = comCip
        ? std::vector<Caixa>{{"Uso do Banco", "txtUsoBanco", 0, 24}, {"CIP", "txtCIP", 24, 14}, {"Carteira", "txtCarteira", 38, 20},
                             {"Espécie", "txtEspecie", 58, 15}, {"Quantidade", "txtQuantidade", 73, 30}, {"Valor", "txtValorMoeda", 103, 37}}
        : std::vector<Caixa>{{"Uso do Banco", "txtUsoBanco", 0, 28}, {"Carteira", "txtCarteira", 28, 30},
                             {"Espécie", "txtEspecie", 58, 15}, {"Quantidade", "txtQuantidade", 73, 30}, {"Valor", "txtValorMoeda", 103, 37}};
    for (const Caixa& c : linha4) {
        if (c.x > 0)
            d.vertical(c.x, y4, 8);
        d.rotulo(QString(), c.x, y4, c.w, QString::fromUtf8(c.rotulo));
        d.valor(QLatin1String(c.nome) + s, c.x, y4, c.w, false, rpt::taCenter);
    }
    d.rotulo(QString(), D, y4, R, QStringLiteral("(=) Valor do Documento"));
    d.valor(QStringLiteral("txtValorDocumento") + s, D, y4, R, true, rpt::taRightJustify, 9);
    d.linha(0, y5, W);
    // Instructions at the left, the amount boxes at the right.
    d.texto(QStringLiteral("lblInstrucoes") + s, 0.8, y5 + 0.2, D - 1.5, 2.6, 5.5, false, rpt::taLeftJustify,
            QStringLiteral("Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do beneficiário.)"));
    // The memo ends at 44 + 3.4 + 27 = 74.4 mm, which keeps it clear of the instalment or ASBACE
    // line that some variants print just above the payer's row.
    d.memo(QStringLiteral("txtInstrucoes") + s, 1, y5 + 3.4, D - 3, 27);
    if (variante_ == vSemRegistro)
        d.texto(QStringLiteral("txtParcela") + (s.isEmpty() ? QString() : s), 1, yP - 4, 40, 3.5, 7);
    // The payer's receipt uses the suffix "1" for this one label, where its others have none.
    // preencherParte repeats the same exception, and both must change together.
    if (variante_ == v021)
        d.texto(QStringLiteral("txtChaveASBACE") + (s.isEmpty() ? QStringLiteral("1") : s), 1, yP - 4.2, D - 3, 3.8, 8, true);
    const Caixa valores[] = {{"(-) Desconto/Abatimento", "txtDescontoAbatimento", 0, 0}, {"(-) Outras Deduções", "txtOutrasDeducoes", 0, 0},
                             {"(+) Mora/Multa", "txtMoraMulta", 0, 0}, {"(+) Outros Acréscimos", "txtOutrosAcrescimos", 0, 0},
                             {"(=) Valor Cobrado", "txtValorCobrado", 0, 0}};
    // One stroke divides all the rows, from the place of payment down to the payer, so the rows
    // draw no right edge of their own.
    d.vertical(D, y1, yP - y1);
    // Five boxes of 7 mm start at 44 mm and end at 79, exactly where the payer's row begins.
    // Another box or height would have to move yP too.
    for (int i = 0; i < 5; ++i) {
        const double y = y5 + 7 * i;
        if (i > 0)
            d.linha(D, y, R);
        const QString nome = QString::fromUtf8(valores[i].nome);
        // Just these two captions receive names, because the fill blanks them in one case of bank
        // 341 and writes them back otherwise; the remaining captions never change.
        const QString rotulo = nome == QLatin1String("txtOutrasDeducoes") ? QStringLiteral("lblOutrasDeducoes") + s
                               : nome == QLatin1String("txtOutrosAcrescimos") ? QStringLiteral("lblOutrosAcrescimos") + s
                                                                               : QString();
        d.rotulo(rotulo, D, y, R, QString::fromUtf8(valores[i].rotulo));
        d.valor(nome + s, D, y, R, false, rpt::taRightJustify);
    }
    d.linha(0, yP, W);
    // Payer, guarantor and the write-off code.
    d.rotulo(QString(), 0, yP, 20, QStringLiteral("Pagador"));
    d.texto(QStringLiteral("txtSacadoNome") + s, 12, yP + 0.6, 95, 3.6, 8, true);
    d.texto(QStringLiteral("txtSacadoCPFCGC") + s, 110, yP + 0.6, 60, 3.6, 8, true);
    d.texto(QStringLiteral("txtSacadoRuaNumeroComplemento") + s, 12, yP + 4.2, 160, 3.4, 7.5);
    d.texto(QStringLiteral("txtSacadoCEPBairroCidadeEstado") + s, 12, yP + 7.6, 160, 3.4, 7.5);
    d.texto(QStringLiteral("lblSacadorAvalista") + s, 0.8, yP + 11.6, 24, 3.2, 5.5, false, rpt::taLeftJustify,
            QStringLiteral("Sacador/Avalista"));
    d.texto(QStringLiteral("txtSacadorAvalista") + s, 20, yP + 11.2, 85, 3.6, 7.5);
    d.texto(QStringLiteral("txtSacadorAvalistaCNPJ") + s, 105, yP + 11.2, 35, 3.6, 7.5);
    d.texto(QString(), D + 0.8, yP + 11.6, 18, 3.2, 5.5, false, rpt::taLeftJustify, QStringLiteral("Código de Baixa"));
    d.texto(QStringLiteral("txtCodigoBaixa") + s, D + 17, yP + 11.2, R - 17, 3.6, 7.5, false, rpt::taRightJustify);
    d.linha(0, yF, W, 1.6);
    if (compensacao) {
        d.texto(QString(), 108, yF + 0.4, W - 108, 3.2, 6.5, false, rpt::taRightJustify,
                QStringLiteral("Autenticação Mecânica - Ficha de Compensação"));
        // The bar code takes 103 by 13 mm, the size boletos are printed with for readers. It ends
        // at 109 mm, leaving the right side free for the service lines of v104, which start at
        // 112.
        d.coloca<rpt::TBarCode>(QStringLiteral("imgCodigoBarras3"), 6, yF + 2.5, 103, 13);
        if (variante_ == v104) {
            auto* sac = d.memo(QStringLiteral("memoSAC3"), 112, yF + 5, W - 112, 12);
            sac->Font.setPointSizeF(6);
            sac->Lines = {QStringLiteral("SAC CAIXA: 0800 726 0101 (informações, reclamações, sugestões e elogios)"),
                          QStringLiteral("Para pessoas com deficiência auditiva ou de fala: 0800 726 2492"),
                          QStringLiteral("Ouvidoria: 0800 725 7474")};
        }
        // The slip needs room below its last line for the bars: 7 + 95 + 18 = 120 mm in all. The
        // other parts add 8 instead of 18, giving 104 mm for the payer's receipt and 110 for the
        // registration copy.
        band->Height = mm(topo + yF + 18);
    } else {
        d.texto(QString(), 108, yF + 0.4, W - 108, 3.2, 6.5, false, rpt::taRightJustify, QStringLiteral("Autenticação Mecânica"));
        band->Height = mm(topo + yF + 8);
    }
}

// Uses the same base names as the other parts with the suffix "Entrega", so preencherParte can
// fill this smaller form as well. The boxes it lacks, such as the instructions and the payer's
// address, are passed over when written.
void TBoletoLayout::montarEntrega(rpt::TBand* band)
{
    const QString s = QStringLiteral("Entrega");
    Desenho d(this, band, 1);
    const double W = larguraBoleto;
    d.cabecalho(s, W);
    d.texto(QString(), 100, 2.2, W - 100, 8, 10, true, rpt::taRightJustify, QStringLiteral("Comprovante de Entrega"));
    const double y1 = 10, y2 = 18, y3 = 26;
    d.rotulo(QString(), 0, y1, 90, QStringLiteral("Beneficiário"));
    d.valor(QStringLiteral("txtCedente") + s, 0, y1, 90, true);
    // Both column lines run 24 mm, through the three rows of 8 mm between 10 and 34.
    d.vertical(90, y1, 24);
    d.rotulo(QString(), 90, y1, 50, QStringLiteral("Agência/Código do Beneficiário"));
    d.valor(QStringLiteral("txtAgenciaCodigoCedente") + s, 90, y1, 50, false, rpt::taCenter);
    d.vertical(140, y1, 24);
    d.rotulo(QString(), 140, y1, 50, QStringLiteral("Vencimento"));
    d.valor(QStringLiteral("txtVencimento") + s, 140, y1, 50, true, rpt::taRightJustify, 9);
    d.linha(0, y2, W);
    d.rotulo(QString(), 0, y2, 90, QStringLiteral("Pagador"));
    d.valor(QStringLiteral("txtSacadoNome") + s, 0, y2, 90, true);
    d.rotulo(QString(), 90, y2, 25, QStringLiteral("Nº do Documento"));
    d.valor(QStringLiteral("txtNumeroDocumento") + s, 90, y2, 25, false, rpt::taCenter);
    d.vertical(115, y2, 8);
    d.rotulo(QString(), 115, y2, 25, QStringLiteral("Data Processamento"));
    d.valor(QStringLiteral("txtDataProcessamento") + s, 115, y2, 25, false, rpt::taCenter);
    d.rotulo(QString(), 140, y2, 50, QStringLiteral("Nosso Número"));
    d.valor(QStringLiteral("txtNossoNumero") + s, 140, y2, 50, false, rpt::taRightJustify);
    d.linha(0, y3, W);
    d.rotulo(QStringLiteral("lblLocalPagamento") + s, 0, y3, 90, QStringLiteral("Local de Pagamento"));
    d.valor(QStringLiteral("txtLocalPagamento") + s, 0, y3, 90, false);
    d.rotulo(QString(), 90, y3, 25, QStringLiteral("Espécie"));
    d.valor(QStringLiteral("txtEspecie") + s, 90, y3, 25, false, rpt::taCenter);
    d.vertical(115, y3, 8);
    d.rotulo(QString(), 140, y3, 50, QStringLiteral("(=) Valor do Documento"));
    d.valor(QStringLiteral("txtValorDocumento") + s, 140, y3, 50, true, rpt::taRightJustify, 9);
    d.linha(0, y3 + 8, W);
    const double y4 = y3 + 8;
    d.texto(QString(), 0.8, y4 + 0.6, 90, 3.2, 6.5, false, rpt::taLeftJustify,
            QStringLiteral("Recebi(emos) o bloqueto com as características acima."));
    const char* caixas[] = {"Data", "Assinatura", "Entregador"};
    // Three boxes of 33.3 mm starting at 90 end at 189.9, just inside the width of 190.
    for (int i = 0; i < 3; ++i) {
        d.rotulo(QString(), 90 + 33.3 * i, y4, 33.3, QString::fromUtf8(caixas[i]));
        d.vertical(90 + 33.3 * i, y4, 14);
    }
    // The order is across and then down: the sixth reason, index 5, goes to the third column of
    // the second row, at 60.8 mm. The last row ends 13.6 mm below y4, just above the closing line
    // at 14.
    const char* motivos[] = {"(  ) Mudou-se", "(  ) Recusado", "(  ) Desconhecido", "(  ) Ausente", "(  ) Não procurado",
                             "(  ) Endereço insuficiente", "(  ) Não existe o nº indicado", "(  ) Falecido", "(  ) Outros"};
    band->Height = mm(1 + y4 + 16);
    // The reasons for no delivery, three to a row.
    for (int i = 0; i < 9; ++i)
        d.texto(QString(), 0.8 + (i % 3) * 30, y4 + 4 + (i / 3) * 3.2, 30, 3.2, 6, false, rpt::taLeftJustify,
                QString::fromUtf8(motivos[i]));
    d.linha(0, y4 + 14, W, 1.6);
}

// Looks a component up by name and remembers the answer for the next title. Since a miss is
// remembered too, components must all exist before the first lookup, which the constructor
// ensures. A name belonging to a component of another type gives null, like a missing one.
template <class T> T* TBoletoLayout::componente(const QString& nome) const
{
    auto i = porNome_.constFind(nome);
    if (i == porNome_.cend())   // also remembers the names a layout does not have
        i = porNome_.insert(nome, FindComponent(nome));
    return dynamic_cast<T*>(*i);
}

rpt::TLabel* TBoletoLayout::Rotulo(const QString& nome) const { return componente<rpt::TLabel>(nome); }
rpt::TMemo* TBoletoLayout::Memo(const QString& nome) const { return componente<rpt::TMemo>(nome); }
rpt::TImage* TBoletoLayout::Imagem(const QString& nome) const { return componente<rpt::TImage>(nome); }

// Skipping a missing label is what lets one fill serve all the variants and the delivery receipt.
// Callers need not know which boxes a layout has, but a misspelt name passes unnoticed.
void TBoletoLayout::escreve(const QString& nome, const QString& texto)
{
    if (rpt::TLabel* l = Rotulo(nome))
        l->Caption = texto;
}

// Reads the lines back from the payer's receipt, so they are those of the last title filled.
QStringList TBoletoLayout::InstrucoesImpressas() const
{
    const rpt::TMemo* m = Memo(QStringLiteral("txtInstrucoes"));
    return m ? m->Lines : QStringList();
}

// Turns the stored code into bars and hands them over with their total width in modules.
// codigoBarras_ must already belong to the current title; neither the band nor the print flag is
// consulted.
void TBoletoLayout::bandDetalheBeforePrint(rpt::TBand&, bool&)
{
    TgbCobCodBar barras;
    barras.Codigo = codigoBarras_;
    if (auto* codigo = componente<rpt::TBarCode>(QStringLiteral("imgCodigoBarras3"))) {
        int modulos = 0;
        const auto b = barras.Barras(modulos);
        codigo->SetBars(b, modulos);
    }
}

// ---- the fill ---------------------------------------------------------------------------------

void TBoletoLayout::PreencherBoleto(TgbTitulo& t)
{
    // The order below matters: the texts in d_ are completed first, then the bands are switched on
    // or off and the parts filled from d_, and last the payer's receipt chooses its heading.
    const TgbContaBancaria& conta = t.Cedente.ContaBancaria;
    // The code is filled with zeros because the comparisons that follow use three characters, as
    // in "001" or "033".
    const QString codigo = AjustarTexto(conta.Banco.Codigo(), 3, false, QLatin1Char('0'));
    const bool semRegistro399 = codigo == QLatin1String("399") && (variante_ == vSemRegistro || t.CobrancaRegistrada == 0);
    Dados& d = d_;
    // A reused layout still holds the previous title's texts; starting from an empty record keeps
    // its instructions and codes from leaking into this one.
    d = Dados();
    d.codigo = codigo;
    // Bank 399 shows the beneficiary's code alone. The others start from agency and code, so
    // agency 1234 and code 56789 give "1234/56789", which the bank's own formatting may still
    // replace.
    d.agenciaCodigo = codigo == QLatin1String("399") && (variante_ != vSemRegistro || semRegistro399)
                          ? t.Cedente.CodigoCedente
                          : conta.CodigoAgencia + QLatin1Char('/') + t.Cedente.CodigoCedente;
    // The nosso número must be a number other than zero.
    double numero = 0;
    // Text that is not a number and a blank or zero number raise different errors. Both are raised
    // before a component is touched, so after a failure the layout still shows the earlier title
    // and must not be prepared.
    if (!t.NossoNumero.trimmed().isEmpty() && !core::TryStrToFloat(t.NossoNumero.trimmed(), numero))
        throw core::EConvertError(QStringLiteral("'%1' não é um valor numérico válido").arg(t.NossoNumero));
    if (t.NossoNumero.trimmed().isEmpty() || numero == 0)
        throw core::Exception(QStringLiteral("Nosso Número em branco ou Inválido (") + t.NossoNumero + QStringLiteral(")!"));
    // With the account's setting on, the check digit follows a dash: 12345 with digit 7 prints as
    // "12345-7". Bank 399 in the layout without registration keeps the bare number.
    d.nossoNumero = conta.ImprimirDigitoBoleto == 1 && !(variante_ == vSemRegistro && semRegistro399)
                        ? t.NossoNumero + QLatin1Char('-') + t.CalcularDigitoNossoNumero()
                        : t.NossoNumero;
    d.carteira = t.Carteira;
    d.cip = conta.CIP;
    // Runs after the general values are ready, so that a bank's own format has the last word, and
    // before the trailing dash is trimmed. The species and bank use are still empty here and
    // nothing later sets them, so they print blank unless this step supplies them.
    if (const TgbClasseBanco* classe = ClasseDoCodigo(codigo); classe && classe->FormatarBoleto)
        classe->FormatarBoleto(t, d.agenciaCodigo, d.nossoNumero, d.carteira, d.especie, d.usoBanco);
    // A beneficiary code without its digit prints without the digit's dash.
    if (d.agenciaCodigo.endsWith(u'-'))
        d.agenciaCodigo.chop(1);

    // Instruction lines: the standard ones for protest, rebate, discount and interest, the
    // title's own (first for 329), and the fiduciary lines of correspondent 320.
    const bool instrucoesPrimeiro = variante_ == vPadrao && codigo == QLatin1String("329");
    if (instrucoesPrimeiro)
        d.instrucoes << t.Instrucoes.toQStringList();
    // A date of zero means no date was given. A rebate then falls back on the due date, a discount
    // loses its "até" clause, and interest is stated per day late without a starting day. Amounts
    // of zero add no line.
    if (t.GeraObsevacaoPadraoVariaveis == 1) {
        const auto reais = [](Currency v) { return QStringLiteral("R$ ") + FormatarValor(v); };
        if (t.DataProtesto.value != 0)
            d.instrucoes << QStringLiteral("Protestar em ") + DataTexto(t.DataProtesto);
        if (t.ValorAbatimento != Currency())
            d.instrucoes << QStringLiteral("Conceder abatimento de ") + reais(t.ValorAbatimento) + QStringLiteral(" para pagamento até ")
                                + DataTexto(t.DataAbatimento.value != 0 ? t.DataAbatimento : t.DataVencimento);
        if (t.ValorDesconto != Currency())
            d.instrucoes << (t.DataDesconto.value != 0
                                 ? QStringLiteral("Conceder desconto de ") + reais(t.ValorDesconto) + QStringLiteral(" para pagamento até ")
                                       + DataTexto(t.DataDesconto)
                                 : QStringLiteral("Conceder desconto de ") + reais(t.ValorDesconto));
        if (t.ValorMoraJuros != Currency())
            d.instrucoes << (t.DataMoraJuros.value != 0
                                 ? QStringLiteral("Cobrar juros de ") + reais(t.ValorMoraJuros)
                                       + QStringLiteral(" por dia de atraso para pagamento a partir de ") + DataTexto(t.DataMoraJuros)
                                 : QStringLiteral("Cobrar juros de ") + reais(t.ValorMoraJuros) + QStringLiteral(" por dia de atraso"));
    }
    // The title's own lines go after the standard ones, unless they were already placed first. The
    // layout without registration leaves them out altogether.
    if (!instrucoesPrimeiro && variante_ != vSemRegistro)
        d.instrucoes << t.Instrucoes.toQStringList();
    if (conta.BancoCorrespondente == QLatin1String("320") && variante_ != v021) {
        const TgbEndereco& e = t.Cedente.Endereco;
        d.instrucoes << QStringLiteral("Titulo cedido fiduciariamente, não pagar diretamente a ") + t.Cedente.RazaoSocial
                     << t.Cedente.RazaoSocial + QStringLiteral(" CNPJ: ") + t.Cedente.NumeroCPFCGC
                     << e.Rua + QStringLiteral(", ") + e.Numero + QStringLiteral(" - ") + e.CEP + QLatin1Char(' ') + e.Bairro
                            + QLatin1Char(' ') + e.Cidade + QLatin1Char(' ') + e.Estado;
    }
    d.nomeBanco = conta.Banco.Nome();
    // This title also goes to the spooler with the pages when the boleto is printed.
    Title = variante_ == vSemRegistro
                ? QStringLiteral("Cobrança - ") + t.NumeroDocumento + QStringLiteral(" - ") + d.nomeBanco + QStringLiteral(" - Sacado: ") + t.Sacado.Nome
                : QStringLiteral(" Cobrança - ") + t.NumeroDocumento + QStringLiteral("  ") + d.nomeBanco + QStringLiteral(" - Sacado: ") + t.Sacado.Nome;

    // The bars and the typed line are taken from one result, so the two forms of the code on the
    // page cannot disagree.
    const auto barras = t.CodigoBarra();
    codigoBarras_ = barras.Codigo;
    d.linhaDigitavel = barras.LinhaDigitavel();

    // Both switches are set on every fill, whichever way they go, since the previous title may
    // have left the band in the opposite state.
    QRBandComprovanteEntrega->Enabled = t.ImprimeComprovanteEntrega == aSim;
    QRFichaRegistro->Enabled = t.ImprimeFichaRegistro == tSim;
    preencherEntrega(t);
    // The delivery receipt is not in this list because preencherEntrega has already run the same
    // routine for it with its own suffix.
    for (const QString& s : {QString(), QStringLiteral("2"), QStringLiteral("3")})
        preencherParte(t, s);
    escreve(QStringLiteral("txtLinhaDigitavel3"), d.linhaDigitavel);
    // The flag merely completes the handler's signature. Calling the handler here gives the bars
    // to the variant that has no BeforePrint as well.
    bool imprime = true;
    bandDetalheBeforePrint(*bandDetalhe, imprime);
    // The payer's receipt shows the typed line when the beneficiary asks for it (bank 104 always).
    if (variante_ == v104) {
        escreve(QStringLiteral("txtLinhaDigitavel4"), d.linhaDigitavel);
        Rotulo(QStringLiteral("lblReciboSacado"))->Enabled = false;
    } else if (variante_ != vSemRegistro && t.Cedente.LinhaDigitavelRecibPagador == QLatin1String("1")) {
        escreve(QStringLiteral("txtLinhaDigitavel"), d.linhaDigitavel);
        Rotulo(QStringLiteral("txtLinhaDigitavel"))->Enabled = true;   // a layout filled before may have hidden it
        // The other branch empties this caption, so enabling the label would not be enough after a
        // title that did not show the typed line.
        Rotulo(QStringLiteral("lblReciboPagador"))->Caption = QStringLiteral("Recibo Pagador");
        Rotulo(QStringLiteral("lblReciboPagador"))->Enabled = true;
        Rotulo(QStringLiteral("lblReciboSacado"))->Enabled = false;
    } else {
        // Covers both the layout without registration and beneficiaries who did not ask for the
        // typed line. The text is cleared as well as disabled, so a reused layout keeps no code
        // from an earlier title.
        if (rpt::TLabel* l = Rotulo(QStringLiteral("txtLinhaDigitavel"))) {
            l->Caption.clear();
            l->Enabled = false;
        }
        Rotulo(QStringLiteral("lblReciboPagador"))->Caption.clear();
        Rotulo(QStringLiteral("lblReciboPagador"))->Enabled = false;
        Rotulo(QStringLiteral("lblReciboSacado"))->Enabled = true;
    }
}

void TBoletoLayout::preencherParte(const TgbTitulo& t, const QString& s)
{
    // Fills the part whose names end in s from the title and from d_, which must be complete.
    // Boxes with nothing to show are written empty on purpose, to erase what an earlier title left
    // there.
    const Dados& d = d_;
    const TgbContaBancaria& conta = t.Cedente.ContaBancaria;
    const bool semRegistro = variante_ == vSemRegistro;
    // Logo and bank name.
    rpt::TLabel* nome = Rotulo(QStringLiteral("txtNomeBanco") + s);
    // The logo and the name are used without a null test because cabecalho creates both in every
    // part, the delivery receipt included.
    rpt::TImage* logo = Imagem(QStringLiteral("imgNomeBanco") + s);
    // Picture, name and type size go back to their defaults first, since the branches below change
    // just the exceptions.
    logo->Picture = QImage();
    nome->Caption = d.nomeBanco;
    nome->Font.setPointSizeF(10);
    if (variante_ == vPadrao) {
        bool achou = false;
        for (const LogoBanco& l : logos)
            if (d.codigo == QLatin1String(l.codigo)) {
                logo->Picture = logotipo(QString::fromUtf8(l.marca));
                if (!l.mantemNome)
                    nome->Caption.clear();
                achou = true;
            }
        if (!achou && d.codigo == QLatin1String("004"))
            nome->Font.setPointSizeF(8);
    } else if (variante_ == v104) {
        logo->Picture = logotipo(QStringLiteral("CAIXA"));
        nome->Caption.clear();
        nome->Font.setPointSizeF(15);
    } else if (variante_ == v021) {
        logo->Picture = logotipo(QStringLiteral("BANESTES"));
        nome->Caption.clear();
    } else {   // without registration the name is never cleared
        if (d.codigo == QLatin1String("033"))
            nome->Font.setPointSizeF(15);
        else if (d.codigo == QLatin1String("399"))
            logo->Picture = logotipo(QStringLiteral("HSBC"));
        else if (d.codigo == QLatin1String("356"))
            logo->Picture = logotipo(QStringLiteral("Real"));
        else if (d.codigo == QLatin1String("004"))
            nome->Font.setPointSizeF(8);
    }
    // The logo takes the left of the header; a kept name moves beside it.
    if (!logo->Picture.isNull() && !nome->Caption.isEmpty())
        nome->Left = rpt::mm(18), nome->Font.setPointSizeF(std::min(nome->Font.pointSizeF(), 7.0));
    else
        nome->Left = 0;
    // Keeps the picture's proportions up to the 38 mm reserved before the bar. At 7.6 mm high, a
    // mark of 180 by 60 pixels becomes 22.8 mm wide, and the limit is reached at 300 pixels.
    if (!logo->Picture.isNull())
        logo->Width = logo->Height * logo->Picture.width() / logo->Picture.height() > rpt::mm(38) ? rpt::mm(38)
                                                                                                  : logo->Height * logo->Picture.width() / logo->Picture.height();
    escreve(QStringLiteral("txtCodigoBanco") + s, variante_ == v021 ? QStringLiteral("021-") + conta.Banco.Digito()
                                                                       : textoCodigoBanco(d.codigo, conta));
    // Place of payment.
    QString rotuloLocal;
    // The variant is tested before the bank, so v104 and the layout without registration get the
    // plain caption for any code. Bank 237 gets it just with correspondent 229 or 707; with others
    // it takes the general wording at the end.
    if (variante_ == v104 || semRegistro)
        rotuloLocal = QStringLiteral("Local de Pagamento");
    else if (d.codigo == QLatin1String("341"))
        rotuloLocal = QStringLiteral("Local de Pagamento (ATÉ O VENCIMENTO PAGUE PREFERENCIALMENTE NO ITAU)");
    else if (d.codigo == QLatin1String("399"))
        rotuloLocal = QStringLiteral("Local de Pagamento (Pagar preferencialmente em agência do HSBC)");
    else if (d.codigo == QLatin1String("409"))
        rotuloLocal = QStringLiteral("Local de Pagamento:   Até o vencimento pagável em qualquer Banco.");
    else if (d.codigo == QLatin1String("001") || d.codigo == QLatin1String("329")
             || (d.codigo == QLatin1String("237")
                 && (conta.BancoCorrespondente == QLatin1String("229") || conta.BancoCorrespondente == QLatin1String("707"))))
        rotuloLocal = QStringLiteral("Local de Pagamento");
    else
        rotuloLocal = QStringLiteral("Local de Pagamento (Pagável preferencialmente em qualquer Agência ") + nome->Caption + QLatin1Char(')');
    escreve(QStringLiteral("lblLocalPagamento") + s, rotuloLocal);
    // Bank 409 keeps the capitals as they were entered, and 001 is set one point smaller. The size
    // is assigned in both cases because the layout may have served another bank before.
    if (rpt::TLabel* local = Rotulo(QStringLiteral("txtLocalPagamento") + s)) {
        local->Caption = d.codigo == QLatin1String("409") ? t.LocalPagamento : t.LocalPagamento.toUpper();
        local->Font.setPointSizeF(d.codigo == QLatin1String("001") ? 7 : 8);
    }
    escreve(QStringLiteral("txtVencimento") + s, DataTexto(t.DataVencimento));
    // Beneficiary, named with its tax number.
    QString cedente = t.Cedente.Nome.toUpper();
    // Correspondent 707 adds the bank's name in place of a tax number. Correspondent 637 shows the
    // number exactly as held, without a mask, and the rest use the masked form.
    if (conta.BancoCorrespondente == QLatin1String("707"))
        cedente += QStringLiteral(" / BANCO DAYCOVAL S.A");
    else if (conta.BancoCorrespondente == QLatin1String("637") && !t.Cedente.NumeroCPFCGC.isEmpty())
        cedente += QStringLiteral("      CNPJ: ") + t.Cedente.NumeroCPFCGC;
    else
        cedente += InscricaoBeneficiario(t);
    escreve(QStringLiteral("txtCedente") + s, cedente);
    rpt::TLabel* endereco = Rotulo(QStringLiteral("txtCedenteEndereco") + s);
    // The name's position is worked out from the address label, which is never moved: 3.5 mm above
    // it when there is an address, 1.8 mm when there is none. Taking it from the name's own
    // position would make it creep with each title.
    rpt::TLabel* nomeCedente = Rotulo(QStringLiteral("txtCedente") + s);
    if (endereco) {   // the delivery receipt has no address line
        endereco->Caption = semRegistro ? QString() : t.Cedente.EnderecoCedente;
        endereco->Enabled = !endereco->Caption.isEmpty();
    }
    if (semRegistro) {
        escreve(QStringLiteral("txtCedenteRuaNumeroComplementoBairro") + s, t.Cedente.Endereco.Rua);
        escreve(QStringLiteral("txtCedenteCEPEstado") + s, t.Cedente.Endereco.Complemento);
        escreve(QStringLiteral("txtParcela") + s, t.Parcela);
    } else if (endereco) {
        // Without an address the name moves down and to the left margin.
        nomeCedente->Top = endereco->Enabled ? endereco->Top - rpt::mm(3.5) : endereco->Top - rpt::mm(1.8);
        nomeCedente->Left = endereco->Enabled ? endereco->Left : rpt::mm(0.4);
    }
    escreve(QStringLiteral("txtAgenciaCodigoCedente") + s, d.agenciaCodigo);
    escreve(QStringLiteral("txtDataDocumento") + s, DataTexto(t.DataDocumento));
    escreve(QStringLiteral("txtNumeroDocumento") + s, t.NumeroDocumento);
    escreve(QStringLiteral("txtCIP") + s, d.cip);
    const bool padrao = variante_ == vPadrao;
    escreve(QStringLiteral("txtEspecieDocumento") + s, semRegistro ? QString() : padrao && d.codigo == QLatin1String("399") ? QStringLiteral("PD") : d.especie);
    escreve(QStringLiteral("txtAceite") + s, semRegistro ? QString() : t.AceiteDocumento == adSim ? QStringLiteral("S") : QStringLiteral("N"));
    // This is the day of the fill, so the same title printed again tomorrow carries a different
    // processing date.
    escreve(QStringLiteral("txtDataProcessamento") + s, semRegistro ? QString() : core::DateToStr(core::Date()));
    escreve(QStringLiteral("txtNossoNumero") + s, d.nossoNumero);
    escreve(QStringLiteral("txtUsoBanco") + s, d.usoBanco);
    // Wallet 101 of bank 033 is renamed in print alone; d_ keeps the original value.
    escreve(QStringLiteral("txtCarteira") + s, padrao && d.codigo == QLatin1String("033") && d.carteira == QLatin1String("101")
                                                    ? QStringLiteral("RCR") : d.carteira);
    escreve(QStringLiteral("txtEspecie") + s, padrao && d.codigo == QLatin1String("399") ? QStringLiteral("REAL") : QStringLiteral("R$"));
    escreve(QStringLiteral("txtQuantidade") + s, QString());
    escreve(QStringLiteral("txtValorMoeda") + s, QString());
    escreve(QStringLiteral("txtValorDocumento") + s, FormatarValor(t.ValorDocumento));
    // The delivery receipt has no memo, hence the test. Assigning the whole list replaces the
    // earlier title's lines rather than adding to them.
    if (rpt::TMemo* instrucoes = Memo(QStringLiteral("txtInstrucoes") + s))
        instrucoes->Lines = d.instrucoes;
    // The account decides who is named as responsible for the instructions: "S" names the
    // guarantor, another value the beneficiary. Variant v104 has its own shorter wording for both.
    const bool sacador = conta.BoletoResponsabilidade == QLatin1String("S");
    QString rotuloInstrucoes;
    if (variante_ == v104)
        rotuloInstrucoes = sacador ? (s == QLatin1String("2") ? QStringLiteral("Instruções (Texto de Responsabilidade do Sacador/Avalista.)")
                                                              : QStringLiteral("Instruções (Texto de Responsabilidade do Sacador/Avalista)"))
                                   : QStringLiteral("Instruções (Texto de Responsabilidade do Beneficiário)");
    else
        rotuloInstrucoes = sacador
            ? QStringLiteral("Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do Sacador/Avalista.)")
            : QStringLiteral("Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do beneficiário.)");
    escreve(QStringLiteral("lblInstrucoes") + s, rotuloInstrucoes);
    escreve(QStringLiteral("txtDescontoAbatimento") + s, valorOuVazio(t.DescontoAbatimento));
    escreve(QStringLiteral("txtValorCobrado") + s, valorOuVazio(t.ValorCobrado));
    escreve(QStringLiteral("txtOutrosAcrescimos") + s, valorOuVazio(t.ValorOutrosCreditos));
    escreve(QStringLiteral("txtOutrasDeducoes") + s, QString());
    escreve(QStringLiteral("txtMoraMulta") + s, QString());
    // Captions are normally fixed, but these two are written on each fill because the case just
    // below may have blanked them for the title before.
    escreve(QStringLiteral("lblOutrasDeducoes") + s, QStringLiteral("(-) Outras Deduções"));
    escreve(QStringLiteral("lblOutrosAcrescimos") + s, QStringLiteral("(+) Outros Acréscimos"));
    // Has to follow the general writes, as it blanks boxes they have just filled for an
    // unregistered title of bank 341.
    if (padrao && d.codigo == QLatin1String("341") && t.CobrancaRegistrada == 0) {
        for (const char* n : {"txtCarteira", "txtDescontoAbatimento", "txtValorCobrado", "txtOutrosAcrescimos",
                              "lblOutrasDeducoes", "lblOutrosAcrescimos"})
            escreve(QLatin1String(n) + s, QString());
    }
    // Payer and guarantor.
    escreve(QStringLiteral("txtSacadoNome") + s, t.Sacado.Nome.toUpper());
    // A number held with the inscription's 15 digits ("0" + a CNPJ) prints as its own 14 or 11.
    const auto inscricao = [](const QString& numero, int largura) {
        // Zeros are dropped only while the number is too long for its mask, so those that belong
        // to it survive: 000001234567890 at width 11 becomes 01234567890. A number that already
        // fits is left alone.
        QString n = numero;
        while (n.size() > largura && n.startsWith(u'0'))
            n.remove(0, 1);
        return n;
    };
    QString documento;
    // A payer registered as neither person nor company has the number printed as held, with no
    // label or mask.
    switch (t.Sacado.TipoInscricao) {
    case tiPessoaFisica: documento = QStringLiteral("CPF: ") + AplicarMascara(QStringLiteral("!000\\.000\\.000\\-00;0; "), inscricao(t.Sacado.NumeroCPFCGC, 11)); break;
    case tiPessoaJuridica: documento = QStringLiteral("CNPJ: ") + AplicarMascara(QStringLiteral("!00\\.000\\.000\\/0000\\-00;0; "), inscricao(t.Sacado.NumeroCPFCGC, 14)); break;
    case tiOutro: documento = t.Sacado.NumeroCPFCGC; break;
    }
    escreve(QStringLiteral("txtSacadoCPFCGC") + s, documento);
    const TgbEndereco& e = t.Sacado.Endereco;
    escreve(QStringLiteral("txtSacadoRuaNumeroComplemento") + s, maiusculas(e.Rua + QStringLiteral(", ") + e.Numero + QStringLiteral("   ") + e.Complemento));
    escreve(QStringLiteral("txtSacadoCEPBairroCidadeEstado") + s,
            maiusculas(AplicarMascara(QStringLiteral("00000-000;0; "), e.CEP) + QStringLiteral("    ") + e.Bairro + QStringLiteral("    ")
                       + e.Cidade + QStringLiteral("    ") + e.Estado));
    // The write-off code repeats the nosso número, check digit included when that is printed;
    // without registration it stays blank.
    escreve(QStringLiteral("txtCodigoBaixa") + s, variante_ == vSemRegistro ? QString() : d.nossoNumero);
    // The caption is written and erased together with the name, so a title without a guarantor
    // does not show an empty heading.
    if (!t.SacadoAvalista.Nome.isEmpty()) {
        escreve(QStringLiteral("lblSacadorAvalista") + s, QStringLiteral("Sacador/Avalista"));
        escreve(QStringLiteral("txtSacadorAvalista") + s, t.SacadoAvalista.Nome.toUpper());
        escreve(QStringLiteral("txtSacadorAvalistaCNPJ") + s,
                QStringLiteral("CNPJ: ") + AplicarMascara(QStringLiteral("!00\\.000\\.000\\/0000\\-00;0; "), inscricao(t.SacadoAvalista.NumeroCPFCGC, 14)));
    } else {
        for (const char* n : {"lblSacadorAvalista", "txtSacadorAvalista", "txtSacadorAvalistaCNPJ"})
            escreve(QLatin1String(n) + s, QString());
    }
    // The delivery receipt has no such label, so this write has no effect for it.
    if (variante_ == v021)
        escreve(QStringLiteral("txtChaveASBACE") + (s.isEmpty() ? QStringLiteral("1") : s), QStringLiteral("CHAVE ASBACE: ") + t.ChaveASBACE);
}

void TBoletoLayout::preencherEntrega(const TgbTitulo& t)
{
    // Runs the common fill and then replaces the beneficiary's line, so the order cannot be
    // reversed. The difference from the other parts is correspondent 637, whose tax number is left
    // out here.
    const QString s = QStringLiteral("Entrega");
    const Dados& d = d_;
    preencherParte(t, s);
    QString cedente = t.Cedente.Nome.toUpper();
    if (t.Cedente.ContaBancaria.BancoCorrespondente == QLatin1String("707"))
        cedente += QStringLiteral(" / BANCO DAYCOVAL S.A");
    else if (t.Cedente.ContaBancaria.BancoCorrespondente != QLatin1String("637"))
        cedente += InscricaoBeneficiario(t);
    escreve(QStringLiteral("txtCedente") + s, cedente);
    escreve(QStringLiteral("txtNossoNumero") + s, d.nossoNumero);
}

// ---- choosing, previewing, printing -----------------------------------------------------------

QString NomeLayout(const TgbTitulo& t)
{
    // The names returned are those CriarLayout accepts; a layout added to one function needs its
    // counterpart in the other. Bank 399 gets a layout of its own just when the title is not
    // registered, and otherwise shares the standard one.
    const QString codigo = AjustarTexto(t.Cedente.ContaBancaria.Banco.Codigo(), 3, false, QLatin1Char('0'));
    if (codigo == QLatin1String("399") && t.CobrancaRegistrada == 0)
        return QStringLiteral("TBoletoSemRegistro");
    if (codigo == QLatin1String("104"))
        return QStringLiteral("TBoleto104");
    if (codigo == QLatin1String("021"))
        return QStringLiteral("TBoleto021");
    return QStringLiteral("TBoleto");
}

std::unique_ptr<TBoletoLayout> EscolherLayout(const TgbTitulo& t) { return CriarLayout(NomeLayout(t)); }

// The name must match exactly, capitals included. An unknown name gives null, which callers
// passing a name from outside have to check, as TLayoutsBoleto does.
std::unique_ptr<TBoletoLayout> CriarLayout(const QString& nome)
{
    if (nome == QLatin1String("TBoleto")) return std::make_unique<TBoleto>(nullptr);
    if (nome == QLatin1String("TBoletoSemRegistro")) return std::make_unique<TBoletoSemRegistro>(nullptr);
    if (nome == QLatin1String("TBoleto104")) return std::make_unique<TBoleto104>(nullptr);
    if (nome == QLatin1String("TBoleto021")) return std::make_unique<TBoleto021>(nullptr);
    return nullptr;
}

// Keeps one layout for each model and refills it, so a run of many titles builds each design once.
// The reference stays usable while this object lives, but the next title of the same model
// overwrites its contents; prepare and store the pages before calling again.
TBoletoLayout& TLayoutsBoleto::Preencher(TgbTitulo& titulo, const QString& modelo)
{
    // A model given by the caller overrides the choice by bank, even where the bank has a layout
    // of its own.
    const QString nome = modelo.isEmpty() ? NomeLayout(titulo) : modelo;
    auto i = layouts_.find(nome);
    if (i == layouts_.end()) {
        auto layout = CriarLayout(nome);
        if (!layout)
            throw core::Exception(QStringLiteral("Modelo de boleto desconhecido: ") + modelo);
        i = layouts_.emplace(nome, std::move(layout)).first;
    }
    i->second->PreencherBoleto(titulo);
    return *i->second;
}

// Takes titles one at a time until the source returns null, so they need not all be in memory.
// Each is filled, prepared and added before the next is fetched, as the layouts are shared. An
// error in one title, such as an invalid nosso número, ends the run.
void GerarPDFTitulos(const std::function<TgbTitulo*()>& proximo, const QString& arquivo, const QString& modelo)
{
    rpt::TPdfFile pdf(arquivo, QStringLiteral("Boletos"));
    TLayoutsBoleto layouts;
    while (TgbTitulo* t = proximo())
        pdf.Add(layouts.Preencher(*t, modelo).Prepare());
    pdf.Close();
}

// Feeds the list to the version above, where null means the end; a null entry in the list
// therefore stops the run at that point.
void GerarPDFTitulos(const std::vector<TgbTitulo*>& titulos, const QString& arquivo, const QString& modelo)
{
    std::size_t i = 0;
    GerarPDFTitulos([&]() { return i < titulos.size() ? titulos[i++] : nullptr; }, arquivo, modelo);
}

void TgbTitulo::Imprimir()
{
    // A new layout serves each printing. It has to stay alive until the spooler has been given the
    // pages, which are read from it.
    auto layout = EscolherLayout(*this);
    layout->PreencherBoleto(*this);
    layout->Prepare();
    rpt::Spooler().PrintPages(layout->Pages(), layout->PrinterName, layout->Title);
}

QImage TgbTitulo::ImagemBoleto()
{
    // The standard layout is used for every bank here, without consulting NomeLayout.
    TBoleto layout(nullptr);
    layout.PreencherBoleto(*this);
    const rpt::TPreparedReport& paginas = layout.Prepare();
    // The image takes its size from the first page, at one pixel per report unit, and later pages
    // are not drawn.
    const QSizeF tamanho = paginas.front().size;
    QImage imagem(int(tamanho.width()), int(tamanho.height()), QImage::Format_RGB32);
    imagem.fill(Qt::white);
    {
        // The inner block ends the painter before the image is converted, so the drawing is
        // complete when its pixels are read.
        QPainter p(&imagem);
        rpt::DrawPage(p, paginas.front(), 1.0);
    }
    // A plain threshold makes each pixel black or white with no dither pattern, which keeps the
    // edges of the bars sharp.
    return imagem.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::ThresholdDither);
}

QImage TgbTitulo::ImagemFichaCompensacao()
{
    const QImage boleto = ImagemBoleto();
    // The cut is made at fixed pixels of the page drawn by ImagemBoleto, so a change in the band
    // heights or in the drawing scale has to be matched here. The minimum of one row keeps the
    // image valid when the page is shorter.
    QImage ficha(boleto.width(), std::max(1, boleto.height() - 719), QImage::Format_RGB32);
    ficha.fill(Qt::white);
    QPainter p(&ficha);
    // A QRect made from two points includes both corners, so columns 35 to 762 are 728 pixels,
    // stretched over the full width of the result.
    p.drawImage(QRect(0, 0, ficha.width(), ficha.height()), boleto,
                QRect(QPoint(35, 720), QPoint(762, boleto.height() - 1)));
    return ficha;
}

// Drawn here with the layouts, which a program of the codes alone does not link.
QImage TgbCobCodBar::Imagem() const
{
    int largura = 0;
    // Barras returns the bars and sets largura to their total width, which becomes the image width
    // at one pixel per module.
    const auto barras = Barras(largura);
    if (barras.empty())
        return {};   // no bars to draw: a zero-wide image
    // A one-bit image stores palette indexes, not colours: 0 is made white and 1 black, and both
    // the fill and setPixel below pass those indexes.
    QImage imagem(largura, 50, QImage::Format_Mono);
    imagem.setColor(0, qRgb(255, 255, 255));
    imagem.setColor(1, qRgb(0, 0, 0));
    imagem.fill(0);
    // Each pair is a bar's first column and its width: a bar at 10 of width 3 paints columns 10,
    // 11 and 12 over all 50 rows. The spaces between bars are left as the background.
    for (const auto& [x, w] : barras)
        for (int dx = 0; dx < w; ++dx)
            for (int y = 0; y < 50; ++y)
                imagem.setPixel(x + dx, y, 1);
    return imagem;
}

} // namespace boletos
