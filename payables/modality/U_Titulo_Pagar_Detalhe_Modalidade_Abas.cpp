// The thirteen bank tabs of the modality window, built from one table: each tab's sub-pages, its
// payment-form list, payee panels and the code-entry controls of its boleto and collection pages
// under the names each bank's design gives them.
#include "payables/modality/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "framework/Componentes.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"

using modalidade::TAbaBanco;
using modalidade::TPagina;

namespace modalidade {

// Completes the type the window's header only declares, so its fields stay private to this source.
// The table fills it by position with bare literals: two names swapped still compile, but the
// controls are then created under each other's names. Note that Limpa comes before
// BancoFornecedor, while Busca and Cadastro come last, after the flag.
struct TNomesBoleto {
    const char* Codigo;
    const char* TipoLeiaute;
    const char* Rotulo;
    // Also the stem of the read-only description edit inside the grid: "DBCtrlGrid1" gives
    // "DBCtrlGrid1_Descricao".
    const char* Grade;
    const char* ValorCampo;
    const char* Limpa;
    // Two more controls take their names from this one: "edBanco" yields the text "edBanco_Nome"
    // and the edit "edBanco_ValorDocumento".
    const char* BancoFornecedor;
    // Points to an array whose lifetime is tied to the object it initializes. The table lives at
    // namespace scope, so the list stays valid; a row built inside a function and returned would
    // be left pointing at a dead array.
    std::initializer_list<const char*> Verificadas;
    // Set on the four rows that have no fixed payment-form list, and clear on the nine that have
    // one.
    bool ExigeBancoFornecedor;
    const char* Busca;      // the bank's search
    const char* Cadastro;   // "Cadastrar Bancos"
};

// Counterpart of TNomesBoleto for the collection pages. Each set is a named constant to which a
// table row points, because several banks have no such page.
struct TNomesArrecadacao {
    const char* CodigoBarra;
    // Position matters: index 0 is bound to LINHA_DIGITAVEL_BLOCO1 and index 3 to
    // LINHA_DIGITAVEL_BLOCO4.
    const char* Blocos[4];
    const char* Vencimento;
    const char* Pagamento;
    const char* Valor;
    const char* TipoLeiaute;
    const char* LimpaCodigo;
    const char* LimpaLinha;
};

} // namespace modalidade

namespace {

// One sheet of a bank tab. The order in a row's list is the order in which the sheets are created.
struct TSubPagina {
    // Serves as the key of TAbaBanco::Sub, so a kind may appear once per tab. A second sheet of
    // the same kind would be created but would replace the first one in the map.
    TPagina Tipo;
    const char* Nome;
    const char* Legenda;
};

// A payment-form entry: its text and the modality code it writes.
struct TForma {
    // Shown in a combo bound to DESCRICAO_MODALIDADE, so this wording belongs to the record's
    // description, while the code is found by the entry's position.
    const char* Texto;
    // Has a meaning only within its own bank: "07" is a TED CIP on the older Bradesco tab, a DOC
    // "D" on Itaú and a GPS on Unibanco. HSBC's blank last entry has an empty code, which callers
    // get back just as they do for no match.
    const char* Codigo;
};

// One bank tab, from its caption down to the names of its code-entry controls. CriaAbas turns a
// row into controls and CodigoDaFormaLancamento reads the same row later, so the list on screen
// and the codes it stands for can't drift apart.
struct TDefinicaoAba {
    // Component name of the tab. CriaAbas looks most tabs up again by these literals after
    // building them, so a rename here must be repeated there.
    const char* Nome;
    const char* Legenda;
    // Not unique: 237 is on two rows, told apart by Leiaute.
    int Banco;
    int Leiaute;
    const char* Paginas;
    // More than a name ending: CriaAbas and CriaPaginaBoleto compare it with literals such as
    // "Brd", "Real" or "Itau" to choose names and tax panels. Changing a suffix therefore changes
    // which controls are built, not just what they are called.
    const char* Sufixo;
    std::initializer_list<TSubPagina> Sub;
    const char* Lista;             // the payment-form list; null: the code is typed (database-listed banks)
    const char* RotuloLista;
    // The position of an entry is what links it to its code, because the combo is filled in this
    // order and CodigoDaFormaLancamento counts along the same list. Entries may be added or moved
    // here freely, but the combo itself must not be sorted.
    std::initializer_list<TForma> Formas;
    const char* Favorecido;
    const char* DadosFavorecido;   // the same as Favorecido where one panel holds both
    const char* Valor;
    // Held by value because each of the thirteen rows has a boleto page.
    modalidade::TNomesBoleto Boleto;
    // Must be set on a row whose Sub lists TPagina::Barras, since CriaAbas dereferences it for
    // that page. The other rows leave it null.
    const modalidade::TNomesArrecadacao* Arrecadacao;
};

// Captions shared by several tabs. The name doesn't clash with TPagina::Credito, because TPagina
// is a scoped enum and its members have to be qualified.
const char* const Credito = "Crédito em Conta Corrente";
const char* const Liquidacao = "Liquidação de Títulos em Carteira de Cobrança";
const char* const ContasTributos = "Contas e Tributos com Código de Barras";

// The table keeps the address of these constants, so they need static lifetime and have to be
// declared above it.
const modalidade::TNomesArrecadacao ArrecadacaoSantander{
    "edtCodBarraSantanderCtaTriComCodigoBarra",
    {"edtLinDig1SantanderCtaTriComCodigoBarra", "edtLinDig2SantanderCtaTriComCodigoBarra",
     "edtLinDig3SantanderCtaTriComCodigoBarra", "edtLinDig4SantanderCtaTriComCodigoBarra"},
    "edtDataVencimentoSantanderCtaTriComCodigoBarra", "edtDataPagamentoSantanderCtaTriComCodigoBarra",
    "edtValorSantanderCtaTriComCodigoBarra", "rgTipoLayoutSantanderCtaTriComCodigoBarra", "SpeedButton24", "SpeedButton28"};
// Belongs to the CNAB 240 Bradesco tab; the older Bradesco tab has no collection page. Its two
// dates and its amount carry no bank in their names, unlike the barcode and line edits.
const modalidade::TNomesArrecadacao ArrecadacaoBradesco{
    "edtCodBarraBradescoCtaTriComCodigoBarra",
    {"edtLinDig1BradescoCtaTriComCodigoBarra", "edtLinDig2BradescoCtaTriComCodigoBarra",
     "edtLinDig3BradescoCtaTriComCodigoBarra", "edtLinDig4BradescoCtaTriComCodigoBarra"},
    "edtDataVencimentoCtaTriComCodigoBarra", "edtDataPagamentoCtaTriComCodigoBarra", "edtValorCtaTriComCodigoBarra",
    "rgTipoLayoutBradescoCtaTriComCodigoBarra", "SpeedButton27", "SpeedButton13"};
// Capital "Edt" and small "edt" are mixed within one set. The spelling goes to the components
// unchanged, so any lookup by name has to repeat it letter for letter.
const modalidade::TNomesArrecadacao ArrecadacaoSicoob{
    "EdtCodBarraSicoobCtaTriComCodigoBarra",
    {"EdtLinDig1SicoobCtaTriComCodigoBarra", "EdtLinDig2SicoobCtaTriComCodigoBarra",
     "EdtLinDig3SicoobCtaTriComCodigoBarra", "EdtLinDig4SicoobCtaTriComCodigoBarra"},
    "EdtDataVencimentoSicoobCtaTriComCodigoBarra", "EdtDataPagamentoSicoobCtaTriComCodigoBarra",
    "edtValorSicoobCtaTriComCodigoBarra", "RdGTipoLayoutTributosSicoob", "SpeedButton30", "SpeedButton32"};
// The payment date's control is "cxDBDateEdit2", a name that says nothing of its role; its place
// in the list makes it the edit bound to DATA_PAGAMENTO_BOLETO.
const modalidade::TNomesArrecadacao ArrecadacaoSofisa{
    "EdtCodBarraSofisaCtaTriComCodigoBarra",
    {"EdtLinDig1SofisaCtaTriComCodigoBarra", "EdtLinDig2SofisaCtaTriComCodigoBarra",
     "EdtLinDig3SofisaCtaTriComCodigoBarra", "EdtLinDig4SofisaCtaTriComCodigoBarra"},
    "EdtDataVencimentoSofisaCtaTriComCodigoBarra", "cxDBDateEdit2", "edtValorSofisaCtaTriComCodigoBarra",
    "RdGTipoLayoutTributosSofisa", "btnCodBarraSofisaCtaTriComCodigoBarra", "btnSofisaCodBrrasLimpaLinhaDigitavel"};
// The first block starts with a capital "Edt" and the other three with "edt", so the four names
// can't be derived from one pattern and are listed one by one.
const modalidade::TNomesArrecadacao ArrecadacaoBanrisul{
    "EdtCodBarraBanrisulCtaTriComCodigoBarra",
    {"EdtLinDig1BanrisulCtaTriComCodigoBarra", "edtLinDig2BanrisulCtaTriComCodigoBarra",
     "edtLinDig3BanrisulCtaTriComCodigoBarra", "edtLinDig4BanrisulCtaTriComCodigoBarra"},
    "edtDataVencimentoBanrisulCtaTriComCodigoBarra", "edtDatapagamentoBanrisulCtaTriComCodigoBarra",
    "edtValorBanrisulCtaTriComCodigoBarra", "RdGTipoLayoutTributosBanrisul", "SpeedButton39",
    "btnBanrisulCodBrrasLimpaLinhaDigitavel"};

// The tabs in the page control's order.
const TDefinicaoAba DefinicoesAbas[] = {
    {"TabBradesco", "Bradesco", 237, modalidade::OutroLeiaute, "PageControl2", "Brd",
     {{TPagina::Credito, "TabSheet_cc", Credito}, {TPagina::Doc, "TabSheet_doc", "DOC - Documento de Ordem de Crédito"},
      {TPagina::Boleto, "TabSheet_terceiro", "Título de Terceiro"}, {TPagina::ChequeOp, "TabSheet_ChequeOp", "Cheque OP"},
      {TPagina::Dda, "TabDDA", "Rastreamento de Títulos (DDA)"}},
     "DBComboBox1", "Modalidade",
     {{"Crédito Conta Corrente", "01"}, {"Cheque OP - Ordem Pagamento", "02"}, {"DOC - Documento Ordem de Crédito", "03"},
      {"Crédito Conta Corrente Real Time", "05"}, {"TED CIP", "07"}, {"TED STR", "08"},
      {"Título de Terceiro (Boleto Bancário)", "31"}, {"Rastreamento de Titulo (DDA)", "30"}},
     "pnlFavorecidoBrd", "pnlDadosFavorecidoBrd", "DBEdit1",
     {"ed_Codigo_Barra", "rg_Linha_Barra", "lb_Linha_Barra", "DBCtrlGrid1", "dbeCampoBoletoBrd", "SpeedButton1", "edBanco",
      {"31"}, false, "B_Banco_Pagfor", "SpeedButton5"},
     nullptr},
    {"TabHSBC", "HSBC", 399, modalidade::QualquerLeiaute, "PageControl3", "HSBC",
     {{TPagina::Credito, "TabSheet1", Credito},
      {TPagina::Boleto, "TabSheet2", "Liquidação de Títulos em Carteira de Cobrança no HSBC"}},
     "DBComboBox2", "Forma de Lançamento",
     {{"Crédito Conta Corrente", "01"}, {"Crédito Administrativo", "02"}, {"DOC - Documento de Crédito", "03"},
      {"Crédito em Conta Poupança", "05"}, {"Emissão de Cheque Salário", "07"}, {"Arrecadação de Tributos Federais", "34"},
      {"Liquidação de Títulos em Carteira de Cobrança no HSBC", "30"},
      {"Liquidação de Títulos em Carteira em outros Bancos", "31"}, {" ", ""}},
     "pnlFavorecidoHSBC", "pnlDadosFavorecidoHSBC", "DBEdit3",
     {"edtCodBarHSBC", "rgTipoLayoutHSBC", "Label20", "DBCtrlGrid2", "dbeCampoBoletoHSBC", "SpeedButton12", "DBEdit13",
      {"31"}, false, "SpeedButton10", "SpeedButton11"},
     nullptr},
    {"TabBrasil", "Banco do Brasil", 1, modalidade::QualquerLeiaute, "pgFormaLancBB", "BB",
     {{TPagina::Credito, "TabCreditoCCBB", Credito}, {TPagina::Boleto, "TabDupBancariaBB", Liquidacao},
      {TPagina::Tributo, "TabTributoBB", "Tributo"}},
     "dbFormaLancamento", "Forma de Lançamento",
     {{"Crédito em Conta Corrente", "01"}, {"Crédito Administrativo", "02"}, {"DOC/TED - Documento de Crédito", "03"},
      {"Cartão Salário", "04"}, {"Crédito em Conta Poupança", "05"}, {"OP à disposição", "10"},
      {"Liquidação de Títulos do próprio Banco", "30"}, {"Pagamento de Títulos de outros Bancos", "31"},
      {"Pagamento de Contas e Tributos com Código de Barras", "11"}, {"Tributo - DARF Normal", "16"},
      {"Tributo - GPS (Guia da Previdência Social)", "17"}, {"Tributo - DARF Simples", "18"}, {"Tributo - DARJ", "21"},
      {"Tributo - GARE-SP ICMS", "22"}, {"Tributo - GARE-SP DR", "23"}, {"Tributo - GARE-SP ITCMD", "24"}},
     "pnlFavorecidoBB", "pnlDadosFavorecidoBB", "dbValorBB",
     {"edtCodBarBB", "rgTipoLayoutBB", "lblCodBarBB", "DBCtrlGrid3", "dbeCampoBoletoBB", "btnApagaCodBarBB", "dbtCodBancoFornBB",
      {"30", "31"}, false, "psqBancoBB", "cadBanco"},
     nullptr},
    {"TabReal", "Banco Real", 356, modalidade::QualquerLeiaute, "pgFormaLancReal", "Real",
     {{TPagina::Credito, "TabCreditoCCReal", Credito}, {TPagina::Boleto, "TabDupBancariaReal", Liquidacao},
      {TPagina::Tributo, "TabTributoReal", "Tributo "}, {TPagina::Ipva, "TabIpvaReal", "Ipva"}},
     "dbFormaLancamentoReal", "Forma de Lançamento",
     {{"Crédito em Conta Corrente", "01"}, {"Cheque Pagamento / Administrativo", "02"}, {"DOC / TED", "03"},
      {"Recibo (OP à Disposição)", "10"}, {"Pagamento de Contas e Tributos com Código de Barras", "11"},
      {"Tributo - DARF Normal", "16"}, {"Tributo - GPS (Guia da Previdência Social)", "17"}, {"Tributo - DARF Simples", "18"},
      {"Pagamento com Autenticação", "20"}, {"Tributo - GARE SP ICMS", "22"}, {"Tributo - GARE SP DR", "23"},
      {"Tributo - GARE SP ITCMD", "24"}, {"Tributo - IPVA SP", "25"}, {"Tributo - Licenciamento SP", "26"},
      {"Tributo - DPVAT SP", "27"}, {"Liquidação de Títulos do Próprio Banco", "30"},
      {"Pagamento de Títulos de Outros Bancos", "31"}, {"TED - Outra Titularidade", "41"}, {"TED - Mesma Titularidade", "43"}},
     "pnlFavorecidoReal", "pnlDadosFavorecidoReal", "dbValorReal",
     {"edtCodBarReal", "rgTipoLayoutReal", "lblCodBarReal", "DBCtrlGrid4", "dbeCampoBoletoReal", "SpeedButton16",
      "dbtCodBancoFornReal", {"30", "31"}, false, "psqBancoReal", "SpeedButton15"},
     nullptr},
    {"TabUnibanco", "Unibanco", 409, modalidade::QualquerLeiaute, "pgFormaLancUnb", "Unb",
     {{TPagina::Credito, "TabCreditoCCUnb", Credito}, {TPagina::Boleto, "TabDupBancariaUnb", Liquidacao},
      {TPagina::Tributo, "TabTributoUnb", "Tributo "}},
     "dbFormaLancamentoUnb", "Forma de Lançamento",
     {{"Crédito em Conta Corrente de Outros Bancos (DOC / TED)", "01"}, {"Crédito em Conta Corrente do Unibanco", "02"},
      {"OCT (Ordem de Créd. por Teleprocessamento)/Cobrança Especial", "03"}, {"Ordem Pagamento/Cheque Administrativo", "04"},
      {"Liquidação de Títulos do Próprio Banco", "30"}, {"Pagamento de Títulos de Outros Bancos", "31"},
      {"Tributo - DARF Simples", "05"}, {"Tributo - DARF Normal", "06"}, {"Tributo - GPS (Guia da Previdência Social)", "07"}},
     "pnlFavorecidoUnb", "pnlDadosFavorecidoUnb", "dbValorUnb",
     {"edtCodBarUnb", "rgTipoLayoutUnb", "lblCodBarUnb", "dbCtrlGrdUnb", "dbeCampoBoletoUnb", "SpeedButton18", "dbtCodBancoFornUnb",
      {"30", "31"}, false, "psqBancoUnb", "SpeedButton17"},
     nullptr},
    {"TabCitibank", "CitiBank", 745, modalidade::QualquerLeiaute, "pgFormaLancCtb", "Ctb",
     {{TPagina::Credito, "TabCreditoCCCtb", Credito}, {TPagina::Boleto, "TabDupBancariaCtb", Liquidacao}},
     "dbFormaLancamentoCtb", "Forma de Lançamento",
     {{"DOC COMPE", "071"}, {"Transf. de fundos de uma conta Citibank para outra conta Citibank", "072"},
      {"Cheque administrativo", "073"}, {"Pagamento de título bancário (Ficha de Compensação)", "081"}, {"TED (novo)", "083"}},
     "pnlFavorecidoCtb", "pnlDadosFavorecidoCtb", "dbValorCtb",
     {"edtCodBarCtb", "rgTipoLayoutCtb", "lblCodBarCtb", "dbCtrlGrdCtb", "dbeCampoBoletouCtb", "SpeedButton20", "dbtCodBancoFornCtb",
      {"081"}, false, "psqBancoCtb", "SpeedButton19"},
     nullptr},
    {"TabItau", "Itaú", 341, modalidade::QualquerLeiaute, "pgFormaLancItau", "Itau",
     {{TPagina::Credito, "TabCreditoCCItau", Credito}, {TPagina::Boleto, "TabDupBancariaItau", Liquidacao},
      {TPagina::Tributo, "TabTributoItau", "Tributo "}, {TPagina::Ipva, "TabIpvaItau", "Ipva"},
      {TPagina::Pix, "tbPIX", "Pix"}},
     "dbFormaLancamentoItau", "Forma de Lançamento",
     {{"CRÉDITO EM CONTA CORRENTE NO ITAÚ", "01"}, {"CHEQUE PAGAMENTO/ADMINISTRATIVO", "02"}, {"DOC \"C\"", "03"},
      {"CRÉDITO EM CONTA POUPANÇA NO ITAÚ", "05"}, {"CRÉDITO EM CONTA CORRENTE DE MESMA TITULARIDADE", "06"},
      {"DOC \"D\"", "07"}, {"ORDEM DE PAGAMENTO À DISPOSIÇÃO", "10"}, {"PAGAMENTO DE CONCESSIONÁRIAS", "13"},
      {"DARF NORMAL", "16"}, {"GPS - GUIA DA PREVIDÊNCIA SOCIAL", "17"}, {"DARF SIMPLES", "18"}, {"IPTU", "19"},
      {"GARE - SP ICMS", "22"}, {"IPVA", "25"}, {"DPVAT", "27"}, {"GR-PR - COM CÓDIGO DE BARRAS", "28"},
      {"PAGAMENTO DE TÍTULOS EM COBRANÇA NO ITAÚ", "30"}, {"PAGAMENTO DE TÍTULOS EM COBRANÇA EM OUTROS BANCOS", "31"},
      {"TED - OUTRO TITULAR", "41"}, {"TED - MESMO TITULAR", "43"}, {"CARTÃO SALÁRIO", "60"}, {"PIX TRANSFERÊNCIA", "45"},
      {"PIX QR-CODE", "47"}},
     "pnlFavorecidoItau", "pnlDadosFavorecidoItau", "dbValorItau",
     {"edtCodBarItau", "rgTipoLayoutItau", "lblCodBarItau", "DBCtrlGrid5", "dbeCampoBoletoItau", "SpeedButton22",
      "dbtCodBancoFornItau", {"13", "19", "28", "30", "31"}, false, "psqBancoItau", "SpeedButton21"},
     nullptr},
    {"TabSantander", "Santander", 33, modalidade::QualquerLeiaute, "pgFormaLancSantander", "Santander",
     {{TPagina::Credito, "TabCreditoCCSantander", Credito}, {TPagina::Boleto, "TabDupBancariaSantander", Liquidacao},
      {TPagina::Tributo, "TabTributoSantander", "Tributo "}, {TPagina::Ipva, "TabIpvaSantander", "Ipva"},
      {TPagina::Barras, "TabContasTributosComCodigoBarrasSantander", ContasTributos}},
     "dbFormaLancamentoSantander", "Forma de Lançamento",
     {{"Crédito em Conta Corrente", "01"}, {"Transferências para outros bancos (DOC, TED CIP e TED STR)", "03"},
      {"Crédito em Conta Poupança", "05"}, {"Ordem de Pagamento/Recibo", "10"},
      {"Pagamento de Contas e Tributos com Código de Barras", "11"}, {"Tributo - DARF Normal", "16"},
      {"Tributo - GPS (Guia da Previdência Social)", "17"}, {"Tributo - DARF Simples", "18"}, {"Caixa \"Autenticação\"", "20"},
      {"Tributo - GARE SP ICMS", "22"}, {"Tributo - GARE SP DR", "23"}, {"Tributo - GARE SP ITCMD", "24"},
      {"Tributo - IPVA SP, RS e MG", "25"}, {"Tributo - LICENCIAMENTO SP, RS e MG", "26"}, {"Tributo - DPVAT SP, RS e MG", "27"},
      {"Liquidação de Títulos do Próprio Banco", "30"}, {"Liquidação de Títulos outros Bancos", "31"},
      {"Ordem de Crédito por Teleprocessamento - OCT", "35"}},
     "pnlFavorecidoSantander", "pnlDadosFavorecidoSantander", "dbValorSantander",
     {"edtCodBarSantander", "rgTipoLayoutSantander", "lblCodBarSantander", "DBCtrlGrid6", "dbeCampoBoletoSantander",
      "SpeedButton23", "dbtCodBancoFornSantander", {"11", "30", "31"}, false, "psqBancoSantander", "SpeedButton14"},
     &ArrecadacaoSantander},
    {"TabBradescoCNAB240", "Bradesco", 237, modalidade::Cnab240, "pgFormaLancBradesco", "Bradesco",
     {{TPagina::Credito, "TabCreditoCCBradesco", Credito}, {TPagina::Boleto, "TabDupBancariaBradesco", Liquidacao},
      {TPagina::Tributo, "TabTributoBradesco", "Tributo "}, {TPagina::Ipva, "TabIpvaBradesco", "Ipva"},
      {TPagina::Barras, "TabContasTributosComCodigoBarrasBradesco", ContasTributos}, {TPagina::Pix, "TabPix", "Pix"}},
     "DBCBFormaLancamentoBradesco", "Forma de Lançamento",
     {{"Cadastro de favorecidos", "99"}, {"Cartão Salário", "04"}, {"Cheque Pagamento / Administrativo", "02"},
      {"Crédito em Conta Corrente", "01"}, {"Crédito em Conta Poupança", "05"}, {"Débito em Conta Corrente", "50"},
      {"Depósito Judicial em Conta Corrente", "71"}, {"Depósito Judicial em Poupança", "72"}, {"DOC/TED", "03"},
      {"Extrato de Conta Corrente", "40"}, {"Extrato de Conta Investimento", "73"}, {"Extrato para Gestão de Caixa", "70"},
      {"Liquidação de Títulos do Próprio Banco", "30"}, {"OP à Disposição", "10"}, {"Pagamento com Autenticação", "20"},
      {"Pagamento de Contas e Tributos com Código de Barras", "11"}, {"Pagamento de Títulos de Outros Bancos", "31"},
      {"Pix QR-CODE", "47"}, {"Pix Transferência", "45"}, {"TED - Mesma Titularidade", "43"},
      {"TED - Outra Titularidade", "41"}, {"TED para Transferência de Conta Investimento", "44"},
      {"Tributo - DARF Normal", "16"}, {"Tributo - DARF Simples", "18"}, {"Tributo - DARJ", "21"}, {"Tributo - DPVAT", "27"},
      {"Tributo - GARE-SP DR", "23"}, {"Tributo - GARE-SP ICMS", "22"}, {"Tributo - GARE-SP ITCMD", "24"},
      {"Tributo - GPS (Guia da Previdência Social)", "17"}, {"Tributo - IPTU - Prefeituras", "19"}, {"Tributo - IPVA", "25"},
      {"Tributo - Licenciamento", "26"}},
     "pnlFavorecidoBradesco", "pnlDadosFavorecidoBradesco", "dbValorBradesco",
     {"edtCodBarBradesco", "rgTipoLayoutBradesco", "Label230", "DBCtrlGrid7", "DBEdit157", "SpeedButton26",
      "dbtCodBancoFornBradesco", {"19", "30", "31"}, false, "psqBancoBradesco1", "SpeedButton25"},
     &ArrecadacaoBradesco},
    {"TbSSicoob", "SICOOB", 756, modalidade::QualquerLeiaute, "PgCSicoob", "Sicoob",
     {{TPagina::Credito, "TbSCreditoCCSicoob", Credito}, {TPagina::Boleto, "TbSDupBancariaSicoob", Liquidacao},
      {TPagina::Barras, "TbSContasTributosComCodigoBarrasSicoob", ContasTributos}, {TPagina::Tributo, "TbSTributoSicoob", "Tributo "}},
     nullptr, "Modalidade", {},
     "PnlFavorecidoSicoob", "PnlFavorecidoCPF_CNPJSicoob", "dbValorSicoob",
     {"EdtCodBarraSicoob", "RdGTipoLayoutSicoob", "Label296", "DBCtrlGrid8", "DBEdit184", "SpBCodigoBarraSicoob",
      "DBEdtCodBancoFornSicoob", {"30", "31"}, true, "SpBBancoFornSicoob", "SpeedButton31"},
     &ArrecadacaoSicoob},
    {"tabSofisa", "Sofisa", 637, modalidade::QualquerLeiaute, "pgcSofisaTipoDocumentos", "Sofisa",
     {{TPagina::Credito, "tabSofisaContaCorrente", Credito}, {TPagina::Boleto, "tabSofisaTT", Liquidacao},
      {TPagina::Barras, "tabSofisaContasTributosComCodigoBarras", ContasTributos}, {TPagina::Tributo, "tabSofisaTributo", "Tributo"},
      {TPagina::Pix, "tabSofisaPIX", "PIX"}},
     nullptr, "Modalidade", {},
     "pnlSofisaFavorecido", "pnlSofisaFavorecido", "dbValorSofisa",
     {"edtSofisaCodBarraTT", "rgpSofisaTipoLayout", "lblSofisaCodBarras", "DBCtrlGrid9", "edtSofisaCampoCodBarraTT",
      "btnSofisaCodBarraLimpa", "edtSofisaBancoFornecedorTT", {"30", "31"}, true, "btnSofisaBancoTT", "SpeedButton36"},
     &ArrecadacaoSofisa},
    {"tabBanrisul", "Banrisul", 41, modalidade::QualquerLeiaute, "pgcBanrisulTipoDocumentos", "Banrisul",
     {{TPagina::Credito, "tabBanrisulContaCorrente", Credito}, {TPagina::Boleto, "tabBanrisulTT", Liquidacao},
      {TPagina::Barras, "tabBanrisulContasTributosComCodigoBarras", ContasTributos}, {TPagina::Tributo, "tabBanrisulTributo", "Tributo"}},
     nullptr, "Modalidade", {},
     "PnlBanrisulFavorecido", "PnlBanrisulFavorecido", "dbValorBanrisul",
     {"edtBanrisulCodBarraTT", "rgpBanrisulTipoLayout", "lblBanrisulCodBarras", "DBCtrlGrid10", "edtBanrisulCampoCodBarraTT",
      "btnBanrisulCodBarraLimpa", "edtBanrisulBancoFornecedorTT", {"30", "31"}, true, "btnBanrisulBancoTT", "SpeedButton35"},
     &ArrecadacaoBanrisul},
    {"tabSafra", "Safra", 422, modalidade::QualquerLeiaute, "pgcSafraTipoDocumentos", "Safra",
     {{TPagina::Credito, "tabSafraContaCorrente", Credito}, {TPagina::Boleto, "tabSafraTitulo", Liquidacao}},
     nullptr, "Modalidade", {},
     "PnlSafraFavorecido", "PnlSafraFavorecido", "dbValorSafra",
     {"edtSafraCodBarraTT", "rgpSafraTipoLayout", "lblSafraCodBarras", "grdSafraCodigoBarras", "edtSafraCampoCodBarraTT",
      "btnSafraCodBarraLimpa", "edtSafraBancoFornecedorTT", {"CAB", "COB"}, true, "btnSafraBancoTT", "btnCadastraBancoSafra"},
     nullptr},
};

// Converts a table literal as UTF-8, so accented captions such as "Itaú" come out right as long as
// this source is stored in that encoding.
QString N(const char* s)
{
    return QString::fromUtf8(s);
}

// The part of a credit page that varies by bank: two control names and the rule that applies when
// the edit is left.
struct TBancoCredito {
    const char* Edit;
    const char* Busca;
    // A modalidade::TSaidaBanco kept as int, the type BancoCreditoExit takes; the enum is
    // unscoped, so it converts without a cast.
    int Saida;
};
using modalidade::Estrita;
using modalidade::SemSaida;
using modalidade::Simples;
using modalidade::SimplesAviso;
using modalidade::Tolerante;
using modalidade::ToleranteNaoZero;

// The payee-bank edit of a tab's account-credit page, its search and how leaving it names the bank.
TBancoCredito BancoCredito(int banco, int leiaute)
{
    // The layout matters for 237 alone. Safra (422) has no case of its own and falls to the
    // default, so a bank added to the table needs a case here; otherwise its page would be built
    // under Safra's control names.
    switch (banco) {
    case 1: return {"dbeCodBancoForn", "psqBancoBB1", Simples};
    case 356: return {"dbeCodBancoFornReal", "psqBancoReal1", Simples};
    case 409: return {"dbeCodBancoFornUnb", "psqBancoUnb1", Simples};
    case 745: return {"dbeCodBancoFornCtb", "psqBancoCtb1", Simples};
    case 341: return {"dbeCodBancoFornItau", "psqBancoItau1", Simples};
    case 33: return {"dbeCodBancoFornSantander", "psqBancoSantander1", Simples};
    case 237:
        // The CNAB 240 tab warns when the bank is not named, whereas the older tab uses "DBEdit19"
        // and drops any error. Testing the bank number alone would give both Bradesco tabs the
        // same edit name.
        return leiaute == modalidade::Cnab240 ? TBancoCredito{"dbeCodBancoFornBradesco", "psqBancoBradesco", SimplesAviso}
                                              : TBancoCredito{"DBEdit19", "SpeedButton2", Tolerante};
    case 399: return {"DBEdit6", "SpeedButton8", ToleranteNaoZero};
    case 756: return {"DBEdit156", "SpeedButton29", Estrita};
    case 637: return {"edtSofisaBancoFornecedor", "btnSofisaBancoFornecedor", Estrita};
    case 41: return {"edtBanrisulBancoFornecedor", "btnBanrisulBancoFornecedor", Estrita};
    default: return {"edtSafraBancoFornecedor", "btnSafraBancoFornecedor", Estrita};
    }
}

// The optional panels of a tax sub-page (their short names and fields), each tab's suffix after it.
struct TPainelTributo {
    // Must start with the three letters "pnl": CriaAbas cuts them off to form the edit's name, so
    // "pnlHonorario" leads to an edit that starts with "dbeHonorario".
    const char* Nome;
    std::initializer_list<std::pair<const char*, const char*>> Campos;   // caption, field
};
// Order decides the place on the page, because panels fill a two-column grid in turn. A bank gets
// a subset: eight panels for Banco do Brasil, nine for Itaú, Bradesco, Santander, Real and
// Unibanco. Banrisul, Sofisa and Sicoob don't use this table.
const TPainelTributo PaineisTributo[] = {
    {"pnlFGTS", {{"Identificação do FGTS", "ID_FGTS"}, {"Lacre Conectividade Social", "NUMERO_LACRE_CONECT_SOCIAL"},
                 {"Dígito", "DIGITO_LACRE_CONECT_SOCIAL"}}},
    {"pnlDataExercicio", {{"Exercício", "EXERCICIO"}}},
    {"pnlParcelaTributo", {{"Número da Parcela / Notificação", "NUMERO_PARCELA_NOTIFICACAO"}}},
    {"pnlReceitaTributo", {{"Valor Receita Bruta Acumulada", "VALOR_RECEITA_BRUTA_ACUMULADA"}}},
    {"pnlValorOutrasEntidades", {{"Valor Outras Entidades", "VALOR_OUTRAS_ENTIDADES"}}},
    {"pnlIeTributo", {{"Inscrição Estadual / Cód. Município / N° Declaração", "INSCRICAO_ESTADUAL"}}},
    {"pnlDividaAtivaTributo", {{"Código Dívida Ativa / N° Etiqueta", "CODIGO_DIVIDA_ATIVA"}}},
    {"pnlTipoServicoTributo", {{"Tipo do Serviço / Tipo do Pagamento", "FINALIDADE_DOC"}}},
    {"pnlHonorario", {{"Valor Honorário", "VALOR_HONORARIO"}}},
    {"pnlNumReferencia", {{"Nº Referência (Tributo)", "NUMERO_REFERENCIA_TRIBUTO"}}},
};

} // namespace

// Builds the window's bank part in one pass: each table row becomes a tab, its top panel and its
// sub-pages, and is then added to Abas, while the page helpers add to Boletos and Arrecadacoes.
// The members the rest of the window uses are set at the end of a row's pass or after the loop.
// The data sources are handed to the controls as they stand at that moment, so fonte_, DS_Grid and
// DS_ModalidadePagFor have to be assigned before this runs.
void TF_Titulo_Pagar_Detalhe_Modalidade::CriaAbas()
{
    for (const TDefinicaoAba& d : DefinicoesAbas) {
        // A local that is moved into Abas at the end of the pass. The handlers made below capture
        // control pointers by value and must not capture this object or a reference to it.
        TAbaBanco aba;
        aba.Banco = d.Banco;
        aba.Leiaute = d.Leiaute;
        const QString sufixo = N(d.Sufixo);
        aba.Aba = CriaAba(this, PageControl1, N(d.Nome), N(d.Legenda));

        // The top: payment form, payee and amount.
        auto* topo = CriaPainel(this, aba.Aba, QStringLiteral("pnlTopo") + sufixo, ui::alTop, 104);
        if (d.Lista) {
            // Bound to the description and not to the code, so picking an entry doesn't by itself
            // write MODALIDADE_PAGAMENTO; the code has to be fetched from the entry's position
            // with CodigoDaFormaLancamento.
            auto* lista = CriaCampoRotulado<ui::TDBComboBox>(this, topo, N(d.Lista), N(d.RotuloLista), fonte_,
                                                            QStringLiteral("DESCRICAO_MODALIDADE"), 8, 22, 330);
            // Restricts the user to the listed entries; free text would have no position in the
            // list and so no code.
            lista->SetStyle(ui::csDropDownList);
            for (const TForma& f : d.Formas)
                lista->Items()->Add(N(f.Texto));
            // Stays null on the Sicoob, Sofisa, Banrisul and Safra tabs, so code that walks Abas
            // has to allow for a tab without it.
            aba.FormaLancamento = lista;
        } else {
            // The database-listed banks: the bank's own codes, from its view.
            const QString nome = d.Banco == 756 ? QStringLiteral("DBLkC_ModalidadeSicoob")
                                                : QStringLiteral("cmb") + sufixo + QStringLiteral("Modalidade");
            // Sicoob keeps a name of its own, "DBLkC_ModalidadeSicoob", while the others follow
            // the suffix, as in "cmbSafraModalidade". The label puts "Lb_" in front of either.
            CriaLabel(this, topo, QStringLiteral("Lb_") + nome, N(d.RotuloLista), 8, 6);
            // The reverse of the fixed lists: this combo is bound to the code itself and shows the
            // description, so the description has to be copied separately when an entry is picked.
            auto* lista = CriaLookupCombo(this, topo, nome, 8, 22, 330, fonte_, QStringLiteral("MODALIDADE_PAGAMENTO"),
                                          DS_ModalidadePagFor, QStringLiteral("MODALIDADE_PAGAMENTO"),
                                          QStringLiteral("DESCRICAO_MODALIDADE"));
            // Keeps the stored description in step with the code just picked. The copy is made
            // only while the record is being edited, as a field can't be assigned in browse mode.
            lista->OnClick = [this, lista](core::TObject*) {
                if (Editando())
                    Campo("DESCRICAO_MODALIDADE")->SetAsString(lista->Text());
                // Runs whether or not the record is being edited, and after the description is
                // set, so the enabling works on a record whose two modality fields agree.
                HabilitaCamposModalidade();
            };
        }
        aba.Valor = CriaCampoRotulado<ui::TDBEdit>(this, topo, N(d.Valor), QStringLiteral("Valor"), fonte_,
                                                  QStringLiteral("VALOR"), 350, 22, 110);
        aba.Favorecido = CriaComponente<ui::TPanel>(this, topo, N(d.Favorecido));
        aba.Favorecido->SetCaption(QString());
        aba.Favorecido->SetBevelOuter(ui::bvNone);
        aba.Favorecido->SetBounds(4, 46, 760, 54);
        CriaCampoRotulado<ui::TDBEdit>(this, aba.Favorecido, QStringLiteral("dbeRazaoFavorecido") + sufixo,
                                      QStringLiteral("Favorecido"), fonte_, QStringLiteral("RAZAO_SOCIAL_FAVORECIDO"), 4,
                                      22, 330);
        // Starts out as the same panel, which is how Sofisa, Banrisul and Safra stay. On those
        // tabs hiding DadosFavorecido hides the payee's name too.
        aba.DadosFavorecido = aba.Favorecido;
        ui::TWinControl* dadosPai = aba.Favorecido;
        // Compares the text and not the pointers: two equal literals aren't guaranteed to share
        // one address.
        if (qstrcmp(d.DadosFavorecido, d.Favorecido) != 0) {
            // Nested inside the name panel, so hiding the outer one takes this one with it, while
            // this one can be hidden alone.
            aba.DadosFavorecido = CriaComponente<ui::TPanel>(this, aba.Favorecido, N(d.DadosFavorecido));
            aba.DadosFavorecido->SetCaption(QString());
            aba.DadosFavorecido->SetBevelOuter(ui::bvNone);
            aba.DadosFavorecido->SetBounds(340, 0, 420, 54);
            dadosPai = aba.DadosFavorecido;
        }
        // Keeps one screen position for both arrangements. In a shared panel the group starts at
        // 340; in a nested panel, itself placed at 340, it starts at 0. The document edit is 168
        // further on, at 508 of the outer panel either way.
        const int x = dadosPai == aba.Favorecido ? 340 : 0;
        auto* pessoa = CriaComponente<ui::TDBRadioGroup>(this, dadosPai, QStringLiteral("rgTipoPessoa") + sufixo);
        pessoa->SetCaption(QStringLiteral(" Pessoa "));
        pessoa->SetBounds(x, 2, 160, 46);
        pessoa->SetColumns(2);
        pessoa->Items()->Assign({QStringLiteral("Física"), QStringLiteral("Jurídica")});
        // Paired with the captions above by position: "Física" stores F and "Jurídica" stores J.
        pessoa->Values()->Assign({QStringLiteral("F"), QStringLiteral("J")});
        pessoa->SetDataSource(fonte_);
        pessoa->SetDataField(QStringLiteral("TIPO_PESSOA_FAVORECIDO"));
        CriaCampoRotulado<ui::TDBEdit>(this, dadosPai, QStringLiteral("dbeCnpjCpfFavorecido") + sufixo,
                                      QStringLiteral("CNPJ / CPF"), fonte_, QStringLiteral("CNPJ_CPF_FAVORECIDO"), x + 168,
                                      22, 150);

        aba.Paginas = CriaPaginas(this, aba.Aba, N(d.Paginas));
        for (const TSubPagina& s : d.Sub) {
            ui::TTabSheet* p = CriaAba(this, aba.Paginas, N(s.Nome), N(s.Legenda));
            // Kinds a bank lacks are simply absent from the map, and value() then gives a null
            // sheet.
            aba.Sub.insert(s.Tipo, p);
            // Handles each TPagina value and has no default, so a compiler that warns about
            // unhandled enumerators points here when a kind is added.
            switch (s.Tipo) {
            case TPagina::Credito:
            case TPagina::Doc: {
                const bool hsbc = d.Banco == 399;
                // Tests the layout as well as the bank, because the CNAB 240 tab is also 237 and
                // must not take over the members of the older tab.
                const bool bradesco = d.Banco == 237 && d.Leiaute == modalidade::OutroLeiaute;
                // The older Bradesco tab has both a credit and a DOC page with the same fields.
                // This infix keeps their names apart: "dbAgFornBrd" on the first, "dbAgFornDocBrd"
                // on the second.
                const QString doc = s.Tipo == TPagina::Doc ? QStringLiteral("Doc") : QString();
                // The DOC names can be fixed literals because one tab alone, the older Bradesco,
                // has a DOC page.
                const TBancoCredito nomes = s.Tipo == TPagina::Doc ? TBancoCredito{"DBEdit26", "SpeedButton3", SemSaida}
                                                                   : BancoCredito(d.Banco, d.Leiaute);
                // Bound to the same field as the bank edits of the boleto and DDA pages, so a bank
                // entered on one page shows on the others.
                auto* banco = CriaCampoRotulado<ui::TDBEdit>(this, p, N(nomes.Edit), QStringLiteral("Banco"), fonte_,
                                                            QStringLiteral("CODIGO_BANCO_FORNECEDOR"), 8, 24, 60);
                auto* busca = CriaBotaoPesquisa(this, p, N(nomes.Busca), 69, 24);
                // Copied out because the handlers outlive this pass of the loop, and nomes does
                // not.
                const int variante = nomes.Saida;
                // The second argument runs once the chosen code is in the record, so a bank picked
                // by search is named by the same rule as one typed and left.
                busca->OnClick = [this, banco, variante](core::TObject*) {
                    PesquisaBancoFornecedor(banco, [this, banco, variante] {
                        // On the DOC page the work goes to DBEdit19, which is bound to the same
                        // field and so already shows the chosen bank. The member is read at the
                        // moment of the click, hence it doesn't matter which of the two pages was
                        // built first.
                        if (variante == SemSaida) {
                            // The DOC page names its bank through the credit page's edit.
                            if (DBEdit19 && !DBEdit19->Text().isEmpty())
                                BancoCreditoExit(DBEdit19, Tolerante);
                        } else {
                            BancoCreditoExit(banco, variante);
                        }
                    });
                };
                banco->OnKeyDown = ui::ClickOnF3(busca);
                // The DOC page's edit gets no exit handler here; its bank is named through the
                // search above.
                if (variante != SemSaida)
                    banco->OnExit = [this, banco, variante](core::TObject*) { BancoCreditoExit(banco, variante); };
                auto* nome = CriaComponente<ui::TDBText>(this, p, QStringLiteral("dbtBancoCredito") + doc + sufixo);
                nome->SetBounds(96, 27, 260, 17);
                nome->SetDataSource(fonte_);
                nome->SetDataField(QStringLiteral("BANCO_CREDITO"));
                // Puts the four account edits on one line, at top 66, and leaves the caller to
                // give the left edge and width.
                const auto campo = [&](const QString& n, const char* legenda, const char* f, int l, int w) {
                    auto* e = CriaCampoRotulado<ui::TDBEdit>(this, p, n, N(legenda), fonte_, N(f), l, 66, w);
                    return e;
                };
                // Banrisul, Safra and Sofisa name their account edits in words.
                const bool porExtenso = d.Banco == 41 || d.Banco == 422 || d.Banco == 637;
                // Chooses among three naming styles, with HSBC tested first because its names are
                // plain numbers. For the branch edit HSBC gives "DBEdit7", Safra
                // "edtSafraAgenciaFornecedor" and Itaú "dbAgFornItau". Sicoob, although a
                // database-listed bank, follows the short style: "dbAgFornSicoob".
                const auto nomeConta = [&](const char* hsbcNome, const char* curto, const char* extenso) {
                    if (hsbc)
                        return N(hsbcNome);
                    if (porExtenso)
                        return QStringLiteral("edt") + sufixo + N(extenso);
                    return N(curto) + doc + sufixo;
                };
                auto* agencia = campo(nomeConta("DBEdit7", "dbAgForn", "AgenciaFornecedor"), "Agência", "CODIGO_AGENCIA_FORNECEDOR",
                                      8, 60);
                agencia->SetMaxLength(5);
                auto* digAg = campo(nomeConta("DBEdit9", "dbDigAgForn", "DigitoAgenciaFornecedor"), "Dígito",
                                    "DIGITO_AGENCIA_FORNECEDOR", 74, 40);
                auto* conta = campo(nomeConta("DBEdit8", "dbCcForn", "ContaCorrenteFornecedor"), "Conta Corrente",
                                    "CONTA_CORRENTE_FORNECEDOR", 120, 120);
                auto* digCc = campo(nomeConta("DBEdit10", "dbDigCcForn", "DigitoContaCorrenteFornecedor"), "Dígito",
                                    "DIGITO_CONTA_FORNECEDOR", 246, 40);
                // The numbers don't follow the screen: DBEdit7 is the branch and DBEdit9 its
                // digit, then DBEdit8 the account and DBEdit10 its digit. HSBC has a single credit
                // page and no DOC page, so each is assigned once.
                if (hsbc) {
                    DBEdit7 = agencia;
                    DBEdit9 = digAg;
                    DBEdit8 = conta;
                    DBEdit10 = digCc;
                }
                // Limited to the credit page, so that the DOC page's "DBEdit26" doesn't take the
                // member's place; the DOC search relies on DBEdit19 being the credit edit.
                if (bradesco && s.Tipo == TPagina::Credito)
                    DBEdit19 = banco;
                auto* tipoConta = CriaComponente<ui::TDBRadioGroup>(
                    this, p, hsbc ? QStringLiteral("AdrockDBRadioGroup6") : QStringLiteral("rgTipoConta") + doc + sufixo);
                tipoConta->SetCaption(QStringLiteral(" Tipo de Conta "));
                tipoConta->SetBounds(300, 44, 220, 46);
                tipoConta->SetColumns(2);
                tipoConta->Items()->Assign({QStringLiteral("Conta Corrente"), QStringLiteral("Poupança")});
                // Matched with the captions by position: 1 for a current account, 2 for savings.
                tipoConta->Values()->Assign({QStringLiteral("1"), QStringLiteral("2")});
                tipoConta->SetDataSource(fonte_);
                tipoConta->SetDataField(QStringLiteral("TIPO_CONTA"));
                // Banrisul has no PIX sheet in the table, so its key entry sits on the credit
                // page. Itaú, Sofisa and the CNAB 240 Bradesco tab have a sheet of their own and
                // reach CriaPix through the Pix case.
                if (d.Banco == 41 && s.Tipo == TPagina::Credito)
                    CriaPix(p, 41);
                if (s.Tipo == TPagina::Doc) {
                    auto* tipoDoc = CriaComponente<ui::TDBRadioGroup>(this, p, QStringLiteral("AdrockRadioGroup2"));
                    tipoDoc->SetCaption(QStringLiteral(" Tipo DOC/TED "));
                    tipoDoc->SetBounds(8, 96, 320, 46);
                    tipoDoc->SetColumns(2);
                    tipoDoc->Items()->Assign({QStringLiteral("C (Outra Titularidade)"), QStringLiteral("D (Mesma Titularidade)")});
                    tipoDoc->Values()->Assign({QStringLiteral("C"), QStringLiteral("D")});
                    tipoDoc->SetDataSource(fonte_);
                    // The DOC/TED letter has no column of its own: it is kept in CAMPO_LIVRE,
                    // which the DDA page edits as "Campo Livre". A value entered on one page is
                    // therefore seen on the other.
                    tipoDoc->SetDataField(QStringLiteral("CAMPO_LIVRE"));
                }
                break;
            }
            case TPagina::ChequeOp:
                // Assigned straight to the member, which works because the older Bradesco tab is
                // the only one with a cheque page.
                Edit1 = CriaCampoRotulado<ui::TDBEdit>(this, p, QStringLiteral("Edit1"), QStringLiteral("Instrução"), fonte_,
                                                      QStringLiteral("INSTRUCAO"), 8, 24, 500);
                break;
            case TPagina::Dda: {
                CriaCampoRotulado<ui::TDBEdit>(this, p, QStringLiteral("DBEdit115"), QStringLiteral("Banco"), fonte_,
                                              QStringLiteral("CODIGO_BANCO_FORNECEDOR"), 8, 24, 60);
                CriaCampoRotulado<ui::TDBEdit>(this, p, QStringLiteral("dbeCodigoRastreamento"),
                                              QStringLiteral("Código Rastreamento"), fonte_,
                                              QStringLiteral("CODIGO_RASTREAMENTO"), 80, 24, 220);
                auto* p14 = CriaComponente<ui::TPanel>(this, p, QStringLiteral("Panel14"));
                p14->SetCaption(QString());
                p14->SetBounds(4, 52, 700, 50);
                // Running left edge: each edit starts 8 pixels after the previous one, giving 4,
                // 62, 270, 388 and 526. The last ends at 666, inside the panel's 700.
                int l = 4;
                // Spelling out std::tuple on the first entry fixes the element type; the remaining
                // braces are converted to it. Without it the list would have no type to deduce.
                for (const auto& [legenda, campo, w] : {std::tuple{"Moeda", "MOEDA", 50}, {"Campo Livre", "CAMPO_LIVRE", 200},
                                                         {"Dígito Código Barra", "DIGITO_CODIGO_BARRA", 110},
                                                         {"Reconhecimento Dívida", "RECONHECIMENTO_DIVIDA", 130},
                                                         {"Código Motivo Alegação", "CODIGO_MOTIVO_ALEGACAO", 140}}) {
                    CriaCampoRotulado<ui::TDBEdit>(this, p14, QStringLiteral("dbeDda_") + N(campo), N(legenda), fonte_,
                                                  N(campo), l, 22, w);
                    l += w + 8;
                }
                break;
            }
            case TPagina::Boleto:
                // Reads the bank and layout from aba, so both have to be filled in before the
                // sub-pages are built.
                CriaPaginaBoleto(aba, p, d.Boleto, sufixo);
                break;
            case TPagina::Barras:
                CriaPaginaArrecadacao(aba, p, *d.Arrecadacao);
                break;
            case TPagina::Tributo: {
                int l = 8, t = 24;
                for (const auto& [legenda, campo, w] :
                     {std::tuple{"Tipo Contribuinte", "TIPO_CONTRIBUINTE", 100}, {"Identificação", "ID_CONTRIBUINTE", 150},
                      {"Nome Contribuinte", "NOME_CONTRIBUINTE", 260}, {"Código Receita", "CODIGO_RECEITA_TRIBUTO", 100}}) {
                    CriaCampoRotulado<ui::TDBEdit>(this, p, QStringLiteral("dbeTributo_") + N(campo) + sufixo, N(legenda),
                                                  fonte_, N(campo), l, t, w);
                    // Takes whichever is wider, the edit or its caption at about 7 pixels a
                    // letter. "Tipo Contribuinte" has 17 letters, so 119 wins over the edit's 100
                    // and the next edit starts at 8 + 119 + 8 = 135. The length is that of the
                    // QString, so an accented letter counts once and not as two UTF-8 bytes.
                    l += std::max(w, int(N(legenda).size()) * 7) + 8;   // room for the caption above
                }
                // These three keep the four common fields made above and get the rest of the page
                // from their own builder; the break leaves the switch before the panel table is
                // reached. Safra needs no test here, having no tax page.
                if (d.Banco == 41 || d.Banco == 637 || d.Banco == 756) {
                    CriaTributoListado(p, d.Banco, sufixo);
                    break;
                }
                // Counts the panels actually made, not the table entries passed over, so a panel
                // the bank lacks leaves no gap.
                int linha = 0;
                // Fees and the reference panel are Itaú's and Bradesco's; Santander, Real and Unibanco
                // have the reference as a label and edit that their steps enable; Banco do Brasil none.
                const bool honorario = sufixo == QLatin1String("Itau") || sufixo == QLatin1String("Bradesco");
                const bool referenciaSimples = sufixo == QLatin1String("Santander") || sufixo == QLatin1String("Real")
                                               || sufixo == QLatin1String("Unb");
                // Banco Real's exercise panel and its label carry no suffix.
                const QString sufixoExercicio = sufixo == QLatin1String("Real") ? QString() : sufixo;
                for (const TPainelTributo& pt : PaineisTributo) {
                    const QString nome = N(pt.Nome);
                    if (nome == QLatin1String("pnlHonorario") && !honorario)
                        continue;
                    // FGTS rides on Banco do Brasil's, Santander's, Real's and Unibanco's tax pages only.
                    if (nome == QLatin1String("pnlFGTS") && honorario)
                        continue;
                    // In effect this drops the reference panel for Banco do Brasil alone, the one
                    // bank that gets here with neither flag set.
                    if (nome == QLatin1String("pnlNumReferencia") && !honorario && !referenciaSimples)
                        continue;
                    const bool exercicio = nome == QLatin1String("pnlDataExercicio");
                    // The exercise panel alone may lose its suffix: Real gets plain
                    // "pnlDataExercicio", while its other panels keep theirs, as in "pnlFGTSReal".
                    auto* painel = CriaComponente<ui::TPanel>(this, p, nome + (exercicio ? sufixoExercicio : sufixo));
                    painel->SetCaption(QString());
                    painel->SetBevelOuter(ui::bvNone);
                    // Two columns 380 apart and rows 44 apart. Slot 0 is at (4, 52), slot 1 at
                    // (384, 52) and slot 2 at (4, 96); Banco do Brasil's eighth panel, slot 7,
                    // lands at (384, 184).
                    painel->SetBounds(4 + (linha % 2) * 380, 52 + (linha / 2) * 44, 376, 42);
                    int pl = 4;
                    for (const auto& [legenda, campo] : pt.Campos) {
                        QString rotulo = QStringLiteral("Lb_") + nome + sufixo + N(campo);
                        // Drops "pnl" and adds suffix and field: "pnlHonorario" on Itaú becomes
                        // "dbeHonorarioItauVALOR_HONORARIO". Including the field keeps the three
                        // FGTS edits of one panel apart.
                        QString edit = QStringLiteral("dbe") + nome.mid(3) + sufixo + N(campo);
                        // Changes the label alone; the edit keeps its general name, suffix
                        // included, even on Real.
                        if (exercicio)
                            rotulo = QStringLiteral("lblExercicio") + sufixoExercicio;
                        // Santander and Unibanco get "lblReferenciaTributoSantander" and
                        // "lblReferenciaTributoUnb". Reusing the exercise suffix makes Real's
                        // plain "lblReferenciaTributo" and "dbeReferenciaTributo", although the
                        // panel around them is still "pnlNumReferenciaReal".
                        if (nome == QLatin1String("pnlNumReferencia") && referenciaSimples) {
                            rotulo = QStringLiteral("lblReferenciaTributo") + sufixoExercicio;
                            edit = QStringLiteral("dbeReferenciaTributo") + sufixoExercicio;
                        }
                        CriaLabel(this, painel, rotulo, N(legenda), pl, 2);
                        CriaDBEdit(this, painel, edit, fonte_, N(campo), pl, 18, 110);
                        // At least 120 per field, which leaves 10 pixels after a 110-wide edit; a
                        // longer caption pushes the next field further.
                        pl += std::max(120, int(N(legenda).size()) * 7 + 8);
                    }
                    // Reached only by panels that were built, since the skipped ones left through
                    // continue above.
                    ++linha;
                }
                break;
            }
            case TPagina::Ipva: {
                // Starts a single line of edits at 8, 126, 244, 292, 380 and 468. EXERCICIO is
                // also the field of the tax page's exercise panel, so the two pages show one
                // value.
                int l = 8;
                for (const auto& [legenda, campo, w] :
                     {std::tuple{"Renavam", "RENAVAM", 110}, {"Novo Renavam", "NOVO_RENAVAM", 110}, {"UF", "UNIDADE_FEDERATIVA", 40},
                      {"Município", "CODIGO_MUNICIPIO", 80}, {"Placa", "PLACA", 80}, {"Exercício", "EXERCICIO", 60}}) {
                    CriaCampoRotulado<ui::TDBEdit>(this, p, QStringLiteral("dbeIpva_") + N(campo) + sufixo, N(legenda),
                                                  fonte_, N(campo), l, 24, w);
                    l += w + 8;
                }
                break;
            }
            case TPagina::Pix:
                CriaPix(p, d.Banco);
                break;
            }
        }
        // Has to come before the push_back below, which empties aba. The members are copies of the
        // pointers, so they stay good after the move and when the vector grows.
        if (d.Banco == 237 && d.Leiaute == modalidade::OutroLeiaute) {
            PageControl2 = aba.Paginas;
            TabSheet_cc = aba.Sub.value(TPagina::Credito);
            TabSheet_doc = aba.Sub.value(TPagina::Doc);
            TabSheet_terceiro = aba.Sub.value(TPagina::Boleto);
            TabSheet_ChequeOp = aba.Sub.value(TPagina::ChequeOp);
            TabDDA = aba.Sub.value(TPagina::Dda);
            DBEdit1 = aba.Valor;
            // The struct keeps the general combo type. The cast holds because this row names a
            // fixed list, which is always created as a TDBComboBox.
            DBComboBox1 = static_cast<ui::TDBComboBox*>(aba.FormaLancamento);
            TabBradesco = aba.Aba;
        } else if (d.Banco == 399) {
            PageControl3 = aba.Paginas;
            TabSheet1 = aba.Sub.value(TPagina::Credito);
            TabSheet2 = aba.Sub.value(TPagina::Boleto);
            DBEdit3 = aba.Valor;
            DBComboBox2 = static_cast<ui::TDBComboBox*>(aba.FormaLancamento);
            TabHSBC = aba.Aba;
        }
        // From here on aba is moved from; its map of pages must be read through Abas.
        Abas.push_back(std::move(aba));
    }
    // Finds the remaining eleven tabs by the names the table gave them. TabBradesco and TabHSBC
    // are missing from the list because the loop has already set them.
    const auto aba = [this](const char* nome) { return Find<ui::TTabSheet>(N(nome)); };
    TabBrasil = aba("TabBrasil");
    TabSantander = aba("TabSantander");
    tabBanrisul = aba("tabBanrisul");
    TabBradescoCNAB240 = aba("TabBradescoCNAB240");
    TabItau = aba("TabItau");
    TabReal = aba("TabReal");
    TabUnibanco = aba("TabUnibanco");
    TabCitibank = aba("TabCitibank");
    tabSofisa = aba("tabSofisa");
    TbSSicoob = aba("TbSSicoob");
    tabSafra = aba("tabSafra");
    // Banco do Brasil's list has no suffix, unlike Real's "dbFormaLancamentoReal", so this exact
    // name belongs to one combo.
    dbFormaLancamento = Find<ui::TDBComboBox>(QStringLiteral("dbFormaLancamento"));
    pnlFavorecidoItau = Find<ui::TPanel>(QStringLiteral("pnlFavorecidoItau"));
    // The Itaú boleto's payer, shown only where a rule asks for it.
    pnlPagadorItau = CriaComponente<ui::TPanel>(this, Find<ui::TTabSheet>(QStringLiteral("TabDupBancariaItau")),
                                                QStringLiteral("pnlPagadorItau"));
    // Made after the loop because its parent, the Itaú boleto sheet, is fetched by name and has to
    // exist first.
    pnlPagadorItau->SetCaption(QString());
    pnlPagadorItau->SetBounds(440, 4, 320, 48);
    CriaCampoRotulado<ui::TDBEdit>(this, pnlPagadorItau, QStringLiteral("dbeRazaoPagadorItau"), QStringLiteral("Pagador"),
                                  fonte_, QStringLiteral("RAZAO_SOCIAL_PAGADOR"), 4, 22, 300);
}

// Makes the controls of one boleto page, gathers their pointers in an entry and stores a copy of
// it in Boletos. Of aba it reads the bank and the layout. It attaches no handlers: searches,
// clearing and the code's checks are not wired here.
void TF_Titulo_Pagar_Detalhe_Modalidade::CriaPaginaBoleto(TAbaBanco& aba, ui::TTabSheet* p, const modalidade::TNomesBoleto& n,
                                                         const QString& sufixo)
{
    modalidade::TEntradaBoleto e;
    e.Banco = aba.Banco;
    // Lets the two Bradesco entries be told apart, as both carry bank 237.
    e.Leiaute = aba.Leiaute;
    e.Pagina = p;
    e.BancoFornecedor = CriaCampoRotulado<ui::TDBEdit>(this, p, N(n.BancoFornecedor), QStringLiteral("Banco"), fonte_,
                                                      QStringLiteral("CODIGO_BANCO_FORNECEDOR"), 8, 22, 60);
    e.Busca = CriaBotaoPesquisa(this, p, N(n.Busca), 69, 22);
    e.Busca->SetHint(QStringLiteral("Pesquisa Banco"));
    e.Cadastro = CriaSpeedButton(this, p, N(n.Cadastro), QStringLiteral("+"), 94, 22, 22, 21);
    e.Cadastro->SetHint(QStringLiteral("Cadastrar Bancos"));
    // Shows the bank's name from BANCO_CREDITO, the field the credit pages show as well, so naming
    // the bank on either page updates both.
    auto* nome = CriaComponente<ui::TDBText>(this, p, N(n.BancoFornecedor) + QStringLiteral("_Nome"));
    nome->SetBounds(120, 25, 160, 17);
    nome->SetDataSource(fonte_);
    nome->SetDataField(QStringLiteral("BANCO_CREDITO"));
    // The type's edit, search and label, as each bank's design names them.
    QString tipo, busca, rotulo;
    // The names of the barcode type's three controls can't be drawn from the table, so they are
    // chosen by suffix. The older Bradesco tab has the bare names, which is why the last branch
    // has to add a suffix to stay distinct from it.
    if (sufixo == QLatin1String("Brd")) {
        tipo = QStringLiteral("dbtTipoCodBar"), busca = QStringLiteral("psqTipoCodBar"), rotulo = QStringLiteral("lblTipoCodBar");
    } else if (sufixo == QLatin1String("Sicoob")) {
        tipo = QStringLiteral("DBEdTipoCodBarSicoob"), busca = QStringLiteral("SpBTipoCodigoBarraSicoob"),
        rotulo = QStringLiteral("LblTipoCodigoBarraSicoob");
    } else if (sufixo == QLatin1String("Sofisa") || sufixo == QLatin1String("Banrisul") || sufixo == QLatin1String("Safra")) {
        // For Sofisa this gives "edtSofisaTipoCodBarraTT", "btnSofisaTipoCodigoBarra" and
        // "LblTipoCodigoBarraSofisa"; the suffix sits inside the first two names and at the end of
        // the third.
        tipo = QStringLiteral("edt") + sufixo + QStringLiteral("TipoCodBarraTT"),
        busca = QStringLiteral("btn") + sufixo + QStringLiteral("TipoCodigoBarra"), rotulo = QStringLiteral("LblTipoCodigoBarra") + sufixo;
    } else {
        tipo = QStringLiteral("dbtTipoCodBar") + sufixo;
        // The CNAB 240 tab's search ends in a small "bradesco", which the suffix "Bradesco" would
        // not produce, so it is written out. Itaú's follows the rule: "psqTipoCodBarItau".
        busca = sufixo == QLatin1String("Bradesco") ? QStringLiteral("psqTipoCodBarbradesco") : QStringLiteral("psqTipoCodBar") + sufixo;
        rotulo = QStringLiteral("lblTipoCodBar") + sufixo;
    }
    e.TipoCodBar = CriaCampoRotulado<ui::TDBEdit>(this, p, tipo, QStringLiteral("Tipo Cód. Barra"), fonte_,
                                                 QStringLiteral("ID_TIPO_CODBAR"), 280, 22, 60);
    e.BuscaTipo = CriaBotaoPesquisa(this, p, busca, 341, 22);
    e.BuscaTipo->SetHint(QStringLiteral("Pesquisa Banco"));
    // Created empty; the type's description is put in later, when a type is known.
    e.RotuloTipo = CriaLabel(this, p, rotulo, QString(), 368, 25);
    // A plain group, not bound to data: the choice between barcode and typed line belongs to the
    // page and isn't stored with the record.
    e.TipoLeiaute = CriaComponente<ui::TRadioGroup>(this, p, N(n.TipoLeiaute));
    e.TipoLeiaute->SetCaption(QStringLiteral(" Tipo Lay-Out "));
    e.TipoLeiaute->SetBounds(8, 48, 300, 42);
    e.TipoLeiaute->SetColumns(2);
    e.TipoLeiaute->Items()->Assign({QStringLiteral("Código de Barra"), QStringLiteral("Linha Digitável")});
    e.Rotulo = CriaLabel(this, p, N(n.Rotulo), QStringLiteral("Código de Barra"), 8, 96);
    // Also unbound, so typing here leaves the record untouched. The code reaches it through
    // GuardaCodigoBoleto once it has been checked, and TomaCodigoBoleto covers a save made without
    // leaving the edit.
    e.Codigo = CriaComponente<ui::TEdit>(this, p, N(n.Codigo));
    e.Codigo->SetBounds(8, 112, 400, 21);
    // Fits the longer of the two forms, the 47 digits of a boleto's typed line; its barcode has
    // 44. There is no room for the dots and spaces printed on the slip.
    e.Codigo->SetMaxLength(47);
    e.Limpa = CriaSpeedButton(this, p, N(n.Limpa), QStringLiteral("Limpa"), 412, 110, 60);
    CriaCampoRotulado<ui::TDBEdit>(this, p, N(n.BancoFornecedor) + QStringLiteral("_ValorDocumento"),
                                  QStringLiteral("Valor Documento"), fonte_, QStringLiteral("VALOR_DOCUMENTO"), 480, 112, 110);
    e.Grade = CriaComponente<ui::TDBCtrlGrid>(this, p, N(n.Grade));
    // The height is eight rows of 25 pixels and has to agree with the row count and panel height
    // set next; change the three together.
    e.Grade->SetBounds(8, 140, 600, 8 * 25);
    e.Grade->SetRowCount(8);
    e.Grade->SetPanelHeight(25);
    // One in-memory data set feeds the grids of each boleto page, so they all show the same rows.
    // The rows must be rebuilt when another bank's page or another layout choice comes into play.
    e.Grade->SetDataSource(DS_Grid);
    // The label as a read-only edit: the grid repeats edits in every row, not texts.
    auto* descricao = CriaDBEdit(this, e.Grade->Panel(), N(n.Grade) + QStringLiteral("_Descricao"), DS_Grid,
                                 QStringLiteral("DESCRICAO_CAMPO"), 4, 2, 250);
    descricao->SetReadOnly(true);
    // Lets Tab skip the descriptions and go from one value to the next.
    descricao->SetTabStop(false);
    descricao->SetColor(ui::clBtnFace);
    // The grid's editable column, on the same line as the description and to its right. What is
    // typed goes to DS_Grid and reaches the payment record only through SetaValorCampoBoleto.
    e.ValorCampo = CriaDBEdit(this, e.Grade->Panel(), N(n.ValorCampo), DS_Grid, QStringLiteral("VALOR_CAMPO"), 260, 2, 320);
    // Copies the codes into a QStringList, so the entry no longer depends on the table's array.
    for (const char* c : n.Verificadas)
        e.Verificadas << N(c);
    e.ExigeBancoFornecedor = n.ExigeBancoFornecedor;
    // A later push_back may move the elements, so a pointer or reference into Boletos is good only
    // after CriaAbas has built the last tab.
    Boletos.push_back(e);
}

// Builds a collection page and stores its entry in Arrecadacoes. Apart from the layout choice its
// edits are bound to the record, so unlike a boleto code, what is typed here goes to the fields
// directly. No handlers are attached here.
void TF_Titulo_Pagar_Detalhe_Modalidade::CriaPaginaArrecadacao(TAbaBanco& aba, ui::TTabSheet* p,
                                                               const modalidade::TNomesArrecadacao& n)
{
    modalidade::TEntradaArrecadacao e;
    e.Banco = aba.Banco;
    e.Pagina = p;
    e.TipoLeiaute = CriaComponente<ui::TRadioGroup>(this, p, N(n.TipoLeiaute));
    e.TipoLeiaute->SetCaption(QStringLiteral(" Tipo Lay-Out "));
    e.TipoLeiaute->SetBounds(8, 4, 300, 42);
    e.TipoLeiaute->SetColumns(2);
    e.TipoLeiaute->Items()->Assign({QStringLiteral("Código de Barra"), QStringLiteral("Linha Digitável")});
    // The barcode and the four blocks are two forms of one document held in separate fields;
    // binding alone doesn't keep them in step.
    e.CodigoBarra = CriaCampoRotulado<ui::TDBEdit>(this, p, N(n.CodigoBarra), QStringLiteral("Código de Barras"), fonte_,
                                                  QStringLiteral("CODIGO_BARRA_BOLETO"), 8, 68, 400);
    // A collection barcode has 44 digits. Its typed line has 48, which is why the line is split
    // into four blocks limited to 12 each.
    e.CodigoBarra->SetMaxLength(44);
    e.LimpaCodigo = CriaSpeedButton(this, p, N(n.LimpaCodigo), QStringLiteral("Limpa"), 412, 66, 60);
    CriaLabel(this, p, N(n.CodigoBarra) + QStringLiteral("_Linha"), QStringLiteral("Linha Digitável"), 8, 94);
    for (int i = 0; i < 4; ++i) {
        // Names the field from the index, 0 giving LINHA_DIGITAVEL_BLOCO1. The blocks start at 8,
        // 112, 216 and 320; the last ends at 420, just before the clear button at 424.
        e.Blocos[i] = CriaDBEdit(this, p, N(n.Blocos[i]), fonte_,
                                 QStringLiteral("LINHA_DIGITAVEL_BLOCO") + QString::number(i + 1), 8 + i * 104, 110, 100);
        e.Blocos[i]->SetMaxLength(12);
    }
    e.LimpaLinha = CriaSpeedButton(this, p, N(n.LimpaLinha), QStringLiteral("Limpa"), 424, 108, 60);
    e.Vencimento = CriaCampoRotulado<ui::TDBEdit>(this, p, N(n.Vencimento), QStringLiteral("Data Vencimento"), fonte_,
                                                 QStringLiteral("DATA_VENCIMENTO_BOLETO"), 8, 156, 100);
    e.Pagamento = CriaCampoRotulado<ui::TDBEdit>(this, p, N(n.Pagamento), QStringLiteral("Data Pagamento"), fonte_,
                                                QStringLiteral("DATA_PAGAMENTO_BOLETO"), 116, 156, 100);
    // A second edit on VALOR, the field already shown at the top of the tab, so an amount entered
    // in either place is the same amount.
    e.Valor = CriaCampoRotulado<ui::TDBEdit>(this, p, N(n.Valor), QStringLiteral("Valor"), fonte_, QStringLiteral("VALOR"), 224,
                                            156, 110);
    // As with Boletos, pointers into this vector hold only once the last tab is built.
    Arrecadacoes.push_back(e);
}

// Finds the row whose fixed list has this component name, then counts along its entries. With
// "dbFormaLancamento" and 3 the result is "04"; with 8 it is "11". The name must match in case
// too.
QString modalidade::CodigoDaFormaLancamento(const QString& lista, int indice)
{
    for (const TDefinicaoAba& d : DefinicoesAbas) {
        // The null test comes first because the database-listed banks have no list name to
        // compare.
        if (!d.Lista || N(d.Lista) != lista)
            continue;
        int i = 0;
        // An index of -1 (nothing selected) or one past the end never equals the counter, so the
        // search runs out and the empty result below is returned.
        for (const TForma& f : d.Formas)
            if (i++ == indice)
                return N(f.Codigo);
    }
    return {};
}
