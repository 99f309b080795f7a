/*
 * Turns a report layout into text and back. Leitor reads the text line by line and descends
 * through reports, groups, bands and printables, each closed by its own "end"; Escritor walks the
 * same tree and indents it. The two must agree on class names, property names and units, as the
 * reader refuses what it does not know. Lengths are millimetres in the text and report units in
 * memory, and data sets appear by the names they have in the pipelines map. An error anywhere in
 * reading becomes an ETemplateError with its line number, and LoadTemplate then empties the
 * report.
 */
#include "platform/report/ReportTemplate.h"

#include <QBuffer>
#include <QImageReader>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace rpt {

namespace {

// Report units are 96 to the inch, so 25.4 mm are 96 units. Both directions use this one factor.
constexpr double kUnidadesPorMm = 96.0 / 25.4;

// The bands a report lists itself; a group's header and footer are written inside the group.
const std::pair<TBandType, const char*> kBandas[] = {{rbTitle, "Title"},     {rbPageHeader, "PageHeader"},
                                                     {rbColumnHeader, "ColumnHeader"}, {rbDetail, "Detail"},
                                                     {rbSummary, "Summary"}, {rbPageFooter, "PageFooter"}};
// A picture kept in a layout: PNG, no larger than a page at print resolution.
constexpr int kLadoMaximoImagem = 4000;

// Trailing zeros and a bare point are dropped: 96 units give "25.40" and then "25.4", while 0
// gives "0.00" and then "0". The loop stops at the point, so "100.00" ends as "100" and not "1".
QString numero(double unidades)
{
    // Millimetres to two places: a designer's grid, and the same text after a reload.
    QString t = QString::number(std::round(unidades / kUnidadesPorMm * 100) / 100, 'f', 2);
    while (t.endsWith(u'0'))
        t.chop(1);
    if (t.endsWith(u'.'))
        t.chop(1);
    return t;
}

// Wraps the text in single quotes and doubles those inside it, the form proxima() takes apart
// again: D'Or is written as 'D''Or'.
QString texto(const QString& t)
{
    return u'\'' + QString(t).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// ---- reading ----------------------------------------------------------------------------------

class Leitor {
public:
    Leitor(const QString& text, const TPipelines& pipelines) : pipelines_(pipelines)
    {
        linhas_ = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n');
    }

    // Only the first two words of the heading are checked; the report's name after them is not
    // read. After the closing "end" nothing but blank lines may follow.
    void relatorio(TReport& report)
    {
        const QStringList cabeca = proxima();
        if (cabeca.size() < 2 || cabeca[0] != u"object" || cabeca[1] != u"TReport")
            falha(QStringLiteral("esperado \"object TReport\""));
        corpoRelatorio(report);
        while (n_ < linhas_.size())
            if (!linhas_[n_++].trimmed().isEmpty())
                falha(QStringLiteral("texto após o fim do relatório"));
    }

private:
    // n_ has already moved past the line just read, so it equals that line's number counted from
    // 1. Being noreturn, this can end functions that must return a value.
    [[noreturn]] void falha(const QString& motivo) const
    {
        throw ETemplateError(QStringLiteral("Linha %1: %2").arg(n_).arg(motivo));
    }

    // The next line that is not blank, cut into words; a quoted text is one word (quotes kept).
    QStringList proxima()
    {
        while (n_ < linhas_.size()) {
            const QString linha = linhas_[n_++].trimmed();
            if (linha.isEmpty())
                continue;
            QStringList palavras;
            for (qsizetype i = 0; i < linha.size();) {
                if (linha[i].isSpace()) {
                    ++i;
                } else if (linha[i] == u'\'') {
                    // Only the opening quote is kept, as the mark of a quoted word: 'D''Or'
                    // becomes the word 'D'Or. That mark also keeps a quoted 'end' from being taken
                    // for the keyword.
                    QString t(u'\'');
                    qsizetype j = i + 1;
                    for (;; ++j) {
                        if (j >= linha.size())
                            falha(QStringLiteral("texto sem aspas de fim"));
                        if (linha[j] == u'\'') {
                            // Two quotes in a row stand for one and the text goes on; a single one
                            // closes it.
                            if (j + 1 < linha.size() && linha[j + 1] == u'\'') {
                                t += u'\'';
                                ++j;
                                continue;
                            }
                            break;
                        }
                        t += linha[j];
                    }
                    palavras << t;
                    i = j + 1;
                } else {
                    qsizetype j = i;
                    while (j < linha.size() && !linha[j].isSpace())
                        ++j;
                    palavras << linha.mid(i, j - i);
                    i = j;
                }
            }
            // Blank lines were skipped, so the list has at least one word and callers may use
            // p[0]. Later words can be missing, which is why they are read with value(), giving an
            // empty string.
            return palavras;
        }
        falha(QStringLiteral("fim do texto antes de \"end\""));
    }

    // Expects exactly name, sign and one quoted word, and takes off the opening quote. Callers
    // check the "=" themselves.
    QString valorTexto(const QStringList& p)
    {
        if (p.size() != 3 || !p[2].startsWith(u'\''))
            falha(QStringLiteral("%1 espera um texto entre aspas").arg(p.value(0)));
        return p[2].mid(1);
    }

    double valorMm(const QStringList& p)
    {
        bool ok = false;
        const double v = p.size() == 3 ? p[2].toDouble(&ok) : 0;
        if (!ok || !std::isfinite(v) || v < -10000 || v > 10000)
            falha(QStringLiteral("%1 espera um número de milímetros").arg(p.value(0)));
        return v * kUnidadesPorMm;
    }

    db::TDataSet* pipeline(const QStringList& p)
    {
        const QString nome = valorTexto(p);
        // Tested with contains() because value() alone would give null for an unknown name, which
        // could not be told from a name registered with a null data set.
        if (!pipelines_.contains(nome))
            falha(QStringLiteral("fonte de dados desconhecida: ") + nome);
        return pipelines_.value(nome);
    }

    void corpoRelatorio(TReport& report)
    {
        // Width and height come on separate lines in either order, so they are gathered here and
        // judged after "end". The size starts out as -1 by -1, so a missing one fails the test for
        // being above 0.
        QSizeF papel;
        for (;;) {
            const QStringList p = proxima();
            if (p == QStringList{QStringLiteral("end")})
                break;
            if (p.value(0) == u"object") {
                if (p.value(1) == u"TGroup")
                    grupo(report, p.value(2));
                else if (p.value(1) == u"TBand")
                    banda(report, p.value(2));
                else
                    falha(QStringLiteral("um relatório tem bandas e grupos, não ") + p.value(1));
                continue;
            }
            if (p.value(1) != u"=")
                falha(QStringLiteral("esperado \"propriedade = valor\""));
            const QString& nome = p[0];
            if (nome == u"DataPipeline")
                report.SetDataSet(pipeline(p));
            else if (nome == u"PaperWidth")
                papel.setWidth(valorMm(p));
            else if (nome == u"PaperHeight")
                papel.setHeight(valorMm(p));
            else if (nome == u"LeftMargin")
                report.LeftMargin = valorMm(p);
            else if (nome == u"TopMargin")
                report.TopMargin = valorMm(p);
            else if (nome == u"RightMargin")
                report.RightMargin = valorMm(p);
            else if (nome == u"BottomMargin")
                report.BottomMargin = valorMm(p);
            else if (nome == u"Title")
                report.Title = valorTexto(p);
            else
                falha(QStringLiteral("propriedade desconhecida do relatório: ") + nome);
        }
        // With neither given, the report's paper size stays as it was. One alone, such as
        // PaperWidth = 210 without a height, is an error.
        if (papel.width() > 0 && papel.height() > 0)
            report.PaperSize = papel;
        else if (papel.width() > 0 || papel.height() > 0)
            falha(QStringLiteral("o papel precisa de largura e altura"));
    }

    // The report becomes the owner of the new band. A type given twice makes two bands; only
    // inside a group is repetition refused.
    void banda(TReport& report, const QString& tipo)
    {
        const auto* b = std::find_if(std::begin(kBandas), std::end(kBandas),
                                     [&](const auto& k) { return tipo == QLatin1String(k.second); });
        if (b == std::end(kBandas))
            falha(QStringLiteral("banda desconhecida: ") + tipo);
        corpoBanda(report, *new TBand(&report, b->first));
    }

    // Relies on a new group already having its header and footer, since the text only fills them
    // in. One the text leaves out stays as the group made it.
    void grupo(TReport& report, const QString& nome)
    {
        auto* g = new TGroup(&report);
        g->SetName(nomeValido(nome));
        bool cabeca = false, rodape = false;
        for (;;) {
            const QStringList p = proxima();
            if (p == QStringList{QStringLiteral("end")})
                break;
            if (p.value(0) == u"object") {
                if (p.value(1) != u"TBand" || (p.value(2) != u"GroupHeader" && p.value(2) != u"GroupFooter"))
                    falha(QStringLiteral("um grupo tem as bandas GroupHeader e GroupFooter"));
                // Refers to whichever of the two flags belongs to this band, so one test and one
                // assignment serve both.
                bool& vista = p.value(2) == u"GroupHeader" ? cabeca : rodape;
                if (vista)
                    falha(QStringLiteral("banda repetida no grupo: ") + p.value(2));
                vista = true;
                corpoBanda(report, p.value(2) == u"GroupHeader" ? *g->Header() : *g->Footer());
                continue;
            }
            if (p.value(1) != u"=")
                falha(QStringLiteral("esperado \"propriedade = valor\""));
            if (p[0] == u"BreakField")
                g->BreakField = valorTexto(p);
            else
                falha(QStringLiteral("propriedade desconhecida do grupo: ") + p[0]);
        }
        // Can only be checked at the end, because BreakField may come after the bands.
        if (g->BreakField.isEmpty())
            falha(QStringLiteral("o grupo %1 precisa de BreakField").arg(nome));
    }

    // Letters, digits and underscores, not starting with a digit, up to 64 characters. No spaces
    // or quotes are possible, so a name is always one word in the text.
    QString nomeValido(const QString& nome)
    {
        static const QRegularExpression valido(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,63}$"));
        if (!valido.match(nome).hasMatch())
            falha(QStringLiteral("nome inválido: ") + nome);
        return nome;
    }

    void corpoBanda(TReport& report, TBand& banda)
    {
        // Sub-reports nest, each a band deeper: a bound keeps a hostile text from exhausting the stack.
        if (++profundidade_ > 16)
            falha(QStringLiteral("sub-relatórios aninhados demais"));
        // Lowers the depth on every way out, by return or by exception, so bands side by side do
        // not add up.
        struct Sai {
            int& n;
            ~Sai() { --n; }
        } sai{profundidade_};
        TBand* band = &banda;
        for (;;) {
            const QStringList p = proxima();
            if (p == QStringList{QStringLiteral("end")})
                return;
            if (p.value(0) == u"object") {
                objeto(report, *band, p.value(1), p.value(2));
                continue;
            }
            if (p.value(1) != u"=")
                falha(QStringLiteral("esperado \"propriedade = valor\""));
            if (p[0] == u"Height")
                band->Height = valorMm(p);
            else if (p[0] == u"NewPageEachRecord")
                band->NewPageEachRecord = valorSimNao(p);
            else
                falha(QStringLiteral("propriedade desconhecida da banda: ") + p[0]);
        }
    }

    bool valorSimNao(const QStringList& p)
    {
        if (p.size() == 3 && (p[2] == u"True" || p[2] == u"False"))
            return p[2] == u"True";
        falha(QStringLiteral("%1 espera True ou False").arg(p.value(0)));
    }

    // Makes the printable from its class name, which has to be spelled as ClassName() gives it,
    // since that is what Escritor writes. A new printable class must be added here to be readable.
    void objeto(TReport& report, TBand& band, const QString& classe, const QString& nome)
    {
        TPrintable* item = nullptr;
        if (classe == u"TLabel")
            item = new TLabel(&report);
        else if (classe == u"TDBText")
            item = new TDBText(&report);
        else if (classe == u"TDBMemo")
            item = new TDBMemo(&report);
        else if (classe == u"TShape")
            item = new TShape(&report);
        else if (classe == u"TSysData")
            item = new TSysData(&report);
        else if (classe == u"TSubReport")
            item = new TSubReport(&report);
        else if (classe == u"TImage")
            item = new TImage(&report);
        else if (classe == u"TDBBarCode")
            item = new TDBBarCode(&report);
        else
            falha(QStringLiteral("objeto desconhecido: ") + classe);
        item->SetName(nomeValido(nome));
        item->SetParent(&band);
        for (;;) {
            const QStringList p = proxima();
            if (p == QStringList{QStringLiteral("end")})
                return;
            if (p.value(0) == u"object") {
                auto* sub = dynamic_cast<TSubReport*>(item);
                if (!sub || (p.value(1) != u"TBand" && p.value(1) != u"TGroup"))
                    falha(QStringLiteral("só um sub-relatório tem bandas e grupos"));
                // Bands inside a sub-report belong to its child report, not to the report being
                // read; this is where the recursion through corpoBanda happens.
                if (p.value(1) == u"TGroup")
                    grupo(*sub->ChildReport(), p.value(2));
                else
                    banda(*sub->ChildReport(), p.value(2));
                continue;
            }
            if (p.value(1) != u"=")
                falha(QStringLiteral("esperado \"propriedade = valor\""));
            propriedade(*item, p);
        }
    }

    // The common properties are tried first, then those of the item's class. A pointer declared in
    // one condition stays in scope in the later branches, so d, sd and im are tested again without
    // a new cast. A property the class does not have ends in the last branch as an error.
    void propriedade(TPrintable& item, const QStringList& p)
    {
        const QString& nome = p[0];
        if (nome == u"Left")
            item.Left = valorMm(p);
        else if (nome == u"Top")
            item.Top = valorMm(p);
        else if (nome == u"Width")
            item.Width = valorMm(p);
        else if (nome == u"Height")
            item.Height = valorMm(p);
        else if (nome == u"Alignment") {
            const QString a = p.value(2);
            if (a == u"Left")
                item.Alignment = taLeftJustify;
            else if (a == u"Right")
                item.Alignment = taRightJustify;
            else if (a == u"Center")
                item.Alignment = taCenter;
            else
                falha(QStringLiteral("alinhamento desconhecido: ") + a);
        } else if (nome == u"Font") {
            // Takes a quoted family, a whole number of points and then any styles, as in 'Courier
            // New' 10 Bold. Styles start at the fifth word.
            if (p.size() < 4 || !p[2].startsWith(u'\''))
                falha(QStringLiteral("Font espera família e tamanho"));
            bool ok = false;
            const int tamanho = p[3].toInt(&ok);
            if (!ok || tamanho < 1 || tamanho > 200)
                falha(QStringLiteral("tamanho de fonte inválido: ") + p[3]);
            QFont f(p[2].mid(1));
            f.setPointSize(tamanho);
            for (qsizetype i = 4; i < p.size(); ++i) {
                if (p[i] == u"Bold")
                    f.setBold(true);
                else if (p[i] == u"Italic")
                    f.setItalic(true);
                else
                    falha(QStringLiteral("estilo de fonte desconhecido: ") + p[i]);
            }
            item.Font = f;
        } else if (auto* l = dynamic_cast<TLabel*>(&item); l && nome == u"Caption") {
            l->Caption = valorTexto(p);
            // Turned off so that the label keeps the size the layout gives it.
            l->AutoSize = false;
        } else if (auto* d = dynamic_cast<TDBText*>(&item); d && nome == u"DataField") {
            d->DataField = valorTexto(p);
        } else if (d && nome == u"DataPipeline") {
            d->DataSet = pipeline(p);
        } else if (auto* s = dynamic_cast<TSubReport*>(&item); s && nome == u"DataPipeline") {
            s->ChildReport()->SetDataSet(pipeline(p));
        } else if (auto* sh = dynamic_cast<TShape*>(&item); sh && nome == u"Shape") {
            const QString f = p.value(2);
            // falha() throws, so the value after the comma is never used; it only gives the last
            // branch a matching type. The choice of Data below does the same.
            sh->Shape = f == u"HorLine" ? stHorLine : f == u"VertLine" ? stVertLine : f == u"Rectangle" ? stRectangle
                                                                                                     : (falha(QStringLiteral("forma desconhecida: ") + f), stHorLine);
        } else if (auto* sd = dynamic_cast<TSysData*>(&item); sd && nome == u"Data") {
            const QString k = p.value(2);
            sd->Data = k == u"Date" ? sdDate : k == u"Time" ? sdTime : k == u"DateTime" ? sdDateTime
                     : k == u"PageNumber" ? sdPageNumber : k == u"PageCount" ? sdPageCount : k == u"PageNofM" ? sdPageNofM
                     : (falha(QStringLiteral("dado desconhecido: ") + k), sdDate);
        } else if (sd && nome == u"Text") {
            sd->Text = valorTexto(p);
        } else if (auto* bc = dynamic_cast<TDBBarCode*>(&item); bc && nome == u"BarCodeType") {
            const QString tipo = valorTexto(p);
            if (tipo == u"Int2of5")
                bc->BarCodeType = bcInt2of5;
            else if (tipo == u"Code128")
                bc->BarCodeType = bcCode128;
            else
                falha(QStringLiteral("código de barras desconhecido: ") + tipo);
        } else if (auto* im = dynamic_cast<TImage*>(&item); im && nome == u"Picture") {
            im->Picture = imagem(valorTexto(p));
        } else if (im && nome == u"Smooth") {
            im->Smooth = valorSimNao(p);
        } else {
            falha(QStringLiteral("propriedade desconhecida de %1: %2").arg(QString(item.ClassName()), nome));
        }
    }

    QImage imagem(const QString& base64)
    {
        const auto bytes = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // An empty text decodes without error, so it has to be refused separately.
        if (!bytes || base64.isEmpty())
            falha(QStringLiteral("Picture espera uma imagem PNG em base 64"));
        QByteArray dados = *bytes;
        QBuffer buffer(&dados);
        // The reader opens the buffer itself. With the format named and detection from content
        // off, only PNG is tried.
        QImageReader leitor(&buffer, "png");
        leitor.setDecideFormatFromContent(false);
        // The size is read from the header first, so that a hostile text cannot make it allocate much.
        const QSize tamanho = leitor.size();
        if (!tamanho.isValid() || tamanho.width() > kLadoMaximoImagem || tamanho.height() > kLadoMaximoImagem)
            falha(QStringLiteral("imagem ilegível ou maior que %1 pontos").arg(kLadoMaximoImagem));
        QImage img = leitor.read();
        if (img.isNull())
            falha(QStringLiteral("imagem ilegível: ") + leitor.errorString());
        return img.convertToFormat(QImage::Format_ARGB32);
    }

    const TPipelines& pipelines_;
    QStringList linhas_;
    qsizetype n_ = 0;
    int profundidade_ = 0;
};

// Takes out groups, bands and printables but leaves the report itself. Both loops end only because
// deleting a group or band removes it from the report's list.
void limpa(TReport& report)
{
    while (!report.Groups().empty())
        delete report.Groups().back();
    while (!report.Bands().empty()) {
        TBand* b = report.Bands().back();
        // Copied because deleting a printable can change the band's own list while it is being
        // walked.
        const std::vector<TPrintable*> itens = b->Printables();
        for (TPrintable* p : itens)
            delete p;
        delete b;
    }
}

// ---- writing ----------------------------------------------------------------------------------

class Escritor {
public:
    explicit Escritor(const TPipelines& pipelines)
    {
        // Turned round to look names up by data set. If two names share one data set, only the one
        // inserted last is written.
        for (auto it = pipelines.begin(); it != pipelines.end(); ++it)
            nomes_.insert(it.value(), it.key());
    }

    void relatorio(const TReport& r, const QString& nome, int nivel)
    {
        linha(nivel, QStringLiteral("object TReport ") + (nome.isEmpty() ? QStringLiteral("Relatorio") : nome));
        corpo(r, nivel + 1, true);
        linha(nivel, QStringLiteral("end"));
    }

    QStringList linhas;

private:
    void linha(int nivel, const QString& t) { linhas << QString(nivel * 2, u' ') + t; }

    void pipeline(int nivel, db::TDataSet* ds)
    {
        // A data set without a name in the pipelines is left out without an error, and so is null;
        // the layout then reads back with no pipeline at that place.
        if (ds && nomes_.contains(ds))
            linha(nivel, QStringLiteral("DataPipeline = ") + texto(nomes_.value(ds)));
    }

    // Serves both the main report and the child of a sub-report. Title, paper and margins are
    // written only for the main one, since the reader would refuse them inside a TSubReport.
    void corpo(const TReport& r, int nivel, bool principal)
    {
        pipeline(nivel, r.DataSet());
        if (principal) {
            if (!r.Title.isEmpty())
                linha(nivel, QStringLiteral("Title = ") + texto(r.Title));
            // An unset paper size is left out; the reader accepts that, but not half of one.
            if (r.PaperSize.isValid()) {
                linha(nivel, QStringLiteral("PaperWidth = ") + numero(r.PaperSize.width()));
                linha(nivel, QStringLiteral("PaperHeight = ") + numero(r.PaperSize.height()));
            }
            linha(nivel, QStringLiteral("LeftMargin = ") + numero(r.LeftMargin));
            linha(nivel, QStringLiteral("TopMargin = ") + numero(r.TopMargin));
            linha(nivel, QStringLiteral("RightMargin = ") + numero(r.RightMargin));
            linha(nivel, QStringLiteral("BottomMargin = ") + numero(r.BottomMargin));
        }
        for (const TBand* b : r.Bands()) {
            const auto* k = std::find_if(std::begin(kBandas), std::end(kBandas),
                                         [&](const auto& x) { return x.first == b->BandType(); });
            // Types missing from kBandas, such as group headers and footers, are passed over here
            // and written inside their group below.
            if (k != std::end(kBandas))
                banda(*b, QLatin1String(k->second), nivel);
        }
        for (const TGroup* g : r.Groups()) {
            linha(nivel, QStringLiteral("object TGroup ") + g->Name());
            linha(nivel + 1, QStringLiteral("BreakField = ") + texto(g->BreakField));
            if (g->Header())
                banda(*g->Header(), QStringLiteral("GroupHeader"), nivel + 1);
            if (g->Footer())
                banda(*g->Footer(), QStringLiteral("GroupFooter"), nivel + 1);
            linha(nivel, QStringLiteral("end"));
        }
    }

    void banda(const TBand& b, const QString& tipo, int nivel)
    {
        linha(nivel, QStringLiteral("object TBand ") + tipo);
        linha(nivel + 1, QStringLiteral("Height = ") + numero(b.Height));
        // Written only when set, so its absence reads back as the value a new band starts with.
        // Alignment, Smooth and Text below follow the same idea.
        if (b.NewPageEachRecord)
            linha(nivel + 1, QStringLiteral("NewPageEachRecord = True"));
        for (const TPrintable* p : b.Printables())
            objeto(*p, nivel + 1);
        linha(nivel, QStringLiteral("end"));
    }

    void objeto(const TPrintable& p, int nivel)
    {
        linha(nivel, QStringLiteral("object %1 %2").arg(QString(p.ClassName()), p.Name()));
        const int n = nivel + 1;
        linha(n, QStringLiteral("Left = ") + numero(p.Left));
        linha(n, QStringLiteral("Top = ") + numero(p.Top));
        linha(n, QStringLiteral("Width = ") + numero(p.Width));
        linha(n, QStringLiteral("Height = ") + numero(p.Height));
        if (p.Alignment != taLeftJustify)
            linha(n, QStringLiteral("Alignment = ") + (p.Alignment == taRightJustify ? QStringLiteral("Right") : QStringLiteral("Center")));
        // Sizes go out in whole points, as the reader takes only integers. A font measured in
        // pixels has no point size and is written as 10.
        linha(n, QStringLiteral("Font = %1 %2%3%4")
                     .arg(texto(p.Font.family()))
                     .arg(p.Font.pointSize() > 0 ? p.Font.pointSize() : 10)
                     .arg(p.Font.bold() ? QStringLiteral(" Bold") : QString(),
                          p.Font.italic() ? QStringLiteral(" Italic") : QString()));
        // These tests are separate, not a chain, so an object whose class derives from another
        // gets the properties of both.
        if (const auto* l = dynamic_cast<const TLabel*>(&p))
            linha(n, QStringLiteral("Caption = ") + texto(l->Caption));
        if (const auto* d = dynamic_cast<const TDBText*>(&p)) {
            pipeline(n, d->DataSet);
            linha(n, QStringLiteral("DataField = ") + texto(d->DataField));
        }
        if (const auto* bc = dynamic_cast<const TDBBarCode*>(&p))
            linha(n, QStringLiteral("BarCodeType = ") + texto(bc->BarCodeType == bcCode128 ? QStringLiteral("Code128")
                                                                                           : QStringLiteral("Int2of5")));
        if (const auto* im = dynamic_cast<const TImage*>(&p)) {
            if (!im->Picture.isNull()) {
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                // The picture becomes PNG and then base 64, which has neither quotes nor spaces
                // and so fits on one line as a single quoted word.
                im->Picture.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG");
                linha(n, QStringLiteral("Picture = ") + texto(QString::fromLatin1(png.toBase64())));
            }
            if (!im->Smooth)
                linha(n, QStringLiteral("Smooth = False"));
        }
        if (const auto* s = dynamic_cast<const TShape*>(&p))
            linha(n, QStringLiteral("Shape = ")
                         + QLatin1String(s->Shape == stHorLine ? "HorLine" : s->Shape == stVertLine ? "VertLine" : "Rectangle"));
        if (const auto* sd = dynamic_cast<const TSysData*>(&p)) {
            // Indexed by the value of Data, so the names must stand in the order of its
            // enumeration. They must also match the words propriedade() compares with.
            static const char* const dados[] = {"Date", "Time", "DateTime", "PageNumber", "PageCount", "PageNofM"};
            linha(n, QStringLiteral("Data = ") + QLatin1String(dados[sd->Data]));
            if (!sd->Text.isEmpty())
                linha(n, QStringLiteral("Text = ") + texto(sd->Text));
        }
        // The child report's body sits directly inside the sub-report's own object, with no
        // "object TReport" line, and shares its "end".
        if (const auto* s = dynamic_cast<const TSubReport*>(&p))
            corpo(*s->ChildReport(), n, false);
        linha(nivel, QStringLiteral("end"));
    }

    QHash<db::TDataSet*, QString> nomes_;
};

} // namespace

// The old layout is removed before reading, so a failed load does not bring it back: the report
// ends up without bands and groups, and the exception goes on to the caller. Margins, title and
// data set are not reset first, so those the text does not mention keep their former values.
void LoadTemplate(TReport& report, const QString& text, const TPipelines& pipelines)
{
    limpa(report);
    // Reset by hand because the reader sets a paper size only when the text has one; otherwise the
    // previous layout's paper would stay.
    report.PaperSize = QSizeF();
    try {
        Leitor(text, pipelines).relatorio(report);
    } catch (...) {
        limpa(report);
        throw;
    }
}

// Leaves the report untouched. Without a name it is written as "Relatorio", which loses nothing on
// loading, as the reader does not use that word.
QString SaveTemplate(const TReport& report, const TPipelines& pipelines)
{
    Escritor e(pipelines);
    e.relatorio(report, report.Name(), 0);
    return e.linhas.join(u'\n') + u'\n';
}

} // namespace rpt
