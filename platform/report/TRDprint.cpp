/*
 * Collects texts placed by line and column on a character grid, page by page, and turns them into
 * ESC/P bytes for a matrix printer, plain text lines, or drawn pages for the screen and PDF.
 * Abrir() fixes the grid and starts the first page, the writing methods add to the last page, and
 * Fechar() closes the document and prints it, after a preview if one is wanted. The byte and drawn
 * forms both take a text's horizontal start from inicio(), which keeps screen and paper aligned.
 * The finished bytes go to a file, a print queue or a device, as imprime() decides.
 */
#include "platform/report/TRDprint.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>
#include <cmath>

#include "core/Exceptions.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TForm.h"

namespace rpt {

namespace {

constexpr char ESC = '\x1b';

TFilaSistemaImpressao filaSistema;
// Null means the system queue above is in use. The pointer is only borrowed, so whoever sets it
// keeps the object alive while it is set.
TFilaImpressaoMatricial* filaAtual = nullptr;

// Where a text starts and how wide it is, in inches from the left edge of the grid.
double inicio(const TTextoMatricial& t, TTamanhoFonte padrao)
{
    // Columns are counted in the document's default pitch, whatever the text's own font: column 11
    // at 10 characters per inch starts at 1.0 inch.
    if (!t.direita)
        return (t.coluna - 1) / double(padrao);
    // For a right-aligned text the column is its last cell, and its width follows its own font.
    // Five characters at 20 per inch ending in column 40 of a 10 per inch grid start at 4.0 - 0.25
    // = 3.75 inches. A text too long for the space starts at the left edge and so ends past its
    // column.
    return std::max(0.0, t.coluna / double(padrao) - t.texto.size() / double(t.fonte));
}

// The grid cell a text starts in, for the plain-text view of a page.
int colunaInicial(const TTextoMatricial& t)
{
    // Here each character takes one cell whatever its font: three characters ending in column 10
    // start in 8. The result can be below 1, which Texto() allows for.
    return t.direita ? t.coluna - int(t.texto.size()) + 1 : t.coluna;
}

// Both the pitch and the condensed state are sent each time, so the result does not depend on the
// font selected before.
QByteArray selecionaFonte(TTamanhoFonte fonte)
{
    // Pica or elite pitch, then condensed on or off: 10 = pica, 12 = elite, 17 = condensed pica,
    // 20 = condensed elite.
    QByteArray b;
    b += ESC;
    b += (fonte == S12cpp || fonte == S20cpp) ? 'M' : 'P';
    b += (fonte == S17cpp || fonte == S20cpp) ? '\x0f' : '\x12';
    return b;
}

// The printer works in 1/60 inch from the left margin.
QByteArray posicaoAbsoluta(double polegadas)
{
    // The position goes out as two bytes, low one first: 5 inches is 300 units, sent as 44 and 1.
    const int n = int(std::lround(polegadas * 60.0));
    QByteArray b;
    b += ESC;
    b += '$';
    b += char(n % 256);
    b += char(n / 256);
    return b;
}

QByteArray bytesTexto(const QString& texto)
{
    // Plain ASCII after the accents were removed; otherwise Latin-1, the printer's international
    // character set.
    return texto.toLatin1();
}

// The preview: the pages on screen, one at a time, with navigation and, when the document lets it,
// a print button that sends them as they are.
class TRDprintPreview : public ui::TForm {
    NORIX_CLASS(TRDprintPreview, ui::TForm)
public:
    TRDprintPreview(core::TComponent* owner, TRDprint& documento) : ui::TForm(owner), documento_(documento)
    {
        SetName(QStringLiteral("RDprintPreview"));
        SetCaption(QStringLiteral("Rdprint Preview - ") + documento.Titulo);
        SetClientWidth(900);
        SetClientHeight(640);
        SetPosition(ui::poScreenCenter);
        Barra = new ui::TPanel(this);
        Barra->SetName(QStringLiteral("Barra"));
        Barra->SetParent(this);
        Barra->SetCaption(QString());
        Barra->SetHeight(34);
        Barra->SetAlign(ui::alTop);
        // The helper below holds this by reference and moves it on by the button's width plus 4,
        // so creation order is the order on the bar: 4, 40, 76 and so on.
        int left = 4;
        const auto botao = [&](const QString& nome, const QString& caption, int largura) {
            auto* b = new ui::TSpeedButton(this);
            b->SetName(nome);
            b->SetParent(Barra);
            b->SetCaption(caption);
            b->SetBounds(left, 4, largura, 26);
            left += largura + 4;
            return b;
        };
        B_Primeira = botao(QStringLiteral("B_Primeira"), QStringLiteral("<<"), 32);
        B_Anterior = botao(QStringLiteral("B_Anterior"), QStringLiteral("<"), 32);
        B_Proxima = botao(QStringLiteral("B_Proxima"), QStringLiteral(">"), 32);
        B_Ultima = botao(QStringLiteral("B_Ultima"), QStringLiteral(">>"), 32);
        B_Imprimir = botao(QStringLiteral("B_Imprimir"), QStringLiteral("Imprimir"), 80);
        B_Fechar = botao(QStringLiteral("B_Fechar"), QStringLiteral("Fechar"), 80);
        LbPagina = new ui::TLabel(this);
        LbPagina->SetName(QStringLiteral("LbPagina"));
        LbPagina->SetParent(Barra);
        LbPagina->SetBounds(left + 8, 10, 160, 17);
        Viewer = new TReportViewer(this);
        Viewer->SetName(QStringLiteral("Viewer"));
        Viewer->SetParent(this);
        Viewer->SetAlign(ui::alClient);
        // Connected before the pages are set, since SetPages() already changes the status.
        Viewer->OnStatusChange = [this](core::TObject*) { LbPagina->SetCaption(Viewer->Status()); };
        B_Primeira->OnClick = [this](core::TObject*) { Viewer->FirstPage(); };
        B_Anterior->OnClick = [this](core::TObject*) { Viewer->PriorPage(); };
        B_Proxima->OnClick = [this](core::TObject*) { Viewer->NextPage(); };
        B_Ultima->OnClick = [this](core::TObject*) { Viewer->LastPage(); };
        B_Imprimir->SetEnabled(documento.PreviewBotaoImprimir);
        B_Imprimir->OnClick = [this](core::TObject*) {
            // Fechar() looks at this flag and not at the modal result, so leaving the window in
            // any other way counts as a cancel.
            Imprimiu = true;
            SetModalResult(ui::mrOk);
        };
        B_Fechar->OnClick = [this](core::TObject*) { SetModalResult(ui::mrCancel); };
        // Kept as a member because the viewer stores only the address of the list; a local one
        // would be gone when the window paints.
        paginas_ = documento.PaginasPreparadas();
        Viewer->SetZoomSetting(zsPageWidth);
        Viewer->SetPages(&paginas_);
        LbPagina->SetCaption(Viewer->Status());
    }

    ui::TPanel* Barra;
    ui::TSpeedButton *B_Primeira, *B_Anterior, *B_Proxima, *B_Ultima, *B_Imprimir, *B_Fechar;
    ui::TLabel* LbPagina;
    TReportViewer* Viewer;
    bool Imprimiu = false;

private:
    TRDprint& documento_;
    TPreparedReport paginas_;
};

} // namespace

// Writes the bytes to a temporary file and has the system's print program queue it, raising an
// exception with the reason for each failure it detects. It blocks the caller until the program
// ends or a time limit passes.
void TFilaSistemaImpressao::Envia(const QString& fila, const QByteArray& escp, const QString& titulo, int copias)
{
    // The file is deleted when this object goes out of scope, so the function must not return
    // while the print program may still be reading it. The flush matters because the program opens
    // the file by name.
    QTemporaryFile arquivo;
    if (!arquivo.open() || arquivo.write(escp) != escp.size() || !arquivo.flush())
        throw core::Exception(QStringLiteral("Não foi possível preparar a impressão."));
    // "raw" makes the print system pass the bytes on unconverted; filtered as ordinary text, the
    // printer codes would be lost. A copy count below 1 is sent as 1.
    QStringList args{QStringLiteral("-o"), QStringLiteral("raw"), QStringLiteral("-t"), titulo,
                     QStringLiteral("-n"), QString::number(std::max(1, copias))};
    // Without a destination the system's default printer is used.
    if (!fila.isEmpty())
        args << QStringLiteral("-d") << fila;
    args << arquivo.fileName();
    // This always throws, so the checks that use it need no return after them.
    const auto falha = [&](const QString& motivo) {
        throw core::Exception(QStringLiteral("Não foi possível imprimir em ")
                              + (fila.isEmpty() ? QStringLiteral("impressora padrão") : fila) + QStringLiteral(": ")
                              + motivo);
    };
    QProcess lp;
    lp.start(Programa, args);
    if (!lp.waitForStarted(30000))
        falha(QStringLiteral("o serviço de impressão do sistema (%1) não pôde ser executado (%2).")
                  .arg(Programa, lp.errorString()));
    if (!lp.waitForFinished(30000)) {
        lp.kill();
        // kill() does not wait for the end, so the process gets a second to go before the error is
        // raised.
        lp.waitForFinished(1000);
        falha(QStringLiteral("o serviço de impressão do sistema (%1) não respondeu em 30 segundos.").arg(Programa));
    }
    // Tested before the exit code, which means something only after a normal exit.
    if (lp.exitStatus() != QProcess::NormalExit)
        falha(QStringLiteral("o serviço de impressão do sistema (%1) terminou de forma anormal.").arg(Programa));
    if (lp.exitCode() != 0) {
        // The program's own message says more than a number, so the code is reported only when the
        // error output is blank.
        const QString erro = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
        falha(erro.isEmpty() ? QStringLiteral("o serviço de impressão do sistema (%1) terminou com o código %2.")
                                   .arg(Programa)
                                   .arg(lp.exitCode())
                             : erro);
    }
}

TFilaImpressaoMatricial& FilaImpressaoMatricial() { return filaAtual ? *filaAtual : filaSistema; }

// Returns the former setting, null if the system queue was in use, so a caller can put it back by
// passing the result in again.
TFilaImpressaoMatricial* SetFilaImpressaoMatricial(TFilaImpressaoMatricial* fila)
{
    TFilaImpressaoMatricial* anterior = filaAtual;
    filaAtual = fila;
    return anterior;
}

// Gives one character out for each one in, so a text keeps its length and the columns computed
// from it still hold.
QString SemAcentos(const QString& texto)
{
    QString saida;
    saida.reserve(texto.size());
    for (QChar c : texto) {
        if (c.unicode() < 0x80) {
            saida += c;
            continue;
        }
        // These signs have no canonical decomposition, so the step below would turn them into
        // blanks.
        if (c == u'º' || c == u'°')
            saida += u'o';
        else if (c == u'ª')
            saida += u'a';
        else {
            // The letter without its marks (á, ã, â, à, ç, é ...); what has no plain form prints blank.
            const QString base = QString(c).normalized(QString::NormalizationForm_D);
            // Decomposition puts the base letter first: "ç" becomes "c" plus a cedilla and only
            // the "c" is kept. A sign such as "€" stays whole, is not ASCII and gives a blank.
            const QChar b = base.isEmpty() ? QChar() : base.at(0);
            saida += b.unicode() < 0x80 && b.unicode() >= 0x20 ? b : QChar(u' ');
        }
    }
    return saida;
}

TRDprint::TRDprint(core::TComponent* owner) : core::TComponent(owner) {}
TRDprint::~TRDprint() = default;

void TRDprint::Abrir()
{
    if (TamanhoQteLinhas < 1 || TamanhoQteColunas < 1)
        throw core::Exception(QStringLiteral("Tamanho de página inválido: %1 linhas x %2 colunas")
                                  .arg(TamanhoQteLinhas)
                                  .arg(TamanhoQteColunas));
    // The settings are copied, so changing the public fields while the document is open does not
    // move texts already placed. A spacing other than 8 is taken as 6.
    linhas_ = TamanhoQteLinhas;
    colunas_ = TamanhoQteColunas;
    lpp_ = TamanhoQteLPP == 8 ? 8 : 6;
    padrao_ = FonteTamanhoPadrao;
    lppLinha_.assign(std::size_t(linhas_), lpp_);
    // Discards what an earlier document left and starts with one empty page; escreve() relies on a
    // last page being there.
    paginas_.assign(1, {});
    aberto_ = true;
}

// Sets the spacing of a range of lines, both ends included. There is one table for the document,
// so the change holds on all its pages, including those already written.
void TRDprint::Espacamento(int de, int ate, int lpp)
{
    if (!aberto_)
        throw core::Exception(QStringLiteral("O relatório não está aberto."));
    if (de < 1 || ate > linhas_ || de > ate || (lpp != 6 && lpp != 8))
        throw core::Exception(QStringLiteral("Espaçamento inválido: linhas %1 a %2 com %3 linhas por polegada")
                                  .arg(de)
                                  .arg(ate)
                                  .arg(lpp));
    for (int l = de; l <= ate; ++l)
        lppLinha_[std::size_t(l - 1)] = lpp;
}

int TRDprint::LinhasPorPolegada(int linha) const
{
    // Lines outside the table, which is empty until Abrir() has run, get the document's spacing.
    return linha >= 1 && linha <= int(lppLinha_.size()) ? lppLinha_[std::size_t(linha - 1)] : lpp_;
}

void TRDprint::escreve(int linha, int coluna, const QString& texto, TTamanhoFonte fonte, bool negrito, bool direita)
{
    if (!aberto_)
        throw core::Exception(QStringLiteral("O relatório não está aberto."));
    // A layout that misses its page is a fault of the layout, not something to print elsewhere.
    if (linha < 1 || linha > linhas_ || coluna < 1 || coluna > colunas_)
        throw core::Exception(QStringLiteral("Posição fora da página: linha %1, coluna %2 (página de %3 x %4)")
                                  .arg(linha)
                                  .arg(coluna)
                                  .arg(linhas_)
                                  .arg(colunas_));
    TTextoMatricial t;
    t.linha = linha;
    t.coluna = coluna;
    // Line breaks inside a value would move the printer's head off its line.
    QString limpo = texto;
    // Each break becomes one blank, which keeps the length that right alignment counts on.
    limpo.replace(u'\r', u' ').replace(u'\n', u' ').replace(u'\f', u' ').replace(u'\t', u' ');
    t.texto = RemoveAcentos ? SemAcentos(limpo) : limpo;
    t.fonte = fonte;
    t.negrito = negrito;
    t.direita = direita;
    // The text is stored whole even if it runs past the right edge; EscP() and Texto() do the
    // cutting.
    paginas_.back().push_back(std::move(t));
}

void TRDprint::Imp(int linha, int coluna, const QString& texto)
{
    // Before Abrir() there is no fixed default font yet; the public setting is passed only so that
    // escreve() can raise its error.
    escreve(linha, coluna, texto, aberto_ ? padrao_ : FonteTamanhoPadrao, FonteNegritoPadrao, false);
}

void TRDprint::ImpF(int linha, int coluna, const QString& texto, TTamanhoFonte fonte, bool negrito)
{
    escreve(linha, coluna, texto, fonte, negrito, false);
}

void TRDprint::ImpD(int linha, int coluna, const QString& texto, TTamanhoFonte fonte, bool negrito)
{
    // A font of 0 asks for the document's default. The column given is the one the text ends in.
    escreve(linha, coluna, texto, fonte == TTamanhoFonte(0) ? padrao_ : fonte, negrito, true);
}

void TRDprint::Novapagina()
{
    if (!aberto_)
        throw core::Exception(QStringLiteral("O relatório não está aberto."));
    paginas_.emplace_back();
}

QStringList TRDprint::Texto(int pagina) const
{
    QStringList linhas(linhas_, QString(colunas_, u' '));
    // A page that does not exist gives an empty list, while an existing page without texts gives
    // one empty string per line.
    if (pagina < 1 || pagina > int(paginas_.size()))
        return {};
    for (const TTextoMatricial& t : paginas_[std::size_t(pagina - 1)]) {
        QString& l = linhas[t.linha - 1];
        const int c0 = colunaInicial(t);
        for (int i = 0; i < t.texto.size(); ++i) {
            const int c = c0 + i;
            // Cells outside the grid are skipped, and where texts overlap the later one wins, even
            // with its blanks.
            if (c >= 1 && c <= colunas_)
                l[c - 1] = t.texto.at(i);
        }
    }
    for (QString& l : linhas) {
        qsizetype fim = l.size();
        while (fim > 0 && l.at(fim - 1) == u' ')
            --fim;
        l.truncate(fim);
    }
    return linhas;
}

// Builds the whole print job as one byte string: set-up, then for each page its texts from top to
// bottom and a form feed, then a reset.
QByteArray TRDprint::EscP() const
{
    QByteArray b;
    b += ESC;
    b += '@';                                   // the printer's own defaults
    b += ESC;
    // The spacing has to come before the page length, which the printer converts from lines to a
    // distance using the spacing in force: 66 lines at 1/6 inch make 11 inches.
    b += lpp_ == 8 ? '0' : '2';                 // 1/8 or 1/6 inch per line
    b += ESC;
    b += 'C';
    // The command takes at most 127 lines, so a longer page is declared as 127.
    b += char(std::min(linhas_, 127));          // page length in lines
    for (const TPaginaMatricial& pagina : paginas_) {
        std::vector<const TTextoMatricial*> ordem;
        for (const TTextoMatricial& t : pagina)
            ordem.push_back(&t);
        // The paper only moves forward, so texts must go out by line, whatever order they were
        // written in. The stable sort keeps the writing order for texts that start at the same
        // place.
        std::stable_sort(ordem.begin(), ordem.end(), [this](const TTextoMatricial* a, const TTextoMatricial* c) {
            if (a->linha != c->linha)
                return a->linha < c->linha;
            return inicio(*a, padrao_) < inicio(*c, padrao_);
        });
        int linha = 1;
        int espacamento = lpp_;
        for (const TTextoMatricial* t : ordem) {
            // What passes the page's right edge is cut: the printer would wrap it onto the next line.
            const double x = inicio(*t, padrao_);
            // Counts the characters that fit, in the text's own font. On 80 columns at 10 per
            // inch, a text from column 71 has 1 inch left, room for 20 characters at 20 per inch.
            // The tiny addition keeps a rounding error from turning an exact 20 into 19.
            const int cabe = int(std::floor((colunas_ / double(padrao_) - x) * double(t->fonte) + 1e-9));
            // A 10 per inch text in the last column of a 20 per inch grid has room for half a
            // character and is left out.
            if (cabe <= 0)
                continue;
            // Each line feed advances by the height of the line it leaves.
            for (; linha < t->linha; ++linha) {
                const int deste = LinhasPorPolegada(linha);
                if (deste != espacamento) {
                    b += ESC;
                    b += deste == 8 ? '0' : '2';
                    espacamento = deste;
                }
                b += "\r\n";
            }
            b += posicaoAbsoluta(x);
            b += selecionaFonte(t->fonte);
            b += ESC;
            // Bold is switched on or off for each text, so it never carries over from the one
            // before.
            b += t->negrito ? 'E' : 'F';
            b += bytesTexto(t->texto.left(cabe));
        }
        // The next page starts at the document's spacing, the one its length was set in.
        if (espacamento != lpp_) {
            b += ESC;
            b += lpp_ == 8 ? '0' : '2';
        }
        // The form feed moves to the next page by the length set at the start, so the lines below
        // the last text need no feeds of their own.
        b += "\r\f";
    }
    // Resets the printer so that the job's spacing and page length do not stay for the next one.
    b += ESC;
    b += '@';
    return b;
}

TPreparedReport TRDprint::PaginasPreparadas() const
{
    // The screen works in 1/96 inch; a page is the grid plus a small margin around it.
    constexpr double u = 96.0;
    // 80 columns at 10 per inch and 66 lines at 6 per inch give 768 x 1056 units, or 816 x 1104
    // with the margin of 24 on each side. The height uses the document's spacing and ignores lines
    // set differently, as the printer's page length does.
    const double margem = u / 4;
    const double largura = colunas_ / double(padrao_) * u + 2 * margem;
    const double altura = linhas_ / double(lpp_) * u + 2 * margem;
    // The top of each line: the heights of the lines above it, each at its own spacing.
    std::vector<double> topo(std::size_t(linhas_) + 1, 0.0);
    // Entry l is the bottom of line l and so the top of the next one; a text on line n therefore
    // reads entry n - 1. A line is 16 units high at 6 per inch and 12 at 8.
    for (int l = 1; l <= linhas_; ++l)
        topo[std::size_t(l)] = topo[std::size_t(l - 1)] + u / LinhasPorPolegada(l);
    QFont base = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    base.setStyleHint(QFont::TypeWriter);
    TPreparedReport saida;
    for (const TPaginaMatricial& pagina : paginas_) {
        TPreparedPage p;
        p.size = QSizeF(largura, altura);
        p.orientation = Orientacao;
        for (const TTextoMatricial& t : pagina) {
            TPageItem item;
            item.kind = TPageItem::Text;
            item.text = t.texto;
            const double avanco = u / double(t.fonte);
            const double alturaLinha = u / LinhasPorPolegada(t.linha);
            QFont f = base;
            // Every size is as tall as the plain type, as on the printer; monospaced faces advance
            // about 0.6 of their size, and the stretch puts each character in its printed width.
            f.setPixelSize(std::max(4, int(std::lround(std::min(alturaLinha * 0.9, (u / 10.0) / 0.6)))));
            f.setBold(t.negrito);
            const double natural = f.pixelSize() * 0.6;
            // A 14 pixel face advances about 8.4. At 10 per inch a character needs 9.6, so the
            // stretch is 114; at 17 it needs about 5.65, so it is 67. The clamp keeps the value
            // within what QFont accepts.
            f.setStretch(std::clamp(int(std::lround(100.0 * avanco / natural)), 1, 4000));
            item.font = f;
            item.rect = QRectF(margem + inicio(t, padrao_) * u, margem + topo[std::size_t(t.linha - 1)],
                               t.texto.size() * avanco + 1, alturaLinha);
            item.flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
            p.items.push_back(std::move(item));
        }
        saida.push_back(std::move(p));
    }
    return saida;
}

// Sends the document to the first target that applies: a PDF file, a file of printer codes, the
// print queue, or a device. A named output file wins over the queue and port settings, and the
// copy count plays no part in it.
void TRDprint::imprime()
{
    // A print to a PDF file (the printer dialog's "print to file") gets the pages themselves, not
    // the printer's codes under that name.
    if (ArquivoSaida.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        WritePdf(PaginasPreparadas(), ArquivoSaida, Titulo);
        return;
    }
    const QByteArray escp = EscP();
    if (!ArquivoSaida.isEmpty()) {
        // QSaveFile replaces the target only on commit, so a failed write leaves an existing file
        // as it was.
        QSaveFile arquivo(ArquivoSaida);
        if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(escp) != escp.size() || !arquivo.commit())
            throw core::Exception(QStringLiteral("Não foi possível gravar o arquivo ") + ArquivoSaida);
        return;
    }
    if (UsaGerenciadorImpr) {
        QString fila = Fila;
        // With no queue named, the printer from the general settings is used; if that is blank
        // too, the system queue falls back on its default printer.
        if (fila.isEmpty())
            fila = PrinterSettings().printerName;
        FilaImpressaoMatricial().Envia(fila, escp, Titulo, Copias);
        return;
    }
    // Straight to the port: "LPTn" is the n-th parallel device; a path names the device itself.
    QString porta = PortaComunicacao.trimmed();
    // Ports count from 1 and devices from 0, so "LPT1" becomes /dev/lp0. A bare "LPT" has no
    // number and fails the path check below.
    if (porta.startsWith(QLatin1String("LPT"), Qt::CaseInsensitive) && porta.size() > 3)
        porta = QStringLiteral("/dev/lp%1").arg(porta.mid(3).toInt() - 1);
    if (!porta.startsWith(u'/'))
        throw core::Exception(QStringLiteral("Porta de impressão inválida: ") + PortaComunicacao);
    QFile dispositivo(porta);
    if (!dispositivo.open(QIODevice::WriteOnly))
        throw core::Exception(QStringLiteral("Não foi possível abrir a porta ") + porta);
    // The device knows nothing of copies, so the whole job is written once for each; every job
    // ends in a form feed and a reset, so the next starts on a fresh page.
    for (int i = 0; i < std::max(1, Copias); ++i)
        if (dispositivo.write(escp) != escp.size())
            throw core::Exception(QStringLiteral("Não foi possível imprimir na porta ") + porta);
}

// Only written texts count: a document of several untouched pages is empty, while one blank text
// is enough to make it not so.
bool TRDprint::Vazio() const
{
    for (const TPaginaMatricial& p : paginas_)
        if (!p.empty())
            return false;
    return true;
}

void TRDprint::Fechar()
{
    if (!aberto_)
        return;
    // Cleared before anything is printed, so a second call does nothing and the document stays
    // closed even if printing raises. The pages remain until the next Abrir(), which lets the
    // preview and the printing below read them.
    aberto_ = false;
    // An empty document ends without preview, printing or OnCancel.
    if (Vazio())
        return;
    if (!MostrarPreview) {
        imprime();
        return;
    }
    core::Owned<TRDprintPreview> preview(core::Create<TRDprintPreview>(this, *this));
    // Blocks until the window closes. Printing waits until then and builds its output from the
    // stored texts, not from the preview's pages.
    preview->ShowModal();
    if (preview->Imprimiu)
        imprime();
    else if (OnCancel)
        OnCancel(*this);
}

} // namespace rpt
