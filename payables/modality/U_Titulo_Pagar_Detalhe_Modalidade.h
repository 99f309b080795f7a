#pragma once
// "Modalidade de Pagamento": one payment modality of a payable title, the current row of the
// detail window's Q_Titulo_Modalidade (its rules before post are the detail window's). One tab per
// paying bank, only that of the row's bank shown; each tab holds sub-pages by kind of payment
// (account credit, boleto, tax, vehicle tax, bills with a barcode, PIX) chosen by the modality code.
//
// The tabs and their sub-pages are built from one table (U_Titulo_Pagar_Detalhe_Modalidade_Abas.cpp);
// the boleto and collection code entries, their checks and the barcode field grid live in
// U_Titulo_Pagar_Detalhe_Modalidade_Codigos.cpp.
#include <QMap>
#include <QStringList>
#include <vector>

#include "framework/C_DetailGrid2.h"
#include "platform/data/TDataSource.h"
#include "platform/serial/ComPort.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/db/DBCtrlGrid.h"
#include "platform/ui/db/DBCtrls.h"

class TF_Titulo_Pagar_Detalhe;

namespace modalidade {

// The kinds of sub-page a bank tab may carry; the modality code decides which one is shown.
enum class TPagina { Credito, Doc, Boleto, ChequeOp, Dda, Tributo, Ipva, Barras, Pix };

// How leaving a payee-bank edit names its bank: a bank that must exist, the name or nothing, the
// name with a warning, the name with any error dropped (also only for a code other than 0), none.
enum TSaidaBanco { Estrita, Simples, SimplesAviso, Tolerante, ToleranteNaoZero, SemSaida };

// 0: any layout; 1: the bank's electronic payment layout is "CNAB 240"; 2: any other.
enum TLeiauteAba { QualquerLeiaute = 0, Cnab240 = 1, OutroLeiaute = 2 };

// A boleto sub-page: its code entry (not bound to data), the layout choice, the field grid.
struct TEntradaBoleto {
    int Banco = 0;
    int Leiaute = QualquerLeiaute;
    ui::TTabSheet* Pagina = nullptr;
    ui::TEdit* Codigo = nullptr;
    ui::TRadioGroup* TipoLeiaute = nullptr;
    ui::TLabel* Rotulo = nullptr;
    ui::TDBCtrlGrid* Grade = nullptr;
    ui::TDBEdit* ValorCampo = nullptr;
    ui::TDBEdit* BancoFornecedor = nullptr;    // the boleto's bank (CODIGO_BANCO_FORNECEDOR)
    ui::TDBEdit* TipoCodBar = nullptr;         // ID_TIPO_CODBAR
    ui::TSpeedButton* BuscaTipo = nullptr;     // its search
    ui::TLabel* RotuloTipo = nullptr;          // its description
    ui::TSpeedButton* Limpa = nullptr;
    ui::TSpeedButton* Busca = nullptr;
    ui::TSpeedButton* Cadastro = nullptr;
    QStringList Verificadas;                   // the modality codes whose codes are checked
    bool ExigeBancoFornecedor = false;         // Sicoob, Banrisul, Safra and Sofisa
};

// A "Contas e Tributos com Código de Barras" sub-page: a collection document, all bound to data.
struct TEntradaArrecadacao {
    int Banco = 0;
    ui::TTabSheet* Pagina = nullptr;
    ui::TDBEdit* CodigoBarra = nullptr;
    ui::TDBEdit* Blocos[4] = {};
    ui::TDBEdit* Vencimento = nullptr;
    ui::TDBEdit* Pagamento = nullptr;
    ui::TDBEdit* Valor = nullptr;
    ui::TRadioGroup* TipoLeiaute = nullptr;
    ui::TSpeedButton* LimpaCodigo = nullptr;
    ui::TSpeedButton* LimpaLinha = nullptr;
};

// One bank tab as built.
struct TAbaBanco {
    int Banco = 0;
    int Leiaute = QualquerLeiaute;
    ui::TTabSheet* Aba = nullptr;
    ui::TPageControl* Paginas = nullptr;
    QMap<TPagina, ui::TTabSheet*> Sub;
    ui::TCustomComboBox* FormaLancamento = nullptr;   // the payment-form list
    ui::TDBEdit* Valor = nullptr;
    ui::TPanel* Favorecido = nullptr;                 // the payee's name
    ui::TPanel* DadosFavorecido = nullptr;            // the payee's person type and document
};

// A tab's PIX key entry.
struct TEntradaPix {
    int Banco = 0;
    ui::TDBRadioGroup* Tipo = nullptr;
    ui::TDBMemo* Chave = nullptr;
    ui::TDBMemo* QrCode = nullptr;   // none on Banrisul
};

// What the collection barcode reader gives (a refused code raises the silent abort after its box).
struct TCodBarFEBRABAN {
    QString codigoBarra;
    QString linhaDigitavelBloco[4];
    core::TDateTime DataVencimento;   // null: none
    double Valor = 0;
};

// The names of one sub-page's code-entry controls, as each bank's design has them.
struct TNomesBoleto;
struct TNomesArrecadacao;

// The modality code the entry at `indice` of the fixed payment-form list named `lista` writes
// (empty for none).
QString CodigoDaFormaLancamento(const QString& lista, int indice);

} // namespace modalidade

class TF_Titulo_Pagar_Detalhe_Modalidade : public TF_DetailGrid2 {
    NORIX_CLASS(TF_Titulo_Pagar_Detalhe_Modalidade, TF_DetailGrid2)
public:
    TF_Titulo_Pagar_Detalhe_Modalidade(core::TComponent* owner, TF_Titulo_Pagar_Detalhe* detalhe);

    ui::TSpeedButton* B_AtualizaCadForn;
    ui::TSpeedButton* B_Leitor;
    ui::TPanel* Panel1;
    ui::TDBEdit* DBEdit2;              // CODIGO_BANCO_MODALIDADE, the paying bank
    ui::TSpeedButton* SpeedButton6;    // its search
    ui::TSpeedButton* SpeedButton7;    // the bank list
    ui::TDBText* DBText2;              // BANCO_MODALIDADE
    ui::TPageControl* PageControl1;

    // Bank tabs, in the order MostraTabBanco walks them.
    ui::TTabSheet* TabBrasil;
    ui::TTabSheet* TabSantander;
    ui::TTabSheet* tabBanrisul;
    ui::TTabSheet* TabBradesco;
    ui::TTabSheet* TabBradescoCNAB240;
    ui::TTabSheet* TabItau;
    ui::TTabSheet* TabReal;
    ui::TTabSheet* TabHSBC;
    ui::TTabSheet* TabUnibanco;
    ui::TTabSheet* TabCitibank;
    ui::TTabSheet* tabSofisa;
    ui::TTabSheet* TbSSicoob;
    ui::TTabSheet* tabSafra;

    // The older Bradesco tab and the HSBC tab, whose pages the show sets by code.
    ui::TPageControl* PageControl2;
    ui::TTabSheet* TabSheet_cc;
    ui::TTabSheet* TabSheet_doc;
    ui::TTabSheet* TabSheet_terceiro;
    ui::TTabSheet* TabSheet_ChequeOp;
    ui::TTabSheet* TabDDA;
    ui::TDBEdit* DBEdit1;              // VALOR on the older Bradesco tab
    ui::TDBComboBox* DBComboBox1;      // its payment form
    ui::TDBEdit* DBEdit19;             // payee bank of its credit page
    ui::TDBEdit* Edit1;                // INSTRUCAO of the cheque page
    ui::TPageControl* PageControl3;
    ui::TTabSheet* TabSheet1;
    ui::TTabSheet* TabSheet2;
    ui::TDBEdit* DBEdit3;              // VALOR on the HSBC tab
    ui::TDBComboBox* DBComboBox2;
    ui::TDBEdit* DBEdit7;              // HSBC branch, digit, account, digit
    ui::TDBEdit* DBEdit9;
    ui::TDBEdit* DBEdit8;
    ui::TDBEdit* DBEdit10;
    ui::TDBComboBox* dbFormaLancamento;   // Banco do Brasil
    ui::TPanel* pnlPagadorItau;
    ui::TPanel* pnlFavorecidoItau;

    // The serial barcode reader of the station (U_Titulo_Pagar_Detalhe_Modalidade_Leitor.cpp).
    serial::TComPort* ComPortLeitor;
    serial::TComDataPacket* ComDataPacketLeitor;
    db::TQuery* Q_ParametroPerifericos;
    // Configures the port from the station's parameters and opens it (the window's show).
    void ConfiguraLeitor();
    void ComDataPacketLeitorPacket(core::TObject* Sender, const QString& Str);
    void B_LeitorClick(core::TObject* Sender);

    // The database-listed banks' lists, for the paying bank.
    db::TQuery* Q_ModalidadePagFor = nullptr;
    db::TQuery* Q_FinalidadeDocPagto = nullptr;
    db::TQuery* Q_CompTipoServicoPagto = nullptr;
    db::TQuery* Q_FinalidadeTedPagto = nullptr;
    db::TDataSource* DS_ModalidadePagFor = nullptr;
    db::TDataSource* DS_FinalidadeDocPagto = nullptr;
    db::TDataSource* DS_CompTipoServicoPagto = nullptr;
    db::TDataSource* DS_FinalidadeTedPagto = nullptr;
    void AbreListasBanco();
    // Banrisul and Safra clearing house picked: PIX only for a PIX transfer.
    void rgpBanrisulCamaraCompensacaoClick(ui::TDBRadioGroup* origem);
    // Banrisul key type: a real key locks the payee's account.
    void ckb_Banrisul_tipo_chave_pixClick();
    ui::TPanel* pnlObservacao = nullptr;   // Santander: the title's electronic-payment note
    ui::TMemo* memoObservacao = nullptr;
    ui::TPanel* pnlCodigoPagamentoHSBC = nullptr;
    ui::TSpeedButton* psqCodPagGPSUnb = nullptr;
    ui::TLabel* lblFilialCitiBank = nullptr;
    // The Citibank branch's name shown for the record's branch.
    void dbeFilialCitiBankExit();
    // The fixed GPS payment codes (code, description, document type) and Citibank branches.
    QString SQL_TipoDocUnb;
    QString SQL_FilialCitiBank;

    db::TQuery* Q_Grid;                // the barcode field grid, in memory only
    db::TDataSource* DS_Grid;
    db::TQuery* Q_EmpresaLocal;

    std::vector<modalidade::TAbaBanco> Abas;
    std::vector<modalidade::TEntradaBoleto> Boletos;
    std::vector<modalidade::TEntradaArrecadacao> Arrecadacoes;
    std::vector<modalidade::TEntradaPix> Pix;

    // The paying bank's electronic payment layout ("CNAB 240", ...).
    QString leiaute_pagfor;
    // The payee bank whose default barcode type was last applied.
    double NovoCodBanco = 0;
    // The modality code the per-bank rules last saw; emptied when the bank tab is chosen.
    QString V_ModalidadePagamento;

    void Grava() override;
    void TrazValoresDosControles();
    void MostraTabBanco();
    void HabilitaCamposModalidade();
    void AplicaFormaLancamentoBB();

    // The boleto code of the paying bank's sub-page cut into the record by the type's layout.
    void SetarCodBarraBoleto();
    // The field grid rebuilt for the record's type and the sub-page's layout choice.
    void MostraCamposCodBarra();
    // The grid's values into the record: every row, or the current one.
    void SetaValorCampoBoleto(bool todosCampos);
    // "B": the collection sub-page takes a barcode; otherwise its four typed-line blocks.
    void SetaLayoutCtaTriComCodigoBarra(const QString& modo);
    modalidade::TCodBarFEBRABAN LeCodigoBarraFEBRABAN(const QString& texto);
    bool CodigoBarraPossuiVencimento(const QString& texto);

    void DBEdit2Exit(core::TObject* Sender);
    void SpeedButton6Click(core::TObject* Sender);
    void SpeedButton7Click(core::TObject* Sender);
    void B_AtualizaCadFornClick(core::TObject* Sender);
    void PageControl1Change(core::TObject* Sender);
    // The boleto's bank left: its name and, for a new bank, its default barcode type.
    void BancoBoletoExit(modalidade::TEntradaBoleto& e);
    // The barcode type left: its description (a type of the boleto's bank only) and the field grid.
    void TipoCodBarExit(modalidade::TEntradaBoleto& e);
    // The bank's default barcode type; 0 when it has none.
    double BuscaTipoCodBarPadrao(double banco);
    // The payee's bank of an account-credit or DOC page left (`variante` a modalidade::TSaidaBanco).
    void BancoCreditoExit(ui::TDBEdit* edit, int variante);
    // The bank search of a payee-bank edit: the chosen code into the record, then `saida`.
    void PesquisaBancoFornecedor(ui::TDBEdit* edit, const std::function<void()>& saida);
    // The payment form chosen on a fixed list: its code, defaults and the enabling that follows.
    void FormaLancamentoChange(ui::TCustomComboBox* lista);
    void DBComboBox1Change(core::TObject* Sender);
    void DBComboBox2Change(core::TObject* Sender);
    void dbFormaLancamentoChange(core::TObject* Sender);

    // The entry sub-page of the paying bank (nullptr when the bank has none).
    modalidade::TEntradaBoleto* EntradaBoleto();
    // The modality pays a code entered on that sub-page (one of the codes it checks).
    bool ModalidadeDeBoleto();
    modalidade::TEntradaArrecadacao* EntradaArrecadacao();
    modalidade::TAbaBanco* AbaDoBanco();

protected:
    void FormCreate(core::TObject* Sender) override;
    void FormShow(core::TObject* Sender) override;
    void B_GravaClick(core::TObject* Sender) override;

private:
    void CriaAbas();
    void CriaLeitor();
    void CriaPix(ui::TWinControl* pagina, int banco);
    void LigaFormasEOpcoes();
    // The DOC/TED type, purposes, account and document types and hours of the older Bradesco and HSBC pages.
    void CriaOpcoesDocTed();
    // The checks of a PIX key on leaving it; the text then upper-cased.
    void ChavePixExit(modalidade::TEntradaPix& e);
    // The key checks of leaving the key, run on the record's key before it is saved or copied.
    void VerificaChavePix();
    // The controls the per-bank enabling drives that the tab table does not build.
    void CriaControlesHabilitacao();
    // The GPS codes and Citibank branches as query texts, built once.
    void CriaListasFixas();
    ui::TDBRadioGroup* CriaGrupo(ui::TWinControl* pai, const QString& nome, const QString& legenda, const char* campo,
                                 std::initializer_list<std::pair<const char*, const char*>> opcoes, int left, int top,
                                 int width, int colunas);
    void CriaCodigoPagamento(ui::TWinControl* pai, const QString& edit, const QString& botao, const QString& descricao,
                             bool hsbc, const QString& rotulo = {});
    // Banrisul, Safra, Sofisa and Sicoob (U_Titulo_Pagar_Detalhe_Modalidade_Listas.cpp).
    void CriaConsultasListas();
    void CriaControlesListados();
    void CriaTributoListado(ui::TTabSheet* pagina, int banco, const QString& sufixo);
    bool PassoBancoListado(const QString& codigo);
    void AplicaModalidadeBanrisul(const QString& codigo);
    void AplicaModalidadeSafra(const QString& codigo);
    void AplicaModalidadeSofisa(const QString& codigo);
    void AplicaModalidadeSicoob(const QString& codigo);
    void LimpaCamposBanrisul(const QString& codigo);
    void LimpaCamposSafra(const QString& codigo);
    void LimpaCamposSofisa(const QString& codigo);
    void LimpaCamposSicoob(const QString& codigo);
    void MostraPaginaListada(ui::TTabSheet* pagina);
    modalidade::TAbaBanco* EscondePaginasListadas(const char* painelFavorecido);
    void TributoListado(const QString& codigo, const QString& sufixo, const char* painelFavorecido);
    void BoletoListado(modalidade::TAbaBanco* aba);
    void BarrasListado(modalidade::TAbaBanco* aba);
    void CreditoListado(const QString& codigo, modalidade::TAbaBanco* aba, const char* camaraCompensacao,
                        const char* bancoFornecedor, std::initializer_list<const char*> fixos);
    enum TGrupoCampos { GrupoBoleto, GrupoFgts, GrupoTributo, GrupoCodigoPagamento, GrupoServico, GrupoConta };
    void Limpa(std::initializer_list<TGrupoCampos> grupos);
    void LimpaComum();
    void ReiniciaEntradaBoleto(bool tipo);
    void LimpaCredito(const QString& codigo, std::initializer_list<const char*> credito,
                      std::initializer_list<const char*> compensacao, const char* grupo, bool padroesSeVazios);
    void LimpaBoletoOuTributo(const QString& codigo, bool tributo);
    // The payment code left: its parameter's id and description, a box when it is unknown.
    void CodigoPagamentoExit(bool hsbc);
    void CaixaFgtsClick(ui::TDBCheckBox* caixa);
    // The bank step of the enabling for a bank with fixed payment forms; false for any other bank.
    bool PassoBanco(const QString& codigo);
    // What a bank's step sets for every code.
    void FechamentoBanco(int banco, const QString& codigo);
    void CriaPaginaBoleto(modalidade::TAbaBanco& aba, ui::TTabSheet* pagina, const modalidade::TNomesBoleto& nomes,
                          const QString& sufixo);
    void CriaPaginaArrecadacao(modalidade::TAbaBanco& aba, ui::TTabSheet* pagina, const modalidade::TNomesArrecadacao& nomes);
    void LigaEntradas();
    // The older Bradesco and HSBC pages of a code (the show's tables and their payment-form lists).
    void AplicaPaginaBradesco(const QString& codigo);
    void AplicaPaginaHSBC(const QString& codigo);
    void MostraSubPagina(const QString& codigo);

    void CodigoBoletoExit(modalidade::TEntradaBoleto& e);
    void CodigoBoletoKeyDown(modalidade::TEntradaBoleto& e, int& key);
    // A checked boleto code into the record: the code itself, its cut by the layout, and its amount
    // and due-date factor from their places in the code where the layout gives them no column.
    void GuardaCodigoBoleto(modalidade::TEntradaBoleto& e, const QString& codigoBarra);
    // Before the record is stored: a code the edit holds and the record does not, checked and kept
    // as leaving the edit would (read by the reader, or typed and saved without leaving).
    void TomaCodigoBoleto();
    // The payee's kind as its document says: 14 digits a company, otherwise a person.
    QString PessoaDoFavorecido() const;
    void CodigoArrecadacaoExit(modalidade::TEntradaArrecadacao& e);
    void BlocoArrecadacaoExit(modalidade::TEntradaArrecadacao& e, ui::TDBEdit* bloco);

    db::TQuery* Modalidade() const;
    db::TField* Campo(const char* nome) const;
    bool Editando() const;
    bool Inserindo() const;
    bool Devolucao() const;
    QString Codigo() const;     // MODALIDADE_PAGAMENTO
    int Banco() const;          // CODIGO_BANCO_MODALIDADE

    TF_Titulo_Pagar_Detalhe* detalhe_;
    db::TDataSource* fonte_;
    bool preenchendoGrade_ = false;   // our own rows may enter the grid; the user's may not
};

extern TF_Titulo_Pagar_Detalhe_Modalidade* F_Titulo_Pagar_Detalhe_Modalidade;
