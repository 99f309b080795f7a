#pragma once
// TF_LayoutNotaFiscal ("Layout Nota Fiscal"): the invoice layouts of companies without NF-e, each
// a pre-printed form's report template under its name (NORIX_FIS.LAYOUT_NOTA_FISCAL); its editor
// TF_LayoutNotaFiscalDetalhe names a layout and opens the report designer on its template. The
// window also registers the custom paper form the manager's local print uses (SetCustomForm).
#include "framework/C_DetailGrid5.h"
#include "framework/C_EntryGrid5.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportTemplate.h"
#include "platform/ui/db/DBCtrls.h"

class TF_LayoutNotaFiscalDetalhe;

class TF_LayoutNotaFiscal : public TF_EntryGrid5 {
    NORIX_CLASS(TF_LayoutNotaFiscal, TF_EntryGrid5)
public:
    explicit TF_LayoutNotaFiscal(core::TComponent* owner);

    ui::TcxGrid* cxGrid1 = nullptr;
    ui::TcxGridDBTableView* cxGrid1DBTableView1 = nullptr;
    TF_LayoutNotaFiscalDetalhe* Detalhe = nullptr;

    // A paper form `FormName` of `ax` × `ay` centimetres registered with the current printer and
    // made the paper of the printer settings, so that the next print job uses it. Nothing without
    // a printer; a printer that refuses the form raises and the settings stay as they were.
    void SetCustomForm(const QString& FormName, int ax, int ay);

protected:
    void FormShow(core::TObject* Sender) override;
    void B_AlteraClick(core::TObject* Sender) override;
    void B_ExcluiClick(core::TObject* Sender) override;
};

class TF_LayoutNotaFiscalDetalhe : public TF_DetailGrid5 {
    NORIX_CLASS(TF_LayoutNotaFiscalDetalhe, TF_DetailGrid5)
public:
    TF_LayoutNotaFiscalDetalhe(core::TComponent* owner, TF_LayoutNotaFiscal* lista);

    ui::TEdit* EditCodigo;
    ui::TDBEdit* DBEditDescricao;
    ui::TGroupBox* GroupBoxLayout;
    ui::TButton* B_AbrirArquivo;

    // The data a template is offered: the local print's note and items (the manager window's own
    // queries) and a withholding receipt.
    db::TQuery* Q_NotaFiscal;
    db::TQuery* Q_ItemNota;
    db::TQuery* Q_Imprime_Comprovante_Retencao;
    db::TQuery* ppQ_Reports;
    rpt::TReport* CurrentReport = nullptr;

    void B_AbrirArquivoClick(core::TObject* Sender);
    void DesignReport();
    void LoadReport();
    void NewReport();
    rpt::TPipelines pipelines() const;

protected:
    void FormShow(core::TObject* Sender) override;

private:
    TF_LayoutNotaFiscal* lista_;
};

// "Gerador de Relatórios": the designer of a template. Its "Desenho" page is the drawing surface
// (tools to place texts, fields, lines, pictures and barcodes; the picked object's text or field
// and its place and size in millimetres); its "Texto" page the template's text, for what the
// surface does not draw (sub-reports' bands, groups, fonts). Closing it with changes asks whether
// to keep them (Yes saves to the layout row, No leaves it, Cancel stays).
class TF_GeradorRelatorios : public ui::TForm {
    NORIX_CLASS(TF_GeradorRelatorios, ui::TForm)
public:
    TF_GeradorRelatorios(core::TComponent* owner, rpt::TReport* report, const rpt::TPipelines& pipelines,
                         db::TQuery* layout);

    ui::TPageControl* Paginas;
    ui::TTabSheet* AbaDesenho;
    ui::TTabSheet* AbaTexto;
    rpt::TReportDesigner* Designer;
    ui::TButton* B_Selecao;
    ui::TButton* B_Texto;
    ui::TButton* B_Campo;
    ui::TButton* B_Linha;
    ui::TButton* B_Imagem;
    ui::TButton* B_Barras;
    ui::TButton* B_Excluir;
    ui::TLabel* LblObjeto;
    ui::TLabel* LblTexto;
    ui::TEdit* EditTexto;
    ui::TEdit* EditEsquerda;
    ui::TEdit* EditTopo;
    ui::TEdit* EditLargura;
    ui::TEdit* EditAltura;
    ui::TButton* B_CarregarImagem;
    ui::TComboBox* ComboTipoBarras;   // of a barcode: "Intercalado 2 de 5" (boletos) or "Code 128"
    ui::TMemo* MemoModelo;
    ui::TButton* B_Visualizar;
    ui::TButton* B_Fechar;
    ui::TLabel* LblPaginas;
    bool modificado() const;
    // The designer's close: true when it may close.
    bool DesignerClose();

private:
    // The text page's template read into the report; false (told) when it cannot be read.
    bool leTexto();
    QString textoAtual() const;
    void mostraSelecao();
    void aplicaPropriedades();
    void carregaImagem();

    rpt::TReport* report_;
    rpt::TPipelines pipelines_;
    db::TQuery* layout_;
    QString original_;        // the template when the designer opened (or was last saved)
    QString memoBase_;        // the memo's text as set when the text page was shown
    QString memoModelo_;      // the template it was set from
};
