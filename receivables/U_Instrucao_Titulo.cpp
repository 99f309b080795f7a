/*
 * Records collection instructions for receivable titles: titles found in the upper grid are moved
 * to an in-memory work list, completed in a small dialog and written on confirmation, where the
 * server applies them. The search text in Q_Titulo is rebuilt after each change so that titles in
 * the work list drop out of it. With devolucao set, the window serves a goods return instead: the
 * creator supplies the title query, complements come from dadosDevolucao, and closing can take
 * back what was written. Control states double as data: an enabled Edit_Especie means a change of
 * species, a visible Panel_Conta means an account is required.
 */
#include "receivables/U_Instrucao_Titulo.h"

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "core/FormatFloat.h"
#include "core/TDateTime.h"
#include "platform/data/Transaction.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <cmath>

using namespace U_NORIX;

// Points to the window last created or shown. The destructor clears it only when it still points
// to the one being destroyed, so another window's entry survives.
TF_Instrucao_Titulo* F_Instrucao_Titulo = nullptr;

namespace {

const QString Atencao = QStringLiteral(".:: Atenção ::.");
const QString MarcaWhere = QStringLiteral("/* Clausula WHERE */");
const QString MarcaOrderBy = QStringLiteral("/* Clausula ORDER BY */");
// MontaOrdenacaoTitulos looks for this exact text to find where the previous ORDER BY begins. It
// must not occur elsewhere in a title query, and the marker above differs by its missing T for
// that reason to hold.
const QString MarcaOrdenacao = QStringLiteral("/* Clausula ORDER BY T */");

// The open titles of a company (0: every one) and local company (0: every one).
const char* const SqlTitulos = R"(SELECT /*PRG #4052*/ T.SEQUENCIAL_TITULO_RECEBER "Chave", T.NUMERO_TITULO "Numero",
       T.CODIGO_EMPRESA "Codigo Empresa", T.CODIGO_ESPECIE "Especie", T.DESCRICAO_TITULO "Favorecido",
       T.DATA_VENCIMENTO "Vencimento", T.VALOR "Valor", T.CODIGO_CLIENTE "Codigo Cliente", T.DATA_EMISSAO "Data Emissão",
       T.ORIGEM "Origem", T.CODIGO_BANCO "Codigo Banco", T.ABATIMENTO, T.NUMERO_TITULO_BANCO,
       T.SEQUENCIAL_BORDERO "Borderô", NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER) VALOR_ABERTO
  FROM NORIX_FIN.V_TITULO_RECEBER T
 WHERE T.DATA_BAIXA IS NULL
   AND T.CODIGO_EMPRESA = DECODE(:empresa, 0, T.CODIGO_EMPRESA, :empresa)
   AND NVL(T.CODIGO_EMPRESA_LOCAL, 0) = DECODE(:codigo_empresa_local, 0, NVL(T.CODIGO_EMPRESA_LOCAL, 0), :codigo_empresa_local))";

// The open titles of closed loads bound for a bank remittance that no instruction sent to the
// bank yet: of a title species with a remittance, collected through a bank account.
const char* const SqlPastasFechadas = R"(SELECT DISTINCT T.SEQUENCIAL_TITULO_RECEBER "Chave", T.NUMERO_TITULO "Numero",
       T.CODIGO_EMPRESA "Codigo Empresa", ET.CODIGO_ESPECIE "Especie", T.DESCRICAO_TITULO "Favorecido",
       T.DATA_VENCIMENTO "Vencimento", T.VALOR "Valor", T.CODIGO_CLIENTE "Codigo Cliente", T.DATA_EMISSAO "Data Emissão",
       T.ORIGEM "Origem", T.CODIGO_BANCO "Codigo Banco", T.ABATIMENTO, T.NUMERO_TITULO_BANCO,
       T.SEQUENCIAL_BORDERO "Borderô", NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER) VALOR_ABERTO
  FROM NORIX_FIN.V_TITULO_RECEBER T
  JOIN NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER
  JOIN NORIX_VEN.ITEM_ROMANEIO IR ON IR.SEQUENCIAL_PEDIDO = R.SEQUENCIAL_PEDIDO
  JOIN NORIX_VEN.ROMANEIO RO ON RO.SEQUENCIAL_ROMANEIO = IR.SEQUENCIAL_ROMANEIO
  JOIN NORIX_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO
  JOIN NORIX_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA
 WHERE T.DATA_BAIXA IS NULL
   AND RO.DATA_BAIXA IS NOT NULL
   AND ET.REMESSA_BANCARIA = 1
   AND EC.TIPO = 'CO'
   AND T.CODIGO_EMPRESA = DECODE(:empresa, 0, T.CODIGO_EMPRESA, :empresa)
   AND NVL(T.CODIGO_EMPRESA_LOCAL, 0) = DECODE(:codigo_empresa_local, 0, NVL(T.CODIGO_EMPRESA_LOCAL, 0), :codigo_empresa_local)
   AND NOT EXISTS (SELECT 1 FROM NORIX_FIN.INSTRUCAO_TITULO IT
                     JOIN NORIX_FIN.INSTRUCAO_COBRANCA IC ON IC.CODIGO_INSTRUCAO_COBRANCA = IT.CODIGO_INSTRUCAO_COBRANCA
                    WHERE IT.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER AND IC.GERA_REMESSA = 1))";

// The focus moves after the box has closed, and only to a control that can take it; SetFocus on a
// hidden or disabled one would raise an error.
void Aviso(const QString& texto, ui::TWinControl* foco = nullptr, unsigned icone = ui::MB_ICONWARNING)
{
    ui::Application->MessageBox(texto, Atencao, ui::MB_OK | icone);
    if (foco && foco->CanFocus())
        foco->SetFocus();
}

// A number typed in an edit, 0 when blank; anything else raises the conversion error.
double Numero(const QString& texto)
{
    const QString t = texto.trimmed();
    return t.isEmpty() ? 0 : core::StrToFloat(t);
}

// Cents of a value, rounding up a half cent or more.
double Truncar(double valor)
{
    const double inteiro = std::trunc(valor);
    const double fracao = valor - inteiro;
    // The 0.0001 absorbs binary error: 0.29 * 100 comes out just under 29 and would otherwise be
    // cut to 28 cents. For 10.125 the cents are 12 with a rest of 0.5, whose first digit 5 adds a
    // cent, giving 10.13; 10.124 has the digit 4 and stays 10.12.
    const double centavos = std::trunc(fracao * 100 + 0.0001);
    const double resto = fracao * 100 - centavos;
    double r = inteiro + centavos / 100;
    if (std::trunc(resto * 10) >= 5)
        r += 0.01;
    return r;
}

// A number as the server reads a complement: the system's decimal separator, no grouping.
QString TextoNumero(double v)
{
    return core::FloatToStr(v);
}

} // namespace

// ---- TContaCorrente

void TContaCorrente::carregaDados(double sequencial)
{
    // The joins are inner ones, so an account without an agency or bank row counts as not found.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_ContaCorrente"), QStringLiteral(R"(SELECT CC.NUMERO_CONTA, CC.NOME, B.CODIGO_BANCO, B.NOME NOME_BANCO, A.CODIGO_AGENCIA, A.NOME NOME_AGENCIA
  FROM NORIX_FIN.CONTA_CORRENTE CC
  JOIN NORIX_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA
  JOIN NORIX_FIN.BANCO B ON B.CODIGO_BANCO = A.CODIGO_BANCO
 WHERE CC.SEQUENCIAL_CONTA_CORRENTE = :CHAVE)")));
    q->ParamByName(QStringLiteral("CHAVE"))->SetAsFloat(sequencial);
    q->Open();
    // Cleared after the query has opened, so a database error leaves the previous account
    // standing. A key without a row ends with blank fields and key 0, which PesquisaContaCorrente
    // tests to refuse the account.
    limpaDados();
    sequencialContaCorrente = sequencial;
    if (q->IsEmpty()) {
        sequencialContaCorrente = 0;
        return;
    }
    numeroConta = q->FieldByName(QStringLiteral("NUMERO_CONTA"))->AsFloat();
    descricaoConta = q->FieldByName(QStringLiteral("NOME"))->AsString();
    codigoBanco = q->FieldByName(QStringLiteral("CODIGO_BANCO"))->AsFloat();
    nomeBanco = q->FieldByName(QStringLiteral("NOME_BANCO"))->AsString();
    codigoAgencia = q->FieldByName(QStringLiteral("CODIGO_AGENCIA"))->AsString();
    nomeAgencia = q->FieldByName(QStringLiteral("NOME_AGENCIA"))->AsString();
}

void TContaCorrente::limpaDados()
{
    sequencialContaCorrente = numeroConta = codigoBanco = 0;
    descricaoConta.clear();
    nomeBanco.clear();
    codigoAgencia.clear();
    nomeAgencia.clear();
}

// ---- the window

TF_Instrucao_Titulo::TF_Instrucao_Titulo(core::TComponent* owner) : TF_Single_Form(owner)
{
    SetName(QStringLiteral("F_Instrucao_Titulo"));
    SetCaption(QStringLiteral("Instruções"));
    SetClientWidth(920);
    SetClientHeight(640);

    Q_Titulo = CriaQuery(this, QStringLiteral("Q_Titulo"), QString::fromUtf8(SqlTitulos));
    // Runs at each reopening of the list, whichever text it has, so the Adiciona button follows
    // the result without the search methods having to set it.
    Q_Titulo->AfterOpen = [this](db::TDataSet& d) {
        if (db::TField* f = d.FindField(QStringLiteral("Valor")))
            f->DisplayFormat = QStringLiteral(",0.00");
        b_adiciona->SetEnabled(!d.IsEmpty());
    };
    DS_Titulo = CriaFonte(this, QStringLiteral("DS_Titulo"), Q_Titulo);
    Q_Auxiliar = CriaQuery(this, QStringLiteral("Q_Auxiliar"));
    Q_Empresa = CriaQueryEmpresas(this);
    DS_Empresa = CriaFonte(this, QStringLiteral("DS_Empresa"), Q_Empresa);
    Q_Parametros_Financeiro = CriaQuery(this, QStringLiteral("Q_Parametros_Financeiro"), QStringLiteral(
        R"(SELECT CODIGO_INSTRUCAO_COBRANCA, CODIGO_INSTRUCAO_PARCIAL, CODIGO_INSTRUCAO_INTEGRAL, INSTRUCAO_PARCIAL_DEPOSITO,
       INSTRUCAO_INTEGRAL_DEPOSITO, CLASSIFICACAO_SEM_ENVIO, CLASSIFICACAO_COM_ENVIO, DEVOLUCAO_OUTRA_VENDA_C_ENVIO,
       DEVOLUCAO_OUTRA_VENDA_S_ENVIO
  FROM NORIX_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA)"));

    // The instruction, its species and account.
    Panel_Instrucao = CriaPainel(this, this, QStringLiteral("Panel_Instrucao"), ui::alTop, 96);
    CriaLabel(this, Panel_Instrucao, QStringLiteral("Label1"), QStringLiteral("Instrução"), 8, 6);
    Edit_Instrucao = CriaComponente<ui::TEdit>(this, Panel_Instrucao, QStringLiteral("Edit_Instrucao"));
    Edit_Instrucao->SetBounds(8, 22, 60, 21);
    Edit_Instrucao->OnExit = ui::Method(this, &TF_Instrucao_Titulo::Edit_InstrucaoExit);
    b_instrucao = CriaBotaoPesquisa(this, Panel_Instrucao, QStringLiteral("b_instrucao"), 70, 22);
    b_instrucao->OnClick = ui::Method(this, &TF_Instrucao_Titulo::b_instrucaoClick);
    Lb_Instrucao = CriaLabel(this, Panel_Instrucao, QStringLiteral("Lb_Instrucao"), QStringLiteral("< Nenhum >"), 96, 26);
    CriaLabel(this, Panel_Instrucao, QStringLiteral("Label2"), QStringLiteral("Espécie Cobrança"), 8, 48);
    Edit_Especie = CriaComponente<ui::TEdit>(this, Panel_Instrucao, QStringLiteral("Edit_Especie"));
    Edit_Especie->SetBounds(8, 64, 60, 21);
    Edit_Especie->OnExit = ui::Method(this, &TF_Instrucao_Titulo::Edit_EspecieExit);
    b_especie = CriaBotaoPesquisa(this, Panel_Instrucao, QStringLiteral("b_especie"), 70, 64);
    b_especie->OnClick = ui::Method(this, &TF_Instrucao_Titulo::b_especieClick);
    Lb_Especie = CriaLabel(this, Panel_Instrucao, QStringLiteral("Lb_Especie"), QStringLiteral("< Nenhum >"), 96, 68);
    // Disabled until Edit_InstrucaoExit meets an instruction that changes the species. The enabled
    // state is read later: b_adicionaClick skips the dialog by it and preencheLinha decides by it
    // whether the row gets a species.
    Edit_Especie->SetEnabled(false);
    b_especie->SetEnabled(false);
    Panel_Mora = CriaPainel(this, Panel_Instrucao, QStringLiteral("Panel_Mora"), ui::alNone);
    Panel_Mora->SetBounds(300, 44, 200, 44);
    CriaLabel(this, Panel_Mora, QStringLiteral("Label_Mora"), QStringLiteral("Mora Diária"), 4, 4);
    Lb_MoraDiaria = CriaLabel(this, Panel_Mora, QStringLiteral("Lb_MoraDiaria"), QString(), 4, 22);
    CriaLabel(this, Panel_Mora, QStringLiteral("Label_Multa"), QStringLiteral("Multa"), 100, 4);
    Lb_Multa = CriaLabel(this, Panel_Mora, QStringLiteral("Lb_Multa"), QString(), 100, 22);
    Panel_Mora->SetVisible(false);
    Panel_Conta = CriaPainel(this, Panel_Instrucao, QStringLiteral("Panel_Conta"), ui::alNone);
    Panel_Conta->SetBounds(510, 0, 400, 96);
    CriaLabel(this, Panel_Conta, QStringLiteral("Label_Local"), QStringLiteral("Local"), 4, 6);
    EdtEmpresaLocal = CriaComponente<ui::TEdit>(this, Panel_Conta, QStringLiteral("EdtEmpresaLocal"));
    EdtEmpresaLocal->SetBounds(4, 22, 50, 21);
    // Leaving the edit and pressing its button run the same routine; the argument says whether a
    // search dialog may open. The result is ignored here because the routine has already told the
    // user what is wrong.
    EdtEmpresaLocal->OnExit = [this](core::TObject*) { PesquisaEmpresaLocal(false); };
    b_empresa_local = CriaBotaoPesquisa(this, Panel_Conta, QStringLiteral("b_empresa_local"), 56, 22);
    b_empresa_local->OnClick = [this](core::TObject*) { PesquisaEmpresaLocal(true); };
    LblEmpresaLocal = CriaLabel(this, Panel_Conta, QStringLiteral("LblEmpresaLocal"), QString(), 82, 26);
    CriaLabel(this, Panel_Conta, QStringLiteral("Label_Conta"), QStringLiteral("Conta Corrente"), 4, 46);
    EdtContaCorrente = CriaComponente<ui::TEdit>(this, Panel_Conta, QStringLiteral("EdtContaCorrente"));
    EdtContaCorrente->SetBounds(4, 62, 80, 21);
    EdtContaCorrente->OnExit = [this](core::TObject*) { PesquisaContaCorrente(false); };
    b_conta_corrente = CriaBotaoPesquisa(this, Panel_Conta, QStringLiteral("b_conta_corrente"), 86, 62);
    b_conta_corrente->OnClick = [this](core::TObject*) { PesquisaContaCorrente(true); };
    LblContaCorrente = CriaLabel(this, Panel_Conta, QStringLiteral("LblContaCorrente"), QString(), 112, 50);
    LblBanco = CriaLabel(this, Panel_Conta, QStringLiteral("LblBanco"), QString(), 112, 64);
    LblAgencia = CriaLabel(this, Panel_Conta, QStringLiteral("LblAgencia"), QString(), 112, 78);
    // More than layout: while the panel is hidden, parametros ignores the local company,
    // b_adicionaClick asks for no account and preencheLinha leaves the account null.
    Panel_Conta->SetVisible(false);

    // The filter of the title list.
    Panel1 = CriaPainel(this, this, QStringLiteral("Panel1"), ui::alTop, 104);
    CriaLabel(this, Panel1, QStringLiteral("Label_Empresa"), QStringLiteral("Empresa"), 8, 4);
    DBLookupComboBox1 = CriaLookupCombo(this, Panel1, QStringLiteral("DBLookupComboBox1"), 8, 20, 260, nullptr, {}, DS_Empresa,
                                        QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("RAZAO_SOCIAL"));
    CheckBox1 = CriaCheckBox(this, Panel1, QStringLiteral("CheckBox1"), QStringLiteral("Período"), 280, 4, 70);
    RadioVencimento = CriaComponente<ui::TRadioButton>(this, Panel1, QStringLiteral("RadioVencimento"));
    RadioVencimento->SetCaption(QStringLiteral("Vencimento"));
    RadioVencimento->SetBounds(356, 4, 88, 17);
    RadioVencimento->SetChecked(true);
    RadioEmissao = CriaComponente<ui::TRadioButton>(this, Panel1, QStringLiteral("RadioEmissao"));
    RadioEmissao->SetCaption(QStringLiteral("Emissão"));
    RadioEmissao->SetBounds(446, 4, 80, 17);
    DateInicial = CriaDateEdit<ui::TDateEdit>(this, Panel1, QStringLiteral("DateInicial"), 280, 22, 100);
    DateFinal = CriaDateEdit<ui::TDateEdit>(this, Panel1, QStringLiteral("DateFinal"), 386, 22, 100);
    const auto mostraPeriodo = [this](bool v) {
        for (ui::TControl* c : std::initializer_list<ui::TControl*>{RadioVencimento, RadioEmissao, DateInicial, DateFinal})
            c->SetVisible(v);
    };
    mostraPeriodo(false);
    CheckPastasFechadas = CriaCheckBox(this, Panel1, QStringLiteral("CheckPastasFechadas"),
                                       QStringLiteral("Todos os Títulos de Pastas Fechadas"), 540, 4, 230);
    CheckEspecie = CriaCheckBox(this, Panel1, QStringLiteral("CheckEspecie"), QStringLiteral("Espécie"), 540, 24, 68);
    Edit_EspecieTitulo = CriaComponente<ui::TEdit>(this, Panel1, QStringLiteral("Edit_EspecieTitulo"));
    Edit_EspecieTitulo->SetBounds(610, 22, 50, 21);
    Edit_EspecieTitulo->SetCharCase(ui::ecUpperCase);
    b_especie_titulo = CriaBotaoPesquisa(this, Panel1, QStringLiteral("b_especie_titulo"), 662, 22);
    Lb_EspecieTitulo = CriaLabel(this, Panel1, QStringLiteral("Lb_EspecieTitulo"), QString(), 688, 26);
    const auto habilitaEspecie = [this](bool v) {
        Edit_EspecieTitulo->SetEnabled(v);
        Edit_EspecieTitulo->SetColor(v ? ui::clWindow : ui::clBtnFace);
        b_especie_titulo->SetEnabled(v);
    };
    // Unchecks the box as well as hiding it, because textoBase reads CheckEspecie and a hidden
    // tick would go on filtering the closed loads.
    const auto mostraEspecie = [this, habilitaEspecie](bool v) {
        for (ui::TControl* c : std::initializer_list<ui::TControl*>{CheckEspecie, Edit_EspecieTitulo, b_especie_titulo,
                                                                    Lb_EspecieTitulo})
            c->SetVisible(v);
        CheckEspecie->SetChecked(false);
        habilitaEspecie(false);
    };
    mostraEspecie(false);
    // Period and closed loads exclude each other: ticking one unticks the other, since textoBase
    // builds its text from one of them alone. The dates start at today so that a search can run at
    // once.
    CheckBox1->OnClick = [this, mostraPeriodo](core::TObject*) {
        mostraPeriodo(CheckBox1->Checked());
        if (CheckBox1->Checked()) {
            DateInicial->SetDate(core::Date());
            DateFinal->SetDate(core::Date());
            CheckPastasFechadas->SetChecked(false);
        }
    };
    CheckPastasFechadas->OnClick = [this, mostraEspecie](core::TObject*) {
        mostraEspecie(CheckPastasFechadas->Checked());
        if (CheckPastasFechadas->Checked())
            CheckBox1->SetChecked(false);
    };
    CheckEspecie->OnClick = [this, habilitaEspecie](core::TObject*) { habilitaEspecie(CheckEspecie->Checked()); };
    b_especie_titulo->OnClick = [this](core::TObject*) {
        const QVariant v = PesquisaGlobal(QStringLiteral(
            R"(SELECT DESCRICAO "Descrição", CODIGO_ESPECIE "Código" FROM NORIX_FIN.ESPECIE_TITULO)"), 2, false);
        if (!v.isValid() || v.isNull())
            return;
        Edit_EspecieTitulo->SetText(v.toString());
        // Setting the text from code is not the same as leaving the field, so the exit handler is
        // called directly to look up the description.
        Edit_EspecieTitulo->OnExit(Edit_EspecieTitulo);
    };
    Edit_EspecieTitulo->OnExit = [this](core::TObject*) {
        Lb_EspecieTitulo->SetCaption(BuscaValorCampo(QStringLiteral("NORIX_FIN.ESPECIE_TITULO"), QStringLiteral("DESCRICAO"),
                                                     QStringLiteral("CODIGO_ESPECIE"), QString(), Edit_EspecieTitulo->Text().trimmed())
                                         .toString());
    };
    CriaLabel(this, Panel1, QStringLiteral("Label_Filtro"), QStringLiteral("Filtro"), 8, 46);
    ComboBox1 = CriaComponente<ui::TComboBox>(this, Panel1, QStringLiteral("ComboBox1"));
    ComboBox1->SetStyle(ui::csDropDownList);
    ComboBox1->SetBounds(8, 62, 140, 21);
    ComboBox2 = CriaComponente<ui::TComboBox>(this, Panel1, QStringLiteral("ComboBox2"));
    ComboBox2->SetStyle(ui::csDropDownList);
    ComboBox2->SetBounds(152, 62, 90, 21);
    // condicaoFiltro recognises the operators by these very words, and the symbols go into the SQL
    // as they stand, so a change here needs the same change there.
    for (const char* o : {"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"})
        ComboBox2->Items()->Add(QString::fromLatin1(o));
    ComboBox2->SetItemIndex(0);
    Edit_Pesquisa = CriaComponente<ui::TEdit>(this, Panel1, QStringLiteral("Edit_Pesquisa"));
    Edit_Pesquisa->SetBounds(246, 62, 180, 21);
    Edit_Pesquisa->SetCharCase(ui::ecUpperCase);
    RadioMaiuscula = CriaComponente<ui::TRadioButton>(this, Panel1, QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->SetCaption(QStringLiteral("&Maiúsculas"));
    RadioMaiuscula->SetBounds(432, 46, 100, 17);
    RadioMaiuscula->SetChecked(true);
    RadioMinuscula = CriaComponente<ui::TRadioButton>(this, Panel1, QStringLiteral("RadioMinuscula"));
    RadioMinuscula->SetCaption(QStringLiteral("Mi&núsculas"));
    RadioMinuscula->SetBounds(432, 64, 100, 17);
    RadioIdentico = CriaComponente<ui::TRadioButton>(this, Panel1, QStringLiteral("RadioIdentico"));
    RadioIdentico->SetCaption(QStringLiteral("&Idêntico"));
    RadioIdentico->SetBounds(432, 82, 100, 17);
    B_Pesquisa = CriaSpeedButton(this, Panel1, QStringLiteral("B_Pesquisa"), QStringLiteral("Pesquisar"), 540, 62, 90);
    B_Pesquisa->OnClick = ui::Method(this, &TF_Instrucao_Titulo::B_PesquisaClick);
    B_PesquisaIncluir = CriaSpeedButton(this, Panel1, QStringLiteral("B_PesquisaIncluir"), QStringLiteral("Pesquisar e &Incluir"),
                                        634, 62, 150);
    B_PesquisaIncluir->OnClick = ui::Method(this, &TF_Instrucao_Titulo::B_PesquisaIncluirClick);
    b_seleciona = CriaSpeedButton(this, Panel1, QStringLiteral("b_seleciona"), QStringLiteral("Selecionar &Todos"), 788, 62, 124);
    b_seleciona->OnClick = ui::Method(this, &TF_Instrucao_Titulo::b_selecionaClick);

    // The work list, at the bottom.
    ui::TPanel* rodape = CriaPainel(this, this, QStringLiteral("Panel_Rodape"), ui::alBottom, 34);
    b_adiciona = CriaSpeedButton(this, rodape, QStringLiteral("b_adiciona"), QStringLiteral("Adiciona"), 8, 4, 90);
    b_adiciona->OnClick = ui::Method(this, &TF_Instrucao_Titulo::b_adicionaClick);
    b_remove = CriaSpeedButton(this, rodape, QStringLiteral("b_remove"), QStringLiteral("Remove"), 102, 4, 90);
    b_remove->OnClick = ui::Method(this, &TF_Instrucao_Titulo::b_removeClick);
    b_confirmar = CriaSpeedButton(this, rodape, QStringLiteral("b_confirmar"), QStringLiteral("Confirmar"), 196, 4, 90);
    b_confirmar->SetHint(QStringLiteral("Confirmar operação"));
    b_confirmar->SetShowHint(true);
    b_confirmar->OnClick = ui::Method(this, &TF_Instrucao_Titulo::b_confirmarClick);
    CriaLabel(this, rodape, QStringLiteral("Label_Total"), QStringLiteral("Total"), 640, 10);
    Lb_Total = CriaLabel(this, rodape, QStringLiteral("Lb_Total"), QStringLiteral("0.00"), 680, 10);
    // This row is never meant to be shown; its expressions fix the type and width of the columns,
    // such as 30 characters from RPAD(' ', 30) and a date from SYSDATE. abreListaTrabalho deletes
    // it after opening.
    Q_Instrucao = CriaQuery(this, QStringLiteral("Q_Instrucao"), QStringLiteral(
        R"(SELECT 0 SEQUENCIAL_TITULO_RECEBER, RPAD(' ', 30) NUMERO_TITULO, RPAD(' ', 30) NUMERO_TITULO_BANCO,
       SYSDATE DATA_VENCIMENTO, 0.5 VALOR, RPAD(' ', 40) FAVORECIDO, 0 CODIGO_INSTRUCAO_COBRANCA, SYSDATE DATA,
       0 USUARIO, RPAD(' ', 30) COMPLEMENTO, RPAD(' ', 40) DESCRICAO_INSTRUCAO, 0 ID_ESPECIE_COBRANCA,
       RPAD(' ', 1024) OBSERVACAO, 0 SEQUENCIAL_CONTA_CORRENTE
  FROM DUAL)"));
    Q_Instrucao->CachedUpdates = true;
    // The rows stay in memory and posting them writes nothing to the server. b_confirmarClick
    // stores them with its own INSERT statements.
    Q_Instrucao->UpdatesStayInMemory = true;
    Q_Instrucao->AfterOpen = [](db::TDataSet& d) {
        if (db::TField* f = d.FindField(QStringLiteral("VALOR")))
            f->DisplayFormat = QStringLiteral(",0.00");
    };
    DS_Instrucao = CriaFonte(this, QStringLiteral("DS_Instrucao"), Q_Instrucao);
    DBGrid2 = CriaComponente<ui::TDBGrid>(this, this, QStringLiteral("DBGrid2"));
    DBGrid2->SetAlign(ui::alBottom);
    DBGrid2->SetHeight(170);
    DBGrid2->SetReadOnly(true);
    DBGrid2->SetDataSource(DS_Instrucao);
    for (const auto& [campo, titulo, largura] : std::initializer_list<std::tuple<const char*, const char*, int>>{
             {"SEQUENCIAL_TITULO_RECEBER", "Chave", 60}, {"NUMERO_TITULO", "Número", 90},
             {"NUMERO_TITULO_BANCO", "No Título Banco", 100}, {"DATA_VENCIMENTO", "Vencimento", 80},
             {"VALOR", "Valor", 80}, {"DESCRICAO_INSTRUCAO", "Instrução", 160}, {"COMPLEMENTO", "Complemento", 100},
             {"OBSERVACAO", "Observação", 200}})
        CriaColuna(DBGrid2, QLatin1String(campo), QString::fromUtf8(titulo), largura);

    DBGrid1 = CriaComponente<ui::TDBGrid>(this, this, QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(ui::alClient);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetOptions(DBGrid1->Options() | ui::dgMultiSelect);
    DBGrid1->SetDataSource(DS_Titulo);
    for (const auto& [campo, titulo, largura] : std::initializer_list<std::tuple<const char*, const char*, int>>{
             {"Codigo Empresa", "Empresa", 55}, {"Chave", "Chave", 60}, {"Especie", "Esp.", 40}, {"Numero", "Número", 90},
             {"NUMERO_TITULO_BANCO", "No Titulo Banco", 100}, {"Favorecido", "Favorecido", 220},
             {"Vencimento", "Vencimento", 80}, {"Valor", "Valor", 80}})
        CriaColuna(DBGrid1, QString::fromUtf8(campo), QString::fromUtf8(titulo), largura);
    DBGrid1->OnTitleClick = [this](ui::TColumn* c) { MontaOrdenacaoTitulos(c->FieldName()); };

    OnKeyDown = [this](core::TObject*, int& key, ui::TShiftState shift) {
        if (key == ui::VK_F3) {
            // The return after the click matters: choosing an instruction runs Edit_InstrucaoExit,
            // which can move the focus to Edit_Especie, and the loop would then find that edit
            // focused and open a second search with the same key press.
            for (auto [edit, botao] : std::initializer_list<std::pair<ui::TEdit*, ui::TSpeedButton*>>{
                     {Edit_Instrucao, b_instrucao}, {Edit_Especie, b_especie}, {EdtEmpresaLocal, b_empresa_local},
                     {EdtContaCorrente, b_conta_corrente}})
                if (edit->Focused() && botao->Enabled()) {
                    key = 0;
                    botao->Click();
                    return;
                }
        } else if (key == ui::VK_INSERT && DBGrid1->Focused() && b_adiciona->Enabled()) {
            key = 0;
            b_adiciona->Click();
        } else if (key == ui::VK_DELETE && (shift & ui::ssCtrl) && DBGrid2->Focused() && b_remove->Enabled()) {
            key = 0;
            b_remove->Click();
        }
    };

    OnCloseQuery = ui::Method(this, &TF_Instrucao_Titulo::FormCloseQuery);
    // Kept as the unfiltered base on which textoBase builds each search. sql_apos_pesquisa starts
    // equal to it so that Montar_SQL_Titulo has a text to wrap even before the first search.
    sql_anterior_titulo = Q_Titulo->SQL.Text();
    sql_apos_pesquisa = sql_anterior_titulo;
    // Created after Q_Instrucao and DS_Instrucao because its constructor binds its controls to
    // that data source.
    detalhe_ = new TF_Instrucao_Titulo_Detalhe(this, this);
    Q_Empresa->Open();
    // 0 isn't a company but "every company": the DECODE in the title queries then compares the
    // column with itself.
    DBLookupComboBox1->SetKeyValue(0);
    b_adiciona->SetEnabled(false);
    b_remove->SetEnabled(false);
    b_confirmar->SetEnabled(false);
    F_Instrucao_Titulo = this;
}

TF_Instrucao_Titulo::~TF_Instrucao_Titulo()
{
    if (F_Instrucao_Titulo == this)
        F_Instrucao_Titulo = nullptr;
}

void TF_Instrucao_Titulo::FormShow(core::TObject* Sender)
{
    TF_Single_Form::FormShow(Sender);
    F_Instrucao_Titulo = this;
    // Key list 0 gathers what B_PesquisaIncluirClick finds, and list 5 the titles that got an
    // instruction in return mode. Entries left from an earlier opening would bring titles back or
    // hide them.
    LimpaClausulaIn(0);
    LimpaClausulaIn(5);
    instrucoesGravadas_.clear();
    Panel_Conta->SetVisible(false);
    if (!devolucao)
        Lb_Instrucao->SetCaption(QStringLiteral("< Nenhum >"));
    Lb_Especie->SetCaption(QStringLiteral("< Nenhum >"));
    if (!devolucao) {
        abreTitulos(sql_anterior_titulo);
        // The combo takes its columns from the open query, so condicaoFiltro can accept a column
        // by finding it in this list. Item 4, counted from 0, is "Favorecido" in the standard
        // text.
        ComboBox1->Items()->Clear();
        for (int i = 0; i < Q_Titulo->FieldCount(); ++i)
            ComboBox1->Items()->Add(Q_Titulo->Fields(i)->FieldName());
        ComboBox1->SetItemIndex(4);
        ComboBox2->SetItemIndex(0);
    } else {
        // The list is the creator's: its search controls have nothing to do.
        for (ui::TControl* c : std::initializer_list<ui::TControl*>{B_PesquisaIncluir, Edit_Pesquisa, RadioMaiuscula,
                                                                    RadioMinuscula, RadioIdentico})
            c->SetEnabled(false);
    }
    abreListaTrabalho();
    Q_Parametros_Financeiro->Close();
    // Reopened here because the parameters belong to the current company. b_instrucaoClick,
    // presetDevolucao and FormCloseQuery read them while the window is open.
    Q_Parametros_Financeiro->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(EmpresaAtual());
    Q_Parametros_Financeiro->Open();
    CarregaEspecieCobranca(VerificaInstrucaoCobranca(), Edit_Especie->Text().trimmed().toDouble());
}

// ---- the instruction

TF_Instrucao_Titulo::Instrucao TF_Instrucao_Titulo::leInstrucao(const QString& codigo) const
{
    // existe is set once a row has been found, so text that is no number and an unknown code come
    // back alike, without a message. The callers decide whether that is an error.
    Instrucao i;
    bool numero = false;
    const double c = codigo.trimmed().toDouble(&numero);
    if (!numero)
        return i;
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Instrucao_Cobranca"), QStringLiteral(R"(SELECT DESCRICAO, CAMPO_MODIFICACAO, TIPO_COMPLEMENTO, NVL(COMPLEMENTO, 0) COMPLEMENTO, GERA_REMESSA,
       NORIX_FIN.PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO(CODIGO_INSTRUCAO_COBRANCA) PERMISSAO
  FROM NORIX_FIN.INSTRUCAO_COBRANCA WHERE CODIGO_INSTRUCAO_COBRANCA = :CODIGO)")));
    q->ParamByName(QStringLiteral("CODIGO"))->SetAsFloat(c);
    q->Open();
    if (q->IsEmpty())
        return i;
    i.existe = true;
    i.descricao = q->FieldByName(QStringLiteral("DESCRICAO"))->AsString();
    i.campoModificacao = q->FieldByName(QStringLiteral("CAMPO_MODIFICACAO"))->AsString();
    i.tipoComplemento = q->FieldByName(QStringLiteral("TIPO_COMPLEMENTO"))->AsString();
    i.complemento = q->FieldByName(QStringLiteral("COMPLEMENTO"))->AsInteger();
    i.permissao = q->FieldByName(QStringLiteral("PERMISSAO"))->AsInteger();
    return i;
}

// The strict form of leInstrucao, for use before something depends on the code. Abort also unwinds
// the caller, so after an unknown or forbidden instruction b_adicionaClick doesn't reach novaLinha
// and no half-made row is left in the work list.
TF_Instrucao_Titulo::Instrucao TF_Instrucao_Titulo::verificaInstrucao()
{
    const Instrucao i = leInstrucao(Edit_Instrucao->Text());
    if (!i.existe) {
        ui::MessageDlg(QStringLiteral("Instrução cobrança inválida !"), ui::mtError, {ui::mbOK});
        if (Edit_Instrucao->CanFocus())
            Edit_Instrucao->SetFocus();
        core::Abort();
    }
    if (i.permissao == 0) {
        ui::MessageDlg(QStringLiteral("Operação não permitida! Usuário: \"") + UsuarioBanco()
                           + QStringLiteral("\", não tem permissão na instrução de cobrança: \"") + i.descricao
                           + QStringLiteral("\".  Por favor, verifique"),
                       ui::mtInformation, {ui::mbOK});
        core::Abort();
    }
    return i;
}

// The quiet form: no message and no Abort, so it can run while the window is being shown with a
// blank instruction. Text that is no number, 0 and negative codes return before a query is made.
// "I" marks an instruction that changes the collection species.
bool TF_Instrucao_Titulo::VerificaInstrucaoCobranca() const
{
    bool numero = false;
    const double c = Edit_Instrucao->Text().trimmed().toDouble(&numero);
    if (!numero || c <= 0)
        return false;
    const Instrucao i = leInstrucao(Edit_Instrucao->Text());
    return i.existe && i.campoModificacao == u"I";
}

// Hiding the panel belongs to the reset: with it hidden, the next title search no longer filters
// by local company and the next row needs no account.
void TF_Instrucao_Titulo::limpaConta()
{
    for (ui::TLabel* l : {LblEmpresaLocal, LblContaCorrente, LblBanco, LblAgencia})
        l->SetCaption(QString());
    EdtEmpresaLocal->SetText(QString());
    EdtContaCorrente->SetText(QString());
    contaCorrenteSelecionada.limpaDados();
    Panel_Conta->SetVisible(false);
}

void TF_Instrucao_Titulo::Edit_InstrucaoExit(core::TObject*)
{
    // Reset before the check, because verificaInstrucao may abort and the description of the
    // previous code would then stay beside the new one.
    Lb_Instrucao->SetCaption(QStringLiteral("< Nenhum >"));
    if (Edit_Instrucao->Text().trimmed().isEmpty())
        return;
    const Instrucao i = verificaInstrucao();
    Lb_Instrucao->SetCaption(i.descricao);
    const bool especie = i.campoModificacao == u"I";
    // An instruction with "I" needs a species next, so the focus goes there. For others the
    // species, its description and the account are cleared, or the next row could show values the
    // instruction doesn't use, and the user goes straight to the titles.
    Edit_Especie->SetEnabled(especie);
    b_especie->SetEnabled(especie);
    if (especie) {
        if (Edit_Especie->CanFocus())
            Edit_Especie->SetFocus();
    } else {
        Edit_Especie->SetText(QString());
        Lb_Especie->SetCaption(QString());
        limpaConta();
        if (DBGrid1->CanFocus())
            DBGrid1->SetFocus();
    }
    CarregaEspecieCobranca(VerificaInstrucaoCobranca(), Edit_Especie->Text().trimmed().toDouble());
}

void TF_Instrucao_Titulo::b_instrucaoClick(core::TObject*)
{
    QString sql = QStringLiteral(R"(SELECT UPPER(DESCRICAO) "Descrição", CODIGO_INSTRUCAO_COBRANCA "Código"
  FROM NORIX_FIN.INSTRUCAO_COBRANCA
 WHERE NORIX_FIN.PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO(CODIGO_INSTRUCAO_COBRANCA) = 1)");
    // The company's parameter caps the codes on offer. The condition is added only when there is a
    // value, because a comparison with NULL is never true in SQL and the search would come up
    // empty.
    const QVariant limite = Q_Parametros_Financeiro->Active() && !Q_Parametros_Financeiro->IsEmpty()
                                ? Q_Parametros_Financeiro->FieldByName(QStringLiteral("CODIGO_INSTRUCAO_COBRANCA"))->Value()
                                : QVariant();
    if (limite.isValid() && !limite.isNull())
        sql += QStringLiteral("\n   AND CODIGO_INSTRUCAO_COBRANCA <= :LIMITE");
    // The callback binds the limit only if the text contains it, so one call serves the capped and
    // the uncapped search. Afterwards the exit handler is run by hand, so a picked code goes
    // through the same checks as a typed one.
    const QVariant v = F_PesquisaGlobal2->Open(sql, 2, 1, 1, pgWordSearch, [&](db::TQuery& q) {
        if (db::TParam* p = q.Params().FindParam(QStringLiteral("LIMITE")))
            p->SetAsFloat(limite.toDouble());
    });
    if (!v.isValid() || v.isNull())
        return;
    Edit_Instrucao->SetText(v.toString());
    Edit_InstrucaoExit(Edit_Instrucao);
}

void TF_Instrucao_Titulo::CarregaEspecieCobranca(bool mostrar, double especie)
{
    // Serves as the reset too: Atualiza_Dados passes false and 0 to hide the panel and clear both
    // figures.
    if (!mostrar || especie <= 0) {
        Panel_Mora->SetVisible(false);
        Lb_MoraDiaria->SetCaption(QString());
        Lb_Multa->SetCaption(QString());
        return;
    }
    Panel_Mora->SetVisible(true);
    const QVariant mora = BuscaValorCampo(QStringLiteral("NORIX_FIN.ESPECIE_COBRANCA"), QStringLiteral("PERCENTUAL_MORA_DIARIA"),
                                          QStringLiteral("ID_ESPECIE_COBRANCA"), QString(), especie);
    const QVariant multa = BuscaValorCampo(QStringLiteral("NORIX_FIN.ESPECIE_COBRANCA"), QStringLiteral("MULTA"),
                                           QStringLiteral("ID_ESPECIE_COBRANCA"), QString(), especie);
    Lb_MoraDiaria->SetCaption(core::FormatFloat(QStringLiteral(",0.00"), mora.toDouble()));
    Lb_Multa->SetCaption(core::FormatFloat(QStringLiteral(",0.00"), multa.toDouble()));
}

void TF_Instrucao_Titulo::b_especieClick(core::TObject*)
{
    const QVariant v = F_PesquisaGlobal2->Open(QStringLiteral(
        R"(SELECT ID_ESPECIE_COBRANCA "Código", DESCRICAO "Descrição" FROM NORIX_FIN.ESPECIE_COBRANCA)"), 1, 2, 1, pgWordSearch);
    if (!v.isValid() || v.isNull())
        return;
    Edit_Especie->SetText(v.toString());
    Edit_EspecieExit(Edit_Especie);
}

void TF_Instrucao_Titulo::Edit_EspecieExit(core::TObject*)
{
    // Abort stops the caller as well as this handler, so nothing goes on with a blank species.
    if (Edit_Especie->Text().trimmed().isEmpty()) {
        ui::MessageDlg(QStringLiteral("É necessário selecionar uma Espécie Cobrança!"), ui::mtWarning, {ui::mbOK});
        core::Abort();
    }
    const double especie = Numero(Edit_Especie->Text());
    CarregaEspecieCobranca(VerificaInstrucaoCobranca(), especie);
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Especie"), QStringLiteral(
        "SELECT DESCRICAO, TIPO, COBRANCA_ELETRONICA FROM NORIX_FIN.ESPECIE_COBRANCA WHERE ID_ESPECIE_COBRANCA = :ID")));
    q->ParamByName(QStringLiteral("ID"))->SetAsFloat(especie);
    q->Open();
    // "CO" is the species type that needs a bank account, so the account fields appear for it
    // alone. An unknown species hides them and blanks the description.
    Panel_Conta->SetVisible(!q->IsEmpty() && q->FieldByName(QStringLiteral("TIPO"))->AsString() == u"CO");
    Lb_Especie->SetCaption(q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("DESCRICAO"))->AsString());
    // In return mode the species comes first and the instruction follows from it, the reverse of
    // normal use. An unknown species leaves the instruction as it was.
    if (devolucao && !q->IsEmpty())
        presetDevolucao();
}

// The instruction of the return, by the species' way of collection and the kind of return.
void TF_Instrucao_Titulo::presetDevolucao()
{
    const int eletronica = BuscaValorCampo(QStringLiteral("NORIX_FIN.ESPECIE_COBRANCA"), QStringLiteral("COBRANCA_ELETRONICA"),
                                           QStringLiteral("ID_ESPECIE_COBRANCA"), QString(), Numero(Edit_Especie->Text()))
                               .toInt();
    const bool envio = eletronica == 1;
    const TDevolucaoInstrucao& d = dadosDevolucao;
    QString coluna;
    // Tested first because here abrangencia plays no part: a type 0 return with quebraPeso takes a
    // classification column and not a partial or full one. Otherwise type 1 with abrangencia 0 and
    // an electronic species takes CODIGO_INSTRUCAO_PARCIAL, and the same return without electronic
    // collection takes INSTRUCAO_PARCIAL_DEPOSITO.
    if (d.tipo == 6 || (d.tipo == 0 && d.quebraPeso))
        coluna = envio ? QStringLiteral("CLASSIFICACAO_COM_ENVIO") : QStringLiteral("CLASSIFICACAO_SEM_ENVIO");
    else if (d.tipo == 0 || d.tipo == 1)
        coluna = d.abrangencia == 0 ? (envio ? QStringLiteral("CODIGO_INSTRUCAO_PARCIAL") : QStringLiteral("INSTRUCAO_PARCIAL_DEPOSITO"))
                                    : (envio ? QStringLiteral("CODIGO_INSTRUCAO_INTEGRAL") : QStringLiteral("INSTRUCAO_INTEGRAL_DEPOSITO"));
    if (d.tipo == 8)
        coluna = envio ? QStringLiteral("DEVOLUCAO_OUTRA_VENDA_C_ENVIO") : QStringLiteral("DEVOLUCAO_OUTRA_VENDA_S_ENVIO");
    // Other types choose no column, and a company without a parameter row has none to read; in
    // both cases the instruction already entered stays.
    if (coluna.isEmpty() || Q_Parametros_Financeiro->IsEmpty())
        return;
    const QVariant codigo = Q_Parametros_Financeiro->FieldByName(coluna)->Value();
    Edit_Instrucao->SetText(codigo.toString());
    Lb_Instrucao->SetCaption(leInstrucao(codigo.toString()).descricao);
}

// Returns true only for a company that exists. If the search dialog is cancelled, the text already
// in the edit is checked as though it had been typed.
bool TF_Instrucao_Titulo::PesquisaEmpresaLocal(bool interativo)
{
    if (interativo && b_empresa_local->Enabled()) {
        const QVariant v = F_PesquisaGlobal2->Open(QStringLiteral(
            R"(SELECT CODIGO_EMPRESA "Código", RAZAO_SOCIAL "Razão Social" FROM NORIX_FIS.EMPRESA ORDER BY CODIGO_EMPRESA)"), 1, 2, 1,
                                                   pgWordSearch);
        if (v.isValid() && !v.isNull())
            EdtEmpresaLocal->SetText(v.toString());
    }
    if (EdtEmpresaLocal->Text().trimmed().isEmpty())
        return false;
    const QVariant razao = BuscaValorCampo(QStringLiteral("NORIX_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                                           QStringLiteral("CODIGO_EMPRESA"), QString(), Numero(EdtEmpresaLocal->Text()));
    if (!razao.isValid() || razao.isNull()) {
        Aviso(QStringLiteral("Empresa Local não cadastrada!"));
        LblEmpresaLocal->SetCaption(QString());
        if (EdtEmpresaLocal->CanFocus())
            EdtEmpresaLocal->SetFocus();
        return false;
    }
    LblEmpresaLocal->SetCaption(razao.toString());
    // The local company is a parameter of the title list, so the search is run again at once. In
    // return mode the click returns without touching the creator's list.
    B_Pesquisa->Click();
    return true;
}

bool TF_Instrucao_Titulo::PesquisaContaCorrente(bool interativo)
{
    // The checks run in the order in which the data depend on one another: species, the bank of
    // that species, then the local company. The account list below is bound to that bank and
    // company, so it can't be built while one is missing.
    interativo = interativo && b_conta_corrente->Enabled();
    if (Edit_Especie->Text().trimmed().isEmpty()) {
        Aviso(QStringLiteral("Informe a Epécie de Cobrança!"), Edit_Especie);
        return false;
    }
    core::Owned<db::TQuery> especie(CriaQuery(nullptr, QStringLiteral("Q_EspecieBanco"), QStringLiteral(
        "SELECT CODIGO_BANCO FROM NORIX_FIN.ESPECIE_COBRANCA WHERE ID_ESPECIE_COBRANCA = :ID")));
    especie->ParamByName(QStringLiteral("ID"))->SetAsFloat(Numero(Edit_Especie->Text()));
    especie->Open();
    if (especie->IsEmpty()) {
        Aviso(QStringLiteral("Espécie de Cobrança não cadastrada!"));
        return false;
    }
    const QVariant banco = especie->FieldByName(QStringLiteral("CODIGO_BANCO"))->Value();
    if (banco.isNull()) {
        Aviso(QStringLiteral("Banco não informado na Epécie de Cobrança!"));
        return false;
    }
    if (EdtEmpresaLocal->Text().trimmed().isEmpty()) {
        Aviso(QStringLiteral("Informe a Empresa Local!"), nullptr, ui::MB_ICONINFORMATION);
        return false;
    }
    const double local = Numero(EdtEmpresaLocal->Text());
    // Accepts accounts of the local company itself and of companies that have it as a branch in
    // FILIAL. The text serves the search dialog and, wrapped in another SELECT, the check of a
    // typed number, so both follow the same rule.
    const QString lista = QStringLiteral(R"(SELECT CC.NUMERO_CONTA "Número", CC.NOME "Descrição", B.CODIGO_BANCO "Banco", B.NOME "Nome Banco",
       A.CODIGO_AGENCIA "Agência", A.NOME "Nome Agência", CC.SEQUENCIAL_CONTA_CORRENTE "Chave"
  FROM NORIX_FIN.CONTA_CORRENTE CC
  JOIN NORIX_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA
  JOIN NORIX_FIN.BANCO B ON B.CODIGO_BANCO = A.CODIGO_BANCO
 WHERE B.CODIGO_BANCO = :BANCO
   AND (CC.CODIGO_EMPRESA = :LOCAL
        OR CC.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM NORIX_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :LOCAL)))");
    // Binds the two parameters that lista contains, for whichever query it ends up in.
    const auto liga = [&](db::TQuery& q) {
        q.ParamByName(QStringLiteral("BANCO"))->SetValue(banco);
        q.ParamByName(QStringLiteral("LOCAL"))->SetAsFloat(local);
    };
    const auto escolhe = [&]() {
        const QVariant v = F_PesquisaGlobal2->Open(lista + QStringLiteral("\n ORDER BY 3, 1"), 7, 1, 1, pgWordSearch, liga);
        return v.isValid() && !v.isNull() ? v.toDouble() : 0.0;
    };
    double chave = interativo ? escolhe() : 0;
    if (!EdtContaCorrente->Text().trimmed().isEmpty() || interativo) {
        // In the check below 0 means "don't filter by this". After a pick in the dialog the key
        // decides and the typed number is ignored; after typing, the number decides and the key is
        // 0.
        const double numero = interativo ? 0 : Numero(EdtContaCorrente->Text());
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_ContaEspecie"), QStringLiteral(
            "SELECT * FROM (%1) X WHERE (X.\"Número\" = :NUMERO OR :NUMERO = 0) AND (X.\"Chave\" = :CHAVE OR :CHAVE = 0)")
                                                                     .arg(lista)));
        liga(*q);
        q->ParamByName(QStringLiteral("NUMERO"))->SetAsFloat(numero);
        q->ParamByName(QStringLiteral("CHAVE"))->SetAsFloat(chave);
        q->Open();
        if (q->IsEmpty()) {
            for (ui::TLabel* l : {LblContaCorrente, LblBanco, LblAgencia})
                l->SetCaption(QString());
            Aviso(QStringLiteral("Conta Corrente não cadastrada ou não pertence ao banco da Espécie de Cobrança!"), EdtContaCorrente);
            return false;
        }
        // A number can belong to accounts of several agencies of the same bank. A single match is
        // taken without asking; with more, the user picks from the list.
        chave = q->RecordCount() == 1 ? q->FieldByName(QStringLiteral("Chave"))->AsFloat() : escolhe();
        contaCorrenteSelecionada.carregaDados(chave);
        // Also catches a cancelled pick, which arrives as key 0. The labels are filled only after
        // this, from the account as loaded.
        if (contaCorrenteSelecionada.getSequencialContaCorrente() <= 0)
            return false;
        const TContaCorrente& c = contaCorrenteSelecionada;
        LblContaCorrente->SetCaption(c.descricaoConta);
        LblBanco->SetCaption(QString::number(qint64(c.codigoBanco)) + QStringLiteral(" - ") + c.nomeBanco);
        LblAgencia->SetCaption(c.codigoAgencia + QStringLiteral(" - ") + c.nomeAgencia);
        EdtContaCorrente->SetText(QString::number(qint64(c.numeroConta)));
        return true;
    }
    // Reached when nothing was typed and no search was asked for. The false result makes
    // b_adicionaClick stop before it creates a row.
    Aviso(QStringLiteral("Conta Corrente não Informada!\rPreenchimento obrigatório para Instruções de alteração de Espécie "
                         "de Cobrança."),
          EdtContaCorrente);
    return false;
}

// ---- the title list

void TF_Instrucao_Titulo::parametros(db::TQuery& q) const
{
    // Sets a parameter only if the current text has it, since the search texts differ in what they
    // use. Names unknown here, such as :SEQUENCIAL_PEDIDO in return mode, are left alone and keep
    // the creator's value.
    const auto define = [&](const char* nome, const QVariant& v) {
        if (db::TParam* p = q.Params().FindParam(QLatin1String(nome)))
            p->SetValue(v);
    };
    define("empresa", DBLookupComboBox1->KeyValue().isValid() ? DBLookupComboBox1->KeyValue().toDouble() : 0.0);
    // A local company left in the edit doesn't filter while its panel is hidden; the parameter is
    // then 0, which the queries read as every one.
    const bool local = Panel_Conta->Visible() && !EdtEmpresaLocal->Text().trimmed().isEmpty();
    define("codigo_empresa_local", local ? Numero(EdtEmpresaLocal->Text()) : 0.0);
    define("VALOR_PESQUISA", valorPesquisa_);
    define("CODIGO_ESPECIE", Edit_EspecieTitulo->Text().trimmed());
    if (CheckBox1->Checked()) {
        define("data_inicial", QVariant::fromValue(DateInicial->Date().dateOnly()));
        define("data_final", QVariant::fromValue(DateFinal->Date().dateOnly()));
    }
}

void TF_Instrucao_Titulo::abreTitulos(const QString& sql)
{
    // The creator's own parameters (return mode) keep their values across the new text.
    Q_Titulo->Close();
    Q_Titulo->SQL.SetText(sql);
    parametros(*Q_Titulo);
    Q_Titulo->Open();
}

QString TF_Instrucao_Titulo::textoBase() const
{
    // The conditions are appended with AND, which works because each base text ends inside its
    // WHERE clause. An ORDER BY at the end of one of them would break the search.
    if (CheckBox1->Checked())
        return sql_anterior_titulo
               + (RadioEmissao->Checked() ? QStringLiteral("\n   AND T.DATA_EMISSAO BETWEEN :data_inicial AND :data_final")
                                          : QStringLiteral("\n   AND T.DATA_VENCIMENTO BETWEEN :data_inicial AND :data_final"));
    if (CheckPastasFechadas->Checked())
        return QString::fromUtf8(SqlPastasFechadas)
               + (CheckEspecie->Checked() ? QStringLiteral("\n   AND ET.CODIGO_ESPECIE = :CODIGO_ESPECIE") : QString());
    return sql_anterior_titulo;
}

// The condition of the chosen column (one of the title query's own, else none is accepted), with
// the typed text bound as :VALOR_PESQUISA on `q`.
QString TF_Instrucao_Titulo::condicaoFiltro()
{
    // A column name can't be bound as a parameter and has to go into the text, so it must be one
    // of the combo's items and free of quotes. The quotes put around it below are needed because
    // the aliases have mixed case and spaces.
    const QString coluna = ComboBox1->Text();
    bool propria = false;
    for (int i = 0; i < ComboBox1->Items()->Count(); ++i)
        propria = propria || ComboBox1->Items()->Strings(i) == coluna;
    if (!propria || coluna.contains(u'"'))
        throw core::Exception(QStringLiteral("Coluna de pesquisa inválida: ") + coluna);
    // As the search dialogs do: the case options compare both sides in that case.
    QString valor = Edit_Pesquisa->Text().trimmed();
    QString expressao = u'"' + coluna + u'"';
    if (RadioMaiuscula->Checked()) {
        valor = valor.toUpper();
        expressao = QStringLiteral("UPPER(%1)").arg(expressao);
    } else if (RadioMinuscula->Checked()) {
        valor = valor.toLower();
        expressao = QStringLiteral("LOWER(%1)").arg(expressao);
    }
    // Typing silva with "Contendo", "Maiúsculas" and the column Favorecido gives WHERE
    // UPPER("Favorecido") LIKE :VALOR_PESQUISA, with %SILVA% as the value. "Iniciado" would bind
    // SILVA% and "Finalizado" %SILVA.
    const QString op = ComboBox2->Text();
    QString condicao = QStringLiteral(" WHERE %1 ").arg(expressao);
    if (op == u"Contendo") {
        condicao += QStringLiteral("LIKE :VALOR_PESQUISA");
        valor = u'%' + valor + u'%';
    } else if (op == u"Iniciado") {
        condicao += QStringLiteral("LIKE :VALOR_PESQUISA");
        valor += u'%';
    } else if (op == u"Finalizado") {
        condicao += QStringLiteral("LIKE :VALOR_PESQUISA");
        valor = u'%' + valor;
    } else {
        // The operator also becomes part of the SQL text, so it is accepted only from this fixed
        // list.
        static const QStringList comparacoes = {QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="),
                                                QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
        if (!comparacoes.contains(op))
            throw core::Exception(QStringLiteral("Operador de pesquisa inválido: ") + op);
        condicao += op + QStringLiteral(" :VALOR_PESQUISA");
    }
    // Kept in a member because the same text is reopened later, after titles are added or removed,
    // and parametros has to bind the value again even if the edit has changed meanwhile.
    valorPesquisa_ = valor;
    return condicao;
}

void TF_Instrucao_Titulo::B_PesquisaClick(core::TObject*)
{
    if (devolucao)
        return;
    const QString condicao = condicaoFiltro();
    // The base text is wrapped because the filter names columns by alias, and an alias can be used
    // in WHERE only from an enclosing SELECT. Stored without the work list's exclusions, which
    // Montar_SQL_Titulo adds afresh.
    sql_apos_pesquisa = QStringLiteral("SELECT * FROM (\n") + textoBase() + QStringLiteral("\n)\n") + MarcaWhere + u'\n'
                        + condicao + u'\n' + MarcaOrderBy;
    Montar_SQL_Titulo();
}

// The last search without the titles already in the work list.
void TF_Instrucao_Titulo::Montar_SQL_Titulo()
{
    if (devolucao)
        return;
    // Starts from sql_apos_pesquisa and not from the text now in the query, so the nesting doesn't
    // grow with each change and a title removed from the work list appears again. A sort chosen by
    // column title is lost, as the text is rebuilt without it.
    QStringList chaves;
    if (Q_Instrucao->Active())
        for (Q_Instrucao->First(); !Q_Instrucao->Eof(); Q_Instrucao->Next())
            chaves << QString::number(qint64(Q_Instrucao->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->AsFloat()));
    QString sql = QStringLiteral("SELECT * FROM (\n") + sql_apos_pesquisa + QStringLiteral("\n) L");
    if (!chaves.isEmpty())
        sql += QStringLiteral("\n WHERE L.\"Chave\" NOT IN (") + chaves.join(u',') + u')';
    abreTitulos(sql);
}

void TF_Instrucao_Titulo::B_PesquisaIncluirClick(core::TObject*)
{
    if (devolucao)
        return;
    const QString condicao = condicaoFiltro();
    const QString base = textoBase();
    // Two texts: this one is the search itself, run once on Q_Auxiliar to collect keys. The other
    // becomes the list's standing text and picks titles by key list 0, so finds of earlier
    // searches stay in reach although the filter has changed.
    sql_apos_pesquisa2 = QStringLiteral("SELECT * FROM (\n") + base + QStringLiteral("\n)\n") + MarcaWhere + u'\n' + condicao
                         + u'\n' + MarcaOrderBy;
    sql_apos_pesquisa = QStringLiteral("SELECT * FROM (\n") + base
                        + QStringLiteral("\n) B WHERE B.\"Chave\" IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 0)");
    QStringList chaves;
    for (Q_Instrucao->First(); !Q_Instrucao->Eof(); Q_Instrucao->Next())
        chaves << QString::number(qint64(Q_Instrucao->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->AsFloat()));
    // Titles already in the work list are left out, so they neither count as found nor enter the
    // key list again.
    QString aux = QStringLiteral("SELECT * FROM (\n") + sql_apos_pesquisa2 + QStringLiteral("\n) A");
    if (!chaves.isEmpty())
        aux += QStringLiteral("\n WHERE A.\"Chave\" NOT IN (") + chaves.join(u',') + u')';
    Q_Auxiliar->Close();
    Q_Auxiliar->SQL.SetText(aux);
    parametros(*Q_Auxiliar);
    Q_Auxiliar->Open();
    int achados = 0;
    for (; !Q_Auxiliar->Eof(); Q_Auxiliar->Next(), ++achados)
        InsereClausulaIn(0, Q_Auxiliar->FieldByName(QStringLiteral("Chave"))->AsFloat());
    Q_Auxiliar->Close();
    // The list is reopened after the keys have been stored, because its text reads them from the
    // key list. The add then goes through the button's handler, so the account and instruction
    // checks apply here too; with nothing found it is skipped.
    Montar_SQL_Titulo();
    if (achados > 0)
        b_adicionaClick(b_adiciona);
}

void TF_Instrucao_Titulo::b_selecionaClick(core::TObject*)
{
    if (!Q_Titulo->Active())
        return;
    // Marking works on the grid's current row, hence the walk through the whole query. The cursor
    // is put back on the first title because the walk leaves it at the end.
    for (Q_Titulo->First(); !Q_Titulo->Eof(); Q_Titulo->Next())
        DBGrid1->SelectedRows().SetCurrentRowSelected(true);
    Q_Titulo->First();
}

// Sorts the text now in the query, so the search and its exclusions stay. A name that isn't a
// field of the query, or that contains a quote, is ignored because it would go straight into the
// ORDER BY.
void TF_Instrucao_Titulo::MontaOrdenacaoTitulos(const QString& coluna)
{
    if (!Q_Titulo->Active() || !Q_Titulo->FindField(coluna) || coluna.contains(u'"'))
        return;
    ui::TCursorGuard ampulheta(ui::crHourGlass);
    QString sql = Q_Titulo->SQL.Text();
    // The first sort wraps the text and adds the marker with its ORDER BY. A later one finds the
    // marker, cuts the text there and appends the new clause, so after sorting by "Valor" and then
    // "Numero" there is one wrapper and one ORDER BY.
    const qsizetype corte = sql.indexOf(MarcaOrdenacao);
    if (corte >= 0)
        sql.truncate(corte);
    else
        sql = QStringLiteral("SELECT * FROM (\n") + sql + QStringLiteral("\n) X\n");
    sql += MarcaOrdenacao + QStringLiteral("\nORDER BY \"") + coluna + u'"';
    abreTitulos(sql);
}

// The title query for return mode: the open titles tied to one order. parametros doesn't know
// :SEQUENCIAL_PEDIDO, so whoever uses the text must bind it. Its columns have to match those of
// SqlTitulos, because DBGrid1, preencheLinha and ComplementoDevolucao read them by name.
QString TF_Instrucao_Titulo::SqlTitulosPedido()
{
    return QStringLiteral(R"(SELECT /*PRG #4052*/ T.SEQUENCIAL_TITULO_RECEBER "Chave", T.NUMERO_TITULO "Numero",
       T.CODIGO_EMPRESA "Codigo Empresa", T.CODIGO_ESPECIE "Especie", T.DESCRICAO_TITULO "Favorecido",
       T.DATA_VENCIMENTO "Vencimento", T.VALOR "Valor", T.CODIGO_CLIENTE "Codigo Cliente", T.DATA_EMISSAO "Data Emissão",
       T.ORIGEM "Origem", T.CODIGO_BANCO "Codigo Banco", T.ABATIMENTO, T.NUMERO_TITULO_BANCO,
       T.SEQUENCIAL_BORDERO "Borderô", NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER) VALOR_ABERTO
  FROM NORIX_FIN.V_TITULO_RECEBER T
 WHERE T.DATA_BAIXA IS NULL
   AND EXISTS (SELECT 1 FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R
                WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER AND R.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO))");
}

// ---- the work list

void TF_Instrucao_Titulo::abreListaTrabalho()
{
    // Closing drops the rows held in memory, so this is also how the list is emptied after a
    // confirmation. The total goes back to 0 with them.
    Q_Instrucao->Close();
    Q_Instrucao->Open();
    // The one row only fixed the columns.
    Q_Instrucao->First();
    Q_Instrucao->Delete();
    valor_total = 0;
    atualizaBotoes();
}

// Shows valor_total as it is and doesn't add up the rows, so methods that post or delete a row
// must adjust the total before calling this.
void TF_Instrucao_Titulo::atualizaBotoes()
{
    Lb_Total->SetCaption(core::FormatFloat(QStringLiteral("0.00"), valor_total));
    const bool linhas = Q_Instrucao->Active() && !Q_Instrucao->IsEmpty();
    b_remove->SetEnabled(linhas);
    b_confirmar->SetEnabled(linhas);
}

// A new work row with the instruction's complement rules on the detail dialog.
void TF_Instrucao_Titulo::novaLinha(const Instrucao& instrucao)
{
    // Leaves the query in insert state on a row that is still incomplete: the caller must fill it
    // and then Post or Cancel.
    Q_Instrucao->Append();
    ui::TDBEdit* c = detalhe_->DBEdit_Complemento;
    // The dialog and its control are reused, so the mask and read-only state of the previous
    // instruction are undone before the new rules are set.
    c->SetEditMask(QString());
    c->SetReadOnly(false);
    if (instrucao.complemento == 1) {
        c->SetEnabled(true);
        c->SetColor(ui::clWindow);
        // "D" asks for a date and gets a date mask; "V" fixes the complement to "." and locks it.
        // Another type leaves free entry, with B_OKClick of the dialog checking numbers.
        if (instrucao.tipoComplemento == u"D") {
            c->SetEditMask(QStringLiteral("99/99/0000"));
        } else if (instrucao.tipoComplemento == u"V") {
            Q_Instrucao->FieldByName(QStringLiteral("COMPLEMENTO"))->SetAsString(QStringLiteral("."));
            c->SetReadOnly(true);
        }
    } else {
        // An instruction without a complement gets "." as a filler and a greyed control, so there
        // is nothing to type.
        Q_Instrucao->FieldByName(QStringLiteral("COMPLEMENTO"))->SetAsString(QStringLiteral("."));
        c->SetEnabled(false);
        c->SetColor(ui::clBtnFace);
    }
    // Comes last so that the computed amount replaces a "." set above. It is worked out from the
    // title current in the upper grid, which must therefore be positioned before this call.
    if (devolucao)
        Q_Instrucao->FieldByName(QStringLiteral("COMPLEMENTO"))->SetAsString(ComplementoDevolucao());
}

// The current title of the list into the current work row.
void TF_Instrucao_Titulo::preencheLinha(const QVariant& data, const QString& complemento, const QString& observacao)
{
    db::TQuery& w = *Q_Instrucao;
    db::TQuery& t = *Q_Titulo;
    const auto f = [&](const char* nome) { return w.FieldByName(QLatin1String(nome)); };
    f("SEQUENCIAL_TITULO_RECEBER")->SetValue(t.FieldByName(QStringLiteral("Chave"))->Value());
    f("CODIGO_INSTRUCAO_COBRANCA")->SetAsFloat(Edit_Instrucao->Text().trimmed().toDouble());
    f("DESCRICAO_INSTRUCAO")->SetAsString(Lb_Instrucao->Caption());
    // The null species is meaningful: b_confirmarClick takes it as a sign that fine and interest
    // needn't be looked at.
    if (Edit_Especie->Enabled())
        f("ID_ESPECIE_COBRANCA")->SetAsFloat(Numero(Edit_Especie->Text()));
    else
        f("ID_ESPECIE_COBRANCA")->Clear();
    f("NUMERO_TITULO")->SetValue(t.FieldByName(QStringLiteral("Numero"))->Value());
    f("NUMERO_TITULO_BANCO")->SetValue(t.FieldByName(QStringLiteral("NUMERO_TITULO_BANCO"))->Value());
    f("DATA_VENCIMENTO")->SetValue(t.FieldByName(QStringLiteral("Vencimento"))->Value());
    f("VALOR")->SetValue(t.FieldByName(QStringLiteral("Valor"))->Value());
    f("FAVORECIDO")->SetValue(t.FieldByName(QStringLiteral("Favorecido"))->Value());
    if (Panel_Conta->Visible())
        f("SEQUENCIAL_CONTA_CORRENTE")->SetAsFloat(contaCorrenteSelecionada.getSequencialContaCorrente());
    else
        f("SEQUENCIAL_CONTA_CORRENTE")->Clear();
    // An invalid date and a null string mean "leave the field as it is", so the complement
    // prepared by novaLinha survives. An empty but non-null string would overwrite it.
    if (data.isValid())
        f("DATA")->SetValue(data);
    if (!complemento.isNull())
        f("COMPLEMENTO")->SetAsString(complemento);
    if (!observacao.isNull())
        f("OBSERVACAO")->SetAsString(observacao);
}

QString TF_Instrucao_Titulo::ComplementoDevolucao()
{
    const TDevolucaoInstrucao& d = dadosDevolucao;
    const auto titulo = [&](const char* nome) { return Q_Titulo->FieldByName(QLatin1String(nome))->AsFloat(); };
    // This composition goes before the other rules: the amount is the rounded descontoSobrepreco,
    // whatever the title's value.
    if (d.composicao == u"O")
        return TextoNumero(Truncar(d.descontoSobrepreco));
    if (d.agrupador != 1) {
        if (d.abrangencia != 0 || d.tipo == 3 || d.tipo == 6) {
            // The rebate can't exceed what is still open. A discount of 80 plus 20 of ICMS ST
            // gives 100.00 on a title with 150 open, but on one with 90 open the complement is 90.
            const double v = d.totalDesconto2 + d.totalValorIcmsSt;
            // Two decimals, never grouped: the server reads the complement as a number.
            return titulo("VALOR_ABERTO") >= v ? core::FormatFloat(QStringLiteral("0.00"), v) : TextoNumero(titulo("VALOR_ABERTO"));
        }
        return TextoNumero(d.totalGeral);
    }
    // With grouping, the title's existing rebate counts against its value. For a title of 100 with
    // 30 already rebated, a discount of 80 exceeds what is left (100 < 110) and gives 70; a
    // discount of 50 fits and is used whole.
    const double abatimento = titulo("ABATIMENTO");
    return titulo("Valor") < d.totalDesconto + abatimento ? TextoNumero(titulo("Valor") - abatimento)
                                                          : TextoNumero(d.totalDesconto);
}

void TF_Instrucao_Titulo::b_adicionaClick(core::TObject*)
{
    if (!Q_Titulo->Active() || Q_Titulo->IsEmpty())
        return;
    // Account and instruction are checked before novaLinha, so a refusal leaves no pending row
    // behind. The call with false opens the search dialog only if the typed number fits several
    // accounts.
    if (Panel_Conta->Visible() && !PesquisaContaCorrente(false))
        return;
    const Instrucao instrucao = verificaInstrucao();
    const bool especie = Edit_Especie->Enabled();
    const QVariant hoje = QVariant::fromValue(core::Date());
    ui::TBookmarkList& marcados = DBGrid1->SelectedRows();
    // A single marked row counts as none: the title under the cursor is used. The flag is also
    // read by the detail dialog.
    variasSelecionadas_ = marcados.Count() >= 2;
    novaLinha(instrucao);
    if (!variasSelecionadas_) {
        // Filled before the dialog opens, because the dialog edits this very row. The null strings
        // keep the complement that novaLinha has set.
        preencheLinha(hoje, QString(), QString());
        if (especie) {
            // A change of species needs no dialog: the species code itself is the complement, and
            // "." stands as the observation.
            preencheLinha(hoje, Edit_Especie->Text().trimmed(), QStringLiteral("."));
        } else if (detalhe_->ShowModal() != ui::mrOk) {
            Q_Instrucao->Cancel();
            atualizaBotoes();
            return;
        }
        // Read while the row is still being edited and added after Post, so a row that fails to
        // post doesn't enter the total.
        const double valor = Q_Instrucao->FieldByName(QStringLiteral("VALOR"))->AsFloat();
        Q_Instrucao->Post();
        valor_total += valor;
    } else {
        // With several titles the dialog opens once, on a row without a title. What is confirmed
        // there serves as the pattern for the chosen titles, which share date, complement and
        // observation.
        Q_Instrucao->FieldByName(QStringLiteral("DATA"))->SetValue(hoje);
        if (!especie && detalhe_->ShowModal() != ui::mrOk) {
            Q_Instrucao->Cancel();
            atualizaBotoes();
            return;
        }
        const QVariant data = especie ? hoje : Q_Instrucao->FieldByName(QStringLiteral("DATA"))->Value();
        const QString complemento =
            especie ? Edit_Especie->Text().trimmed() : Q_Instrucao->FieldByName(QStringLiteral("COMPLEMENTO"))->AsString();
        const QString observacao =
            especie ? QStringLiteral(".") : Q_Instrucao->FieldByName(QStringLiteral("OBSERVACAO"))->AsString();
        // The marks are turned into a list of bookmarks first, as the test for a mark works on the
        // current row. The second loop can then jump from title to title while filling the rows.
        QList<db::TBookmark> titulos;
        for (Q_Titulo->First(); !Q_Titulo->Eof(); Q_Titulo->Next())
            if (marcados.CurrentRowSelected())
                titulos << Q_Titulo->GetBookmark();
        for (const db::TBookmark& b : titulos) {
            Q_Titulo->GotoBookmark(b);
            preencheLinha(data, complemento, observacao);
            valor_total += Q_Instrucao->FieldByName(QStringLiteral("VALOR"))->AsFloat();
            Q_Instrucao->Post();
            // Opens the row for the next title. After the last title one row too many is pending,
            // which the Cancel below the loop discards.
            novaLinha(instrucao);
        }
        Q_Instrucao->Cancel();
    }
    variasSelecionadas_ = false;
    // The marks refer to the result set about to be replaced, so they go before the list is
    // rebuilt. In return mode the creator's list stays as it is.
    if (!devolucao) {
        marcados.Clear();
        Montar_SQL_Titulo();
    }
    atualizaBotoes();
}

void TF_Instrucao_Titulo::b_removeClick(core::TObject*)
{
    if (Q_Instrucao->IsEmpty())
        return;
    // Taken off before the delete, since afterwards the current row is another one. The rebuild of
    // the list then brings the title back for choosing, except in return mode, where it does
    // nothing.
    valor_total -= Q_Instrucao->FieldByName(QStringLiteral("VALOR"))->AsFloat();
    Q_Instrucao->Delete();
    Montar_SQL_Titulo();
    atualizaBotoes();
}

// In return mode the instruction and its description stay, as they were derived from the return
// and serve the next titles too. The species and account are cleared in both modes.
void TF_Instrucao_Titulo::Atualiza_Dados()
{
    abreListaTrabalho();
    if (!devolucao)
        Edit_Instrucao->SetText(QString());
    Edit_Especie->SetText(QString());
    Lb_Especie->SetCaption(QString());
    if (!devolucao)
        Lb_Instrucao->SetCaption(QString());
    limpaConta();
    CarregaEspecieCobranca(false, 0);
}

void TF_Instrucao_Titulo::b_confirmarClick(core::TObject*)
{
    db::TDatabase& base = *Q_Instrucao->Database();
    // Normal mode writes the whole list or nothing; return mode joins the goods return's own work.
    std::unique_ptr<db::Transaction> transacao;
    if (!devolucao)
        transacao = std::make_unique<db::Transaction>(base);
    // Upper-cased because the comparisons further down are case-sensitive.
    const QString moraMetodo = LeConfiguracao(QStringLiteral("CALCULO_MORA")).toString().toUpper();
    const QString multaMetodo = LeConfiguracao(QStringLiteral("CALCULO_MULTA")).toString().toUpper();
    QList<double> gravadas;
    db::TQuery& w = *Q_Instrucao;
    for (w.First(); !w.Eof(); w.Next()) {
        // The key is fetched here and not in the INSERT because the same value is passed to
        // APLICA_INSTRUCAO and, in return mode, to relaciona_instrucao and the list of keys that
        // can be taken back.
        const double chave = ProximaSequencia(QStringLiteral("norix_fin.sq_instrucao_titulo"));
        const double titulo = w.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->AsFloat();
        // The server applies an instruction that updates the title as it is kept.
        core::Owned<db::TQuery> grava(CriaQuery(nullptr, QStringLiteral("Q_GravaInstrucao"), QStringLiteral(R"(begin
  INSERT INTO NORIX_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, CODIGO_INSTRUCAO_COBRANCA, SEQUENCIAL_TITULO_RECEBER,
    DATA, USUARIO, COMPLEMENTO, OBSERVACAO, SEQ_CONTA_CORRENTE)
  VALUES (:SEQUENCIAL_INSTRUCAO_RECEBER, :CODIGO_INSTRUCAO_COBRANCA, :SEQUENCIAL_TITULO_RECEBER, :DATA, UID,
    :COMPLEMENTO, :OBSERVACAO, :SEQ_CONTA_CORRENTE);
  NORIX_FIN.PKG_INSTRUCAO_COBRANCA.APLICA_INSTRUCAO(:SEQUENCIAL_INSTRUCAO_RECEBER);
end;)")));
        grava->ParamByName(QStringLiteral("SEQUENCIAL_INSTRUCAO_RECEBER"))->SetAsFloat(chave);
        grava->ParamByName(QStringLiteral("CODIGO_INSTRUCAO_COBRANCA"))->SetValue(w.FieldByName(QStringLiteral("CODIGO_INSTRUCAO_COBRANCA"))->Value());
        grava->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->SetAsFloat(titulo);
        grava->ParamByName(QStringLiteral("DATA"))->SetAsDate(w.FieldByName(QStringLiteral("DATA"))->AsDateTime());
        grava->ParamByName(QStringLiteral("COMPLEMENTO"))->SetAsString(w.FieldByName(QStringLiteral("COMPLEMENTO"))->AsString());
        grava->ParamByName(QStringLiteral("OBSERVACAO"))->SetAsString(w.FieldByName(QStringLiteral("OBSERVACAO"))->AsString());
        const double conta = w.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"))->AsFloat();
        // A cleared field reads as 0, and 0 is no account key, so it is stored as null.
        if (conta != 0)
            grava->ParamByName(QStringLiteral("SEQ_CONTA_CORRENTE"))->SetAsFloat(conta);
        else
            grava->ParamByName(QStringLiteral("SEQ_CONTA_CORRENTE"))->Clear();
        grava->ExecSQL();
        // A return also ties the instruction to its record, puts the title in key list 5 so that
        // it leaves the list, and remembers the key for FormCloseQuery. The continue skips the
        // fine and interest step, which belongs to normal mode.
        if (devolucao) {
            core::Owned<db::TQuery> relaciona(CriaQuery(nullptr, QStringLiteral("Q_RelacionaInstrucao"), QStringLiteral(
                "begin norix_ven.pkg_devolucao_pedido.relaciona_instrucao(:id_devolucao_pedido, :sequencial_instrucao_receber); end;")));
            relaciona->ParamByName(QStringLiteral("id_devolucao_pedido"))->SetAsFloat(dadosDevolucao.idDevolucaoPedido);
            relaciona->ParamByName(QStringLiteral("sequencial_instrucao_receber"))->SetAsFloat(chave);
            relaciona->ExecSQL();
            InsereClausulaIn(5, titulo);
            gravadas << chave;
            continue;
        }
        if (w.FieldByName(QStringLiteral("ID_ESPECIE_COBRANCA"))->IsNull())
            continue;
        // A title of origin "D" moved to a bank-collected species of another bank takes its fine and interest.
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_EspecieTitulo"), QStringLiteral(R"(SELECT E.TIPO, E.CODIGO_BANCO BANCO_ESPECIE, NVL(E.PERCENTUAL_MORA_DIARIA, 0) PERCENTUAL_MORA_DIARIA,
       NVL(E.MULTA, 0) MULTA, T.ORIGEM, T.CODIGO_BANCO, NVL(T.VALOR, 0) VALOR
  FROM NORIX_FIN.ESPECIE_COBRANCA E, NORIX_FIN.V_TITULO_RECEBER T
 WHERE E.ID_ESPECIE_COBRANCA = :ESPECIE AND T.SEQUENCIAL_TITULO_RECEBER = :TITULO AND T.DATA_BAIXA IS NULL)")));
        q->ParamByName(QStringLiteral("ESPECIE"))->SetAsFloat(w.FieldByName(QStringLiteral("ID_ESPECIE_COBRANCA"))->AsFloat());
        q->ParamByName(QStringLiteral("TITULO"))->SetAsFloat(titulo);
        q->Open();
        const auto c = [&](const char* nome) { return q->FieldByName(QLatin1String(nome)); };
        // No row means that the title is settled or the species unknown. A title already with the
        // species' bank keeps its own fine and interest.
        if (q->IsEmpty() || c("ORIGEM")->AsString() != u"D" || c("TIPO")->AsString() != u"CO"
            || c("CODIGO_BANCO")->Value() == c("BANCO_ESPECIE")->Value())
            continue;
        const double valor = c("VALOR")->AsFloat();
        // METODO_C acts differently on the two figures. For a title of 1000 with daily interest
        // 0.2 and fine 2, it stores the interest as 0.2 and the fine as 1000 * 2 / 100 = 20;
        // another setting stores the interest as 1000 * 0.2 / 100 = 2 and the fine as 2.
        const double mora = moraMetodo == u"METODO_C" ? c("PERCENTUAL_MORA_DIARIA")->AsFloat()
                                                      : valor * c("PERCENTUAL_MORA_DIARIA")->AsFloat() / 100;
        const double multa = multaMetodo == u"METODO_C" ? valor * c("MULTA")->AsFloat() / 100 : c("MULTA")->AsFloat();
        core::Owned<db::TQuery> u(CriaQuery(nullptr, QStringLiteral("Q_MultaMora"), QStringLiteral(
            "UPDATE NORIX_FIN.TITULO_RECEBER SET MULTA = :MULTA, MORA_DIARIA = :MORA WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO")));
        u->ParamByName(QStringLiteral("MULTA"))->SetAsFloat(multa);
        u->ParamByName(QStringLiteral("MORA"))->SetAsFloat(mora);
        u->ParamByName(QStringLiteral("TITULO"))->SetAsFloat(titulo);
        u->ExecSQL();
    }
    if (transacao)
        transacao->Commit();
    // Joined after the loop has run to its end. In normal mode the local list is empty, so only
    // return mode collects keys here.
    instrucoesGravadas_ << gravadas;
    Atualiza_Dados();
    if (devolucao) {
        QString sql = Q_Titulo->SQL.Text();
        // The condition reads the key list at each opening, so one wrapper is enough: later
        // confirmations add titles to list 5 and just reopen the same text. The contains test
        // prevents wrapping it again.
        const QString exclusao = QStringLiteral(" WHERE I.\"Chave\" NOT IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 5)");
        if (!sql.contains(exclusao))
            sql = QStringLiteral("SELECT * FROM (\n") + sql + QStringLiteral("\n) I") + exclusao;
        abreTitulos(sql);
    } else if (Edit_Instrucao->CanFocus()) {
        Edit_Instrucao->SetFocus();
    }
    ui::MessageDlg(QStringLiteral("Operação confirmada !"), ui::mtInformation, {ui::mbOK});
}

// A full return's rebate: the full-return instructions of the order's titles must add up to the
// return's discount. "No" takes back what this opening wrote (older instructions stay) and keeps
// the window open.
void TF_Instrucao_Titulo::FormCloseQuery(core::TObject* Sender, bool& CanClose)
{
    const TDevolucaoInstrucao& d = dadosDevolucao;
    // The check concerns ungrouped returns of type 0 or 1 with abrangencia 1 and a composition
    // other than "O"; in other cases, and in normal mode, the window closes without asking.
    if (!CanClose || !devolucao || d.agrupador != 0 || (d.tipo != 0 && d.tipo != 1) || d.abrangencia != 1
        || d.composicao == u"O")
        return;
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_SomaInstrucao"), QStringLiteral(R"(SELECT NVL(SUM(TO_NUMBER(IT.COMPLEMENTO)), 0) SOMA
  FROM NORIX_FIN.INSTRUCAO_TITULO IT
 WHERE IT.CODIGO_INSTRUCAO_COBRANCA = :INSTRUCAO
   AND IT.SEQUENCIAL_TITULO_RECEBER IN (SELECT R.SEQUENCIAL_TITULO_RECEBER FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R
                                         WHERE R.SEQUENCIAL_PEDIDO = :PEDIDO))")));
    // Without a parameter row the instruction is bound as null, which matches nothing, so the sum
    // is 0 and differs from any discount of a cent or more.
    q->ParamByName(QStringLiteral("INSTRUCAO"))->SetValue(
        Q_Parametros_Financeiro->IsEmpty() ? QVariant() : Q_Parametros_Financeiro->FieldByName(QStringLiteral("CODIGO_INSTRUCAO_INTEGRAL"))->Value());
    q->ParamByName(QStringLiteral("PEDIDO"))->SetAsFloat(d.pedido);
    q->Open();
    const double soma = q->FieldByName(QStringLiteral("SOMA"))->AsFloat();
    // Compared in whole cents: a sum built from 0.1 and 0.2 isn't exactly 0.3 in binary, but both
    // sides round to 30.
    if (std::round(soma * 100) == std::round(d.totalDesconto * 100))
        return;
    const QString formato = QStringLiteral("###,###,##0.00");
    if (ui::MessageDlg(QStringLiteral("Valor da Instrução (R$ ") + core::FormatFloat(formato, soma)
                           + QStringLiteral(") não confere com o Valor Total da Devolução (R$ ")
                           + core::FormatFloat(formato, d.totalDesconto) + QStringLiteral("). Deseja Continuar!"),
                       ui::mtInformation, ui::mbYesNo)
        == ui::mrYes)
        return;
    CanClose = false;
    // The link row is removed before the instruction whose key it holds. The list has just the
    // keys confirmed since the window was shown, so instructions of earlier openings aren't
    // touched.
    for (double chave : instrucoesGravadas_) {
        for (const char* sql : {"DELETE FROM NORIX_VEN.DEVOLUCAO_PEDIDO_INSTRUCAO WHERE SEQUENCIAL_INSTRUCAO_RECEBER = :CHAVE",
                                "DELETE FROM NORIX_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_INSTRUCAO_RECEBER = :CHAVE"}) {
            core::Owned<db::TQuery> apaga(CriaQuery(nullptr, QStringLiteral("Q_ApagaInstrucao"), QString::fromLatin1(sql)));
            apaga->ParamByName(QStringLiteral("CHAVE"))->SetAsFloat(chave);
            apaga->ExecSQL();
        }
    }
    // Emptied so that a second refusal doesn't go through the same keys again. Reopening the
    // unchanged text below is enough to bring the titles back, as it reads key list 5 anew.
    instrucoesGravadas_.clear();
    // The titles take an instruction again.
    LimpaClausulaIn(5);
    abreTitulos(Q_Titulo->SQL.Text());
}

// ---- the detail dialog

TF_Instrucao_Titulo_Detalhe::TF_Instrucao_Titulo_Detalhe(core::TComponent* owner, TF_Instrucao_Titulo* janela)
    : TFilter(owner), janela_(janela)
{
    SetName(QStringLiteral("F_Instrucao_Titulo_Detalhe"));
    SetCaption(QStringLiteral("Detalhes Instrução"));
    SetClientWidth(460);
    SetClientHeight(260);
    ui::TPanel* p = CriaPainel(this, this, QStringLiteral("Panel1"), ui::alClient, 0);
    // The controls are bound to the work list's own source, so the dialog edits the pending row
    // directly and has no copy of its own. Cancelling is left to b_adicionaClick, which discards
    // that row.
    db::TDataSource* fonte = janela->DS_Instrucao;
    DBDate_Data = CriaCampoRotulado<ui::TDBDateEdit>(this, p, QStringLiteral("DBDate_Data"), QStringLiteral("Data"), fonte,
                                                     QStringLiteral("DATA"), 12, 26, 110);
    DBDate_Data->SetEnabled(false);
    DBEdit_Complemento = CriaCampoRotulado<ui::TDBEdit>(this, p, QStringLiteral("DBEdit_Complemento"), QStringLiteral("Complemento"),
                                                        fonte, QStringLiteral("COMPLEMENTO"), 12, 66, 200);
    CriaLabel(this, p, QStringLiteral("Lb_Observacao"), QStringLiteral("Observação"), 12, 94);
    DBMemo_Observacao = CriaComponente<ui::TDBMemo>(this, p, QStringLiteral("DBMemo_Observacao"));
    DBMemo_Observacao->SetBounds(12, 110, 430, 110);
    DBMemo_Observacao->SetDataSource(fonte);
    DBMemo_Observacao->SetDataField(QStringLiteral("OBSERVACAO"));
    // Equal to the width that Q_Instrucao gives OBSERVACAO with RPAD(' ', 1024); the two must
    // change together.
    DBMemo_Observacao->SetMaxLength(1024);
}

void TF_Instrucao_Titulo_Detalhe::FormShow(core::TObject* Sender)
{
    TFilter::FormShow(Sender);
    // The server's day replaces the workstation's date set by b_adicionaClick. This writes to the
    // row, so the dialog may only be shown while one is pending, as it is after novaLinha.
    janela_->Q_Instrucao->FieldByName(QStringLiteral("DATA"))
        ->SetValue(QVariant::fromValue(DataHoraServidor().dateOnly()));
    if (DBEdit_Complemento->CanFocus())
        DBEdit_Complemento->SetFocus();
}

void TF_Instrucao_Titulo_Detalhe::B_OKClick(core::TObject* Sender)
{
    // Moves what is still in the controls into the row, because clicking the button needn't make
    // the last edit lose the focus and store its text.
    db::TQuery& w = *janela_->Q_Instrucao;
    if (w.State() == db::dsInsert || w.State() == db::dsEdit)
        w.UpdateRecord();
    // The type is read again from the instruction in the main window; an unknown code gives no
    // type and so no check.
    const QString tipo = janela_->leInstrucao(janela_->Edit_Instrucao->Text()).tipoComplemento;
    const QString complemento = DBEdit_Complemento->Text().trimmed();
    // StrToFloat raises an error on a blank or non-numeric text, so the comparison sees real
    // numbers only. Zero is accepted.
    if (tipo == u"N") {
        if (core::StrToFloat(complemento) < 0) {
            ui::MessageDlg(QStringLiteral("Não são permitidos valores negativos!"), ui::mtError, {ui::mbOK});
            if (DBEdit_Complemento->CanFocus())
                DBEdit_Complemento->SetFocus();
            core::Abort();
        }
    } else if (tipo == u"D") {
        core::TDateTime data;
        bool valida = core::TryStrToDate(complemento, data);
        if (valida) {
            // A date that can be read here may still be refused by the database, so it is sent
            // there once. A database error then counts as an invalid date and gives the same
            // message instead of surfacing when the list is confirmed.
            core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Data"), QStringLiteral("SELECT :DATA D FROM DUAL")));
            q->ParamByName(QStringLiteral("DATA"))->SetAsDate(data);
            try {
                q->Open();
            } catch (const core::EDatabaseError&) {
                valida = false;
            }
        }
        if (!valida) {
            ui::MessageDlg(QStringLiteral("Data inválida. Por favor, verifique!"), ui::mtError, {ui::mbOK});
            if (DBEdit_Complemento->CanFocus())
                DBEdit_Complemento->SetFocus();
            core::Abort();
        }
    }
    // With several titles, b_adicionaClick reads the complement back from this row and copies it
    // to the others, so the text is stored in the field explicitly.
    if (janela_->variasSelecionadas_)
        w.FieldByName(QStringLiteral("COMPLEMENTO"))->SetAsString(DBEdit_Complemento->Text());
    // Set at the very end: an Abort or a conversion error above leaves the dialog open for another
    // try.
    SetModalResult(ui::mrOk);
}
