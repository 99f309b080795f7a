#pragma once
// TF_Nota_Faturada ("Notas Faturadas"): the outgoing invoices generated for one load, coloured by
// situation, with buttons of its own enabled by the current row's situation and the company's line
// of business: add, change and delete through TF_Faturamento_Nota_Saida, cancel, undo the invoicing
// of an order, release printed invoices, volumes, the body observation, freight bills.
//
// The window that opens it supplies the load through TContextoRomaneio (SetContexto); without a
// context it refuses to show. Other windows read its current row of Q_Nota_Fiscal and the grid's
// selection.
#include <functional>
#include <vector>

#include "framework/C_EntryGrid2.h"
#include "invoices/load/ContextoRomaneio.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TUpdateSQL.h"
#include "globals/RotinasConfiguradas.h"
#include "platform/ui/db/DBCtrls.h"

namespace rpt {
class TReport;
class TImage;
class TRDprint;
}
class TF_Receituarios;
class TF_Faturamento_Nota_Saida;
class TF_Nota_Faturada_Volumes;

class TF_Nota_Faturada : public TF_EntryGrid2 {
    NORIX_CLASS(TF_Nota_Faturada, TF_EntryGrid2)
public:
    explicit TF_Nota_Faturada(core::TComponent* owner);

    // The load being invoiced; the caller keeps it alive while the window is used.
    void SetContexto(const TContextoRomaneio* contexto) { contexto_ = contexto; }
    const TContextoRomaneio* Contexto() const { return contexto_; }

    ui::TToolButton* ToolButton1;
    ui::TSpeedButton* B_Desfazer;
    ui::TSpeedButton* b_imprime_nota;
    ui::TSpeedButton* b_imprime_boleto;
    ui::TSpeedButton* b_imprime_duplicata;
    ui::TSpeedButton* b_Selecionar;
    ui::TSpeedButton* b_volumes;
    ui::TSpeedButton* b_Exportacao_Frete;
    ui::TSpeedButton* SpeedButton2;
    ui::TSpeedButton* SpeedButton1;
    ui::TSpeedButton* b_ordem_entrega;

    ui::TPanel* Panel1;            // side panel
    ui::TSpeedButton* b_Adiciona;
    ui::TSpeedButton* b_modifica;
    ui::TSpeedButton* b_excluir;
    ui::TSpeedButton* b_Cancelar;
    ui::TSpeedButton* b_receituario;
    ui::TPanel* Panel2;            // bottom panel
    ui::TLabel* Label1;
    ui::TLabel* Label3;
    ui::TLabel* Label2;
    ui::TLabel* Label4;
    ui::TLabel* Label5;
    ui::TDBText* DBText1;
    ui::TPanel* Panel3;            // legend
    ui::TLabel* Label6;
    ui::TLabel* Label7;
    ui::TLabel* Label8;
    ui::TLabel* Label9;
    ui::TLabel* Label10;
    ui::TDBGrid* DBGrid1;

    ui::TPopupMenu* PopupMenu2;
    ui::TMenuItem* Adiciona1;
    ui::TMenuItem* Modifica1;
    ui::TMenuItem* Exclui2;
    ui::TMenuItem* Cancela1;
    ui::TMenuItem* NotaFiscal1;
    ui::TMenuItem* Boleto1;
    ui::TMenuItem* SelecionarTodos1;
    ui::TMenuItem* Duplicata1;
    ui::TMenuItem* Legenda1;

    db::TQuery* Q_Nota_Fiscal;
    db::TUpdateSQL* Upd_Nota_Fiscal;
    db::TDataSource* DS_Nota_Fiscal;
    db::TQuery* Q_Total;
    db::TDataSource* DS_Total;
    db::TQuery* Q_Peso_Romaneio;
    db::TDataSource* DS_Peso_Romaneio;
    db::TQuery* Q_Parametros;
    db::TQuery* Q_ItemPedidoLote;
    db::TQuery* Q_VerificaMarchant;
    db::TQuery* Q_VerificaDistribuicao;
    db::TQuery* Q_Distribuido;
    db::TQuery* Q_VerificaBExcluir;
    db::TQuery* Q_VerificaFreteCTRC;
    db::TQuery* Q_Romaneio;

    // The print (U_nota_faturada_Impressao.cpp): value checks and the document without fiscal validity.
    db::TQuery* Q_ConferePedido;
    db::TQuery* Q_ConfereTitulo;
    db::TQuery* Q_Doc;
    db::TQuery* Q_Tit;
    db::TQuery* Q_Item;
    rpt::TReport* ppReport_Doc;
    rpt::TImage* ppImage2;
    // The delivery order (U_nota_faturada_OrdemEntrega.cpp) of the invoices in key list 0.
    db::TQuery* Q_Ordem_Carregamento;
    rpt::TReport* RP_Ordem_Carregamento;
    rpt::TImage* ppImage1;
    // What the configured print routines receive: the invoices as comma-separated keys (text for
    // the routine, never spliced into a statement), the form numbers, the duplicata flag.
    QString clausula_in;
    double v_numero_aux = 0;
    QString v_aux;
    double numero_nota_inicial = -1;
    bool VerificouCondEspeciais = false;

    // The prescriptions (U_nota_faturada_Receituario.cpp) of the issues in key list 0, printed on
    // the matrix printer.
    db::TQuery* Q_Receituario;
    rpt::TRDprint* RDReceituario;
    TF_Receituarios* F_Receituarios = nullptr;

    TF_Faturamento_Nota_Saida* F_Faturamento_Nota_Saida = nullptr;
    TF_Nota_Faturada_Volumes* F_Nota_Faturada_Volumes = nullptr;

    bool Permite_Cancelar = false;
    int utiliza_nfe = 0;
    int tipo_ambiente = 0;
    int tipo_emissor = 0;
    double controla_formulario = 0;
    QString forma_faturamento;
    int novo_registro = 0;
    double numero_nota = 0;

    void Ativa_Query(const QVariant& Sequencial_Romaneio);
    void CalculaPeso();
    // "FRIG" or "SOAP": the company of the current invoice (the first row's on show).
    bool Frigorifico() const;
    // The selected rows' bookmarks; the current row must be among them (else the message, the
    // grid focused, abort).
    std::vector<db::TBookmark> SelecionadasComAtual();
    // Runs `cada` on each of `marcas` in turn with the grid's controls off, back on the current row after.
    void PercorreSelecionadas(const std::vector<db::TBookmark>& marcas, const std::function<void()>& cada);

    void b_AdicionaClick(core::TObject* Sender);
    void b_modificaClick(core::TObject* Sender);
    void b_excluirClick(core::TObject* Sender);
    void b_CancelarClick(core::TObject* Sender);
    void B_DesfazerClick(core::TObject* Sender);
    void SpeedButton1Click(core::TObject* Sender);
    void b_volumesClick(core::TObject* Sender);
    void SpeedButton2Click(core::TObject* Sender);
    void b_Exportacao_FreteClick(core::TObject* Sender);
    void b_SelecionarClick(core::TObject* Sender);
    void b_imprime_notaClick(core::TObject* Sender);
    void b_imprime_duplicataClick(core::TObject* Sender);
    // The boletos of the load's invoices, in TF_Nota_Faturada_Detalhe_Impressao (invoices/print/).
    void b_imprime_boletoClick(core::TObject* Sender);
    // The delivery order of the current row's load, previewed.
    void b_ordem_entregaClick(core::TObject* Sender);
    void b_receituarioClick(core::TObject* Sender);
    void Imprime_Receituario();
    void DBGrid1DblClick(core::TObject* Sender);
    void DBGrid1DrawColumnCell(core::TObject* Sender, const QRect& Rect, int DataCol, ui::TColumn* Column,
                               ui::TGridDrawState State);
    // The font colour of a row by its situation text; the default (-1) for any other text.
    static ui::TColor CorSituacao(const QString& descricaoSituacao);

    void Q_Nota_FiscalAfterOpen(db::TDataSet& DataSet);
    void Q_Nota_FiscalAfterScroll(db::TDataSet& DataSet);
    void Q_Nota_FiscalAfterInsert(db::TDataSet& DataSet);
    void Q_Nota_FiscalBeforePost(db::TDataSet& DataSet);
    void Q_Nota_FiscalAfterPost(db::TDataSet& DataSet);
    void Q_Nota_FiscalBeforeDelete(db::TDataSet& DataSet);
    void Q_Nota_FiscalAfterDelete(db::TDataSet& DataSet);

protected:
    void FormCreate(core::TObject* Sender) override;
    void FormShow(core::TObject* Sender) override;
    void FormDestroy(core::TObject* Sender) override;

private:
    const TContextoRomaneio& contexto() const;
    QString Campo(const char* nome) const;
    void LerFrete();
    void AtualizaRotulos();
    void PosicionaReceituario();
    void CriaImpressao();
    void CriaOrdemEntrega();
    void CriaReceituario();
    void AtualizaReceituario();
    // The order's titles against its invoice value (meat packers): the message box decides.
    void ConfereValores();
    void ExecutaRotina(const QString& coluna, const QString& mensagem);
    // The company's logo into `imagem` once per window (`carregada` marks it); a logo that cannot
    // be read leaves the image empty.
    static void LogoUmaVez(rpt::TImage* imagem, bool& carregada);
    bool logoDoc_ = false;
    bool logoOrdem_ = false;
    const TContextoRomaneio* contexto_ = nullptr;
};

extern TF_Nota_Faturada* F_Nota_Faturada;

// The marked rows of a multi-select grid; the current row must be among them, else `mensagem`,
// the grid focused and the silent abort.
std::vector<db::TBookmark> SelecionadasComAtual(ui::TDBGrid* grid, const QString& mensagem);

// The print routines an installation may name in "imprime_nota_saida" and "imprime_duplicata".
TRotinasConfiguradas<TF_Nota_Faturada>& RotinasImpressaoNotaFaturada();
