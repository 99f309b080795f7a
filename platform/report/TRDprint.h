#pragma once
// The matrix-printer report component: a text document laid out on a grid of lines x columns. A
// print routine opens it, writes texts at a line and a column in one of the printer's type sizes
// (10 characters per inch plain, 12, 17 or 20 compressed; bold), starts new pages and closes it;
// closing shows the preview or sends the pages, as the printer's own ESC/P codes, to a print queue,
// to the port or to a file.
//
//     rpt::TRDprint rd(owner);
//     rd.TamanhoQteLinhas = 44; rd.TamanhoQteColunas = 142; rd.FonteTamanhoPadrao = rpt::S17cpp;
//     rd.Abrir();
//     rd.ImpF(23, 32, "0001234", rpt::S17cpp);
//     rd.ImpD(23, 90, "1.234,500");          // right-aligned, ending at column 90
//     rd.Novapagina();
//     rd.Fechar();                           // preview, or ESC/P to ArquivoSaida / the queue
//
// Lines and columns count from 1; a column is the width of a character of the default type, and
// text of another size starts at its column and takes proportionally more or less room. Texts()
// gives each page as plain lines (one character per column, whatever its size): what tests compare.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "core/TComponent.h"
#include "platform/report/Report.h"

namespace rpt {

// The type sizes of the printer, in characters per inch.
enum TTamanhoFonte { S10cpp = 10, S12cpp = 12, S17cpp = 17, S20cpp = 20 };

// One text written on a page.
struct TTextoMatricial {
    int linha = 1;
    int coluna = 1;
    QString texto;                        // as printed: accents already removed when asked
    TTamanhoFonte fonte = S10cpp;
    bool negrito = false;
    bool direita = false;                 // ends at `coluna` instead of starting there
};

using TPaginaMatricial = std::vector<TTextoMatricial>;

// Where the ESC/P bytes of a closed document go when it prints: the program hands them to the
// system's print service (`lp -o raw`); tests install one that keeps them.
class TFilaImpressaoMatricial {
public:
    virtual ~TFilaImpressaoMatricial() = default;
    // `fila` empty: the default queue. Raises when the queue refuses the job.
    virtual void Envia(const QString& fila, const QByteArray& escp, const QString& titulo, int copias) = 0;
};
// The system's print service: `lp -o raw` of the bytes; a failure says why (no service, no answer,
// the service's own message or its exit code).
class TFilaSistemaImpressao : public TFilaImpressaoMatricial {
public:
    QString Programa = QStringLiteral("/usr/bin/lp");
    void Envia(const QString& fila, const QByteArray& escp, const QString& titulo, int copias) override;
};
TFilaImpressaoMatricial& FilaImpressaoMatricial();
// Installs `fila` (not owned) and returns the one it replaces; nullptr restores the system's.
TFilaImpressaoMatricial* SetFilaImpressaoMatricial(TFilaImpressaoMatricial* fila);

class TRDprint : public core::TComponent {
    NORIX_CLASS(TRDprint, core::TComponent)
public:
    explicit TRDprint(core::TComponent* owner);
    ~TRDprint() override;

    // Page settings; they apply from the next Abrir.
    int TamanhoQteLinhas = 66;
    int TamanhoQteColunas = 80;
    int TamanhoQteLPP = 6;                // lines per inch: 6 or 8
    TTamanhoFonte FonteTamanhoPadrao = S10cpp;
    bool FonteNegritoPadrao = false;
    TOrientation Orientacao = poPortrait;
    QString PortaComunicacao = QStringLiteral("LPT1");
    bool UsaGerenciadorImpr = true;       // through the print manager's queue, not the raw port
    QString Fila;                         // the queue; empty: the printer settings' printer, else the default
    bool RemoveAcentos = true;            // accented letters printed plain ("ção" as "cao")
    bool MostrarPreview = false;          // Fechar shows the preview instead of printing
    bool PreviewBotaoImprimir = true;     // the preview's print button
    QString Titulo = QStringLiteral("Gerado por RDprint");
    int Copias = 1;
    // When set, Fechar writes the ESC/P bytes to this file instead of printing.
    QString ArquivoSaida;

    // Starts a new document with the settings above (one empty page); a document left open is
    // dropped.
    void Abrir();
    bool Aberto() const { return aberto_; }
    // Text in the default type, starting at the column.
    void Imp(int linha, int coluna, const QString& texto);
    // Text in the type size given, bold when asked.
    void ImpF(int linha, int coluna, const QString& texto, TTamanhoFonte fonte, bool negrito = false);
    // Text ending at the column (numbers in their fields).
    void ImpD(int linha, int coluna, const QString& texto, TTamanhoFonte fonte = TTamanhoFonte(0), bool negrito = false);
    void Novapagina();
    int PaginaAtual() const { return int(paginas_.size()); }
    // Lines `de` to `ate` of every page of the open document spaced at `lpp` lines per inch (6 or
    // 8), the others at TamanhoQteLPP; the page keeps its length. Each line is as tall as its own
    // spacing: a line at 8 lpi moves the lines below it up by 1/24 inch.
    void Espacamento(int de, int ate, int lpp);
    int LinhasPorPolegada(int linha) const;
    // Ends the document: the preview when MostrarPreview, else a PDF of the pages to an ArquivoSaida
    // named ".pdf", the ESC/P bytes to any other ArquivoSaida, the queue or the port. A document
    // nothing was written on is neither shown nor printed (no blank form fed through the printer).
    // The pages stay readable until the next Abrir.
    void Fechar();
    // Ends the document with no output (a routine that failed half-way).
    void Descartar() { aberto_ = false; }
    bool Vazio() const;

    const std::vector<TPaginaMatricial>& Paginas() const { return paginas_; }
    // Each page as TamanhoQteLinhas lines of TamanhoQteColunas characters, trailing blanks cut.
    QStringList Texto(int pagina) const;
    // The document in the printer's codes.
    QByteArray EscP() const;
    // The pages laid out for the screen (preview) or a page printer.
    TPreparedReport PaginasPreparadas() const;

    // Runs when the user closes the preview without printing (the report's cancel event).
    std::function<void(TRDprint& Sender)> OnCancel;

private:
    void escreve(int linha, int coluna, const QString& texto, TTamanhoFonte fonte, bool negrito, bool direita);
    void imprime();

    bool aberto_ = false;
    std::vector<TPaginaMatricial> paginas_;
    // The settings the open document was started with.
    int linhas_ = 66, colunas_ = 80, lpp_ = 6;
    std::vector<int> lppLinha_;           // per line of the page, from line 1
    TTamanhoFonte padrao_ = S10cpp;
};

// Text as a matrix printer without accents prints it: accented letters plain, ç as c, the ordinal
// signs as o and a, any other character outside ASCII as a blank.
QString SemAcentos(const QString& texto);

} // namespace rpt
