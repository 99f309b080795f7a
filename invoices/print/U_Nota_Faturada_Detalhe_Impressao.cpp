/*
 * Lists the invoices with open collection titles of one stand-alone invoice or one load, and
 * prints their boletos for the bank entered. The caller creates the window, sets Empresa and calls
 * PreparaNotaAvulsa or PreparaRomaneio before showing it; FormShow then reads the settings and
 * selects the rows that call opened. The laser button checks the chosen invoices, puts their keys
 * in list 9 and the matching titles in list 10, and hands over to TF_eDocImpressaoBoleto. The
 * tipo_ set by the prepare call links both ends, since it picks the statement for the list and the
 * one for the titles. The end of the code opens this window from the stand-alone invoice form.
 */
#include "invoices/print/U_Nota_Faturada_Detalhe_Impressao.h"

#include "boletos/U_EdocImpressaoBoleto.h"
#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "globals/U_NORIX.h"
#include "invoices/standalone/U_Nota_Avulsa.h"
#include "invoices/standalone/U_Nota_Avulsa_Comum.h"
#include "core/Exceptions.h"

using namespace U_NORIX;

namespace {

// The invoice keys travel in this key list, never in the statement's text.
constexpr int ChaveNotas = 9;
// The titles to print go in this second list. The number of the first one, 9, is also written out
// in SqlTitulosAvulsa and SqlTitulosRomaneio, so changing the constant alone would make them read
// another list.
constexpr int ChaveTitulos = 10;

// The invoices with open titles of a collection species ('CO'). A stand-alone invoice's titles are
// related to the invoice; a load invoice's to its order, and to the invoice when the relation names
// one (not 0). A load with cattle-dealer orders shows the invoice's customer, not the title's.
QString SqlNota(TF_Nota_Faturada_Detalhe_Impressao::TTipoNota tipo, bool marchant)
{
    // The kind of invoice decides both the join to the relation and the parameter's name:
    // SEQUENCIAL_NOTA_SAIDA for a stand-alone invoice, ROMANEIO for a load. The prepare methods
    // must set the one that fits.
    const bool avulsa = tipo == TF_Nota_Faturada_Detalhe_Impressao::NotaAvulsa;
    // A relation with invoice 0 or null makes the load's join compare the invoice with itself, so
    // each invoice of the order matches; a relation that names invoice 512 matches 512 alone. The
    // bank and the situation belong to the title, so an invoice with titles at two banks, or with
    // one printed and one not, takes two rows in spite of the DISTINCT.
    return QStringLiteral(R"(SELECT /*PRG# 4493*/ DISTINCT TIT.CODIGO_BANCO, NF.SEQUENCIAL_NOTA_SAIDA, NF.NOTA_SAIDA, NF.VALOR_TOTAL,
       NF.DATA_EMISSAO, CLI.CGC, CLI.RAZAO_SOCIAL,
       CASE WHEN EXISTS (SELECT 1 FROM NORIX_FIN.TITULO_RECEBER_BOLETO B
                          WHERE B.SEQUENCIAL_TITULO_RECEBER = TIT.SEQUENCIAL_TITULO_RECEBER) THEN 'Impresso' END SITUACAO
  FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER RT
  JOIN NORIX_FIN.TITULO_RECEBER TIT ON TIT.SEQUENCIAL_TITULO_RECEBER = RT.SEQUENCIAL_TITULO_RECEBER
)") + (avulsa ? QStringLiteral("  JOIN NORIX_MAT.NOTA_SAIDA NF ON NF.SEQUENCIAL_NOTA_SAIDA = RT.SEQUENCIAL_NOTA_SAIDA\n")
              : QStringLiteral(R"(  JOIN NORIX_MAT.NOTA_SAIDA NF ON NF.SEQUENCIAL_PEDIDO = RT.SEQUENCIAL_PEDIDO
                            AND NF.SEQUENCIAL_NOTA_SAIDA = NVL(NULLIF(RT.SEQUENCIAL_NOTA_SAIDA, 0), NF.SEQUENCIAL_NOTA_SAIDA)
)"))
        + (marchant ? QStringLiteral("  JOIN NORIX_FIN.CLIENTE CLI ON CLI.CODIGO_CLIENTE = NF.CODIGO_CLIENTE\n")
                    : QStringLiteral("  JOIN NORIX_FIN.CLIENTE CLI ON CLI.CODIGO_CLIENTE = TIT.CODIGO_CLIENTE\n"))
        + QStringLiteral(R"(  JOIN NORIX_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = TIT.ID_ESPECIE_COBRANCA
 WHERE EC.TIPO = 'CO' AND TIT.DATA_BAIXA IS NULL
)") + (avulsa ? QStringLiteral("   AND NF.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA\n")
              : QStringLiteral("   AND NF.SEQUENCIAL_ROMANEIO = :ROMANEIO\n"))
        + QStringLiteral(" ORDER BY NF.NOTA_SAIDA");
}

// Whether a base date is asked: a title of the invoice, or a price table of the load's orders,
// linked to an index other than the currency (1).
const char* const SqlIndiceAvulsa = R"(SELECT /*PRG# 4493*/ 1 FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER RT
  JOIN NORIX_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = RT.SEQUENCIAL_TITULO_RECEBER
 WHERE RT.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA AND NVL(T.CODIGO_INDICE, 1) <> 1)";
// Whether a row comes back is what counts, not its value. A price table without an index is read
// as 1, the currency, and does not ask for a date.
const char* const SqlIndiceRomaneio = R"(SELECT /*PRG# 4493*/ 1 FROM NORIX_VEN.PEDIDO P
  JOIN NORIX_VEN.TABELA_PRECO TP ON TP.SEQUENCIAL_TABELA_PRECO = P.SEQUENCIAL_TABELA_PRECO
 WHERE P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO AND NVL(TP.CODIGO_INDICE, 1) <> 1)";

// The open collection titles of the invoices in key list 9 at one bank, related as in SqlNota.
const char* const SqlTitulosAvulsa = R"(SELECT /*PRG# 4493*/ DISTINCT TR.SEQUENCIAL_TITULO_RECEBER
  FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER RT
  JOIN NORIX_FIN.TITULO_RECEBER TR ON TR.SEQUENCIAL_TITULO_RECEBER = RT.SEQUENCIAL_TITULO_RECEBER
  JOIN NORIX_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = TR.ID_ESPECIE_COBRANCA AND EC.TIPO = 'CO'
 WHERE RT.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 9)
   AND TR.DATA_BAIXA IS NULL AND TR.CODIGO_BANCO = :BANCO)";
// A title related to a whole order joins with each chosen invoice of that order. The DISTINCT
// returns it once, so it enters list 10 once.
const char* const SqlTitulosRomaneio = R"(SELECT /*PRG# 4493*/ DISTINCT TR.SEQUENCIAL_TITULO_RECEBER
  FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER RT
  JOIN NORIX_FIN.TITULO_RECEBER TR ON TR.SEQUENCIAL_TITULO_RECEBER = RT.SEQUENCIAL_TITULO_RECEBER
  JOIN NORIX_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = TR.ID_ESPECIE_COBRANCA AND EC.TIPO = 'CO'
  JOIN NORIX_MAT.NOTA_SAIDA NF ON NF.SEQUENCIAL_PEDIDO = RT.SEQUENCIAL_PEDIDO
                            AND NF.SEQUENCIAL_NOTA_SAIDA = NVL(NULLIF(RT.SEQUENCIAL_NOTA_SAIDA, 0), NF.SEQUENCIAL_NOTA_SAIDA)
 WHERE NF.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 9)
   AND TR.DATA_BAIXA IS NULL AND TR.CODIGO_BANCO = :BANCO)";

// The caption goes 16 units above the field, so the top needs at least that much room: a field at
// 30 has its caption at 14, level with the one of the base date. The text is not restricted to
// digits here; the readers convert it.
ui::TEdit* CriaNumero(core::TComponent* owner, ui::TWinControl* parent, const QString& nome, const QString& rotulo, int left,
                      int top, int width)
{
    CriaLabel(owner, parent, nome + QStringLiteral("_Rotulo"), rotulo, left, top - 16);
    auto* e = CriaComponente<ui::TEdit>(owner, parent, nome);
    e->SetBounds(left, top, width, 21);
    return e;
}

} // namespace

// Builds the controls and the closed queries and connects the events. No invoice is loaded until
// one of the prepare methods is called.
TF_Nota_Faturada_Detalhe_Impressao::TF_Nota_Faturada_Detalhe_Impressao(core::TComponent* owner) : TFilter(owner)
{
    using Self = TF_Nota_Faturada_Detalhe_Impressao;
    SetName(QStringLiteral("F_Nota_Faturada_Detalhe_Impressao"));
    SetCaption(QStringLiteral("Detalhe Nota Faturada"));
    SetClientWidth(860);
    SetClientHeight(400);
    // The two buttons of the filter base are taken out of use; the three created below stand in
    // for them.
    for (ui::TSpeedButton* b : {B_OK, B_Cancela}) {
        b->SetVisible(false);
        b->SetEnabled(false);
    }
    b_Sair = CriaBotao(this, ToolBar1, QStringLiteral("b_Sair"), QStringLiteral("&Sair"), QString(), 67, 25);
    b_imprime = CriaBotao(this, ToolBar1, QStringLiteral("b_imprime"), QStringLiteral("&Imprimir"), QString(), 67, 25);
    B_ImpressaoLaser = CriaBotao(this, ToolBar1, QStringLiteral("B_ImpressaoLaser"), QStringLiteral("Impressão a &Laser"),
                                 QString(), 110, 25);
    // Stays hidden until FormShow has read the company's laser parameter.
    B_ImpressaoLaser->SetVisible(false);

    auto* painel = CriaPainel(this, this, QStringLiteral("Panel1"), ui::alTop, 64);
    CurrencyEdit1 = CriaNumero(this, painel, QStringLiteral("CurrencyEdit1"), QStringLiteral("Banco"), 8, 30, 60);
    b_banco = CriaBotaoPesquisa(this, painel, QStringLiteral("b_banco"), 70, 30);
    b_banco->SetHint(QStringLiteral("Pesquisa Bancos"));
    Label5 = CriaLabel(this, painel, QStringLiteral("Label5"), QStringLiteral("<Todos>"), 98, 34);
    boleto_1 = CriaNumero(this, painel, QStringLiteral("boleto_1"), QStringLiteral("Nro. 1º Boleto"), 300, 30, 100);
    boleto_2 = CriaNumero(this, painel, QStringLiteral("boleto_2"), QStringLiteral("Confirme Nro. 1º Boleto"), 410, 30, 140);
    CriaLabel(this, painel, QStringLiteral("Label6"), QStringLiteral("Data Base"), 560, 14);
    AdrockDateTimeEdit1 = CriaDateEdit<ui::TDateEdit>(this, painel, QStringLiteral("AdrockDateTimeEdit1"), 560, 30, 110);
    // The enabled state is more than looks: AbreIndice switches it on for indexed titles, and the
    // laser printing reads it to decide whether this date counts.
    AdrockDateTimeEdit1->SetEnabled(false);
    CheckBox1 = CriaCheckBox(this, painel, QStringLiteral("CheckBox1"), QStringLiteral("Selecionar Todos"), 690, 32, 140);

    // A valid starting text that is not opened here; the prepare methods replace it with the one
    // for their kind of invoice.
    Q_Nota = CriaQuery(this, QStringLiteral("Q_Nota"), SqlNota(NotaAvulsa, false));
    // The format is applied again at each opening, as the list is closed and reopened after
    // printing. FindField lets a result without this column pass.
    Q_Nota->AfterOpen = [](db::TDataSet& d) {
        if (db::TField* f = d.FindField(QStringLiteral("VALOR_TOTAL")))
            f->DisplayFormat = QStringLiteral("###,###,##0.00");
    };
    DS_Nota = CriaFonte(this, QStringLiteral("DS_Nota"), Q_Nota);
    Q_Indice = CriaQuery(this, QStringLiteral("Q_Indice"), QString::fromUtf8(SqlIndiceAvulsa));

    DBGrid1 = CriaComponente<ui::TDBGrid>(this, this, QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(ui::alClient);
    DBGrid1->SetDataSource(DS_Nota);
    DBGrid1->SetReadOnly(true);
    // Selection works on whole rows, several at a time; SelecionaTodos and Selecionadas both
    // depend on the bookmarks this option keeps.
    DBGrid1->SetOptions((DBGrid1->Options() & ~ui::dgEditing) | ui::dgRowSelect | ui::dgMultiSelect);
    for (auto [campo, titulo, largura] :
         {std::tuple{"CODIGO_BANCO", "Banco", 50}, {"NOTA_SAIDA", "Nota Fiscal", 80}, {"DATA_EMISSAO", "Data Emissão", 85},
          {"VALOR_TOTAL", "Valor Total", 90}, {"CGC", "CNPJ", 120}, {"RAZAO_SOCIAL", "Razão Social", 200},
          {"SITUACAO", "Situação Título", 90}})
        CriaColuna(DBGrid1, QLatin1String(campo), QString::fromUtf8(titulo), largura);

    b_Sair->OnClick = [this](core::TObject*) { Close(); };
    b_imprime->OnClick = ui::Method(this, &Self::b_imprimeClick);
    B_ImpressaoLaser->OnClick = ui::Method(this, &Self::B_ImpressaoLaserClick);
    b_banco->OnClick = ui::Method(this, &Self::b_bancoClick);
    CurrencyEdit1->OnExit = ui::Method(this, &Self::CurrencyEdit1Exit);
    // F3 in the bank field does the same as the search button beside it.
    CurrencyEdit1->OnKeyDown = [this](core::TObject*, int& key, ui::TShiftState) {
        if (key == ui::VK_F3)
            b_banco->Click();
    };
    CheckBox1->OnClick = ui::Method(this, &Self::CheckBox1Click);
    OnShow = ui::Method(this, &Self::FormShow);
}

TF_Nota_Faturada_Detalhe_Impressao::~TF_Nota_Faturada_Detalhe_Impressao() = default;

// Loads the list for one stand-alone invoice. It must run before the window is shown, because
// FormShow selects rows and takes the bank from a list that is already open.
void TF_Nota_Faturada_Detalhe_Impressao::PreparaNotaAvulsa(const QVariant& sequencial)
{
    tipo_ = NotaAvulsa;
    Q_Nota->Close();
    // The text is set before the parameter, since the parameter belongs to the new statement.
    Q_Nota->SQL.SetText(SqlNota(tipo_, false));
    Q_Nota->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetValue(sequencial);
    Q_Nota->Open();
    AbreIndice(QString::fromUtf8(SqlIndiceAvulsa), "SEQUENCIAL_NOTA_SAIDA", sequencial);
}

// Loads the list for a load, with the same order of steps as for a stand-alone invoice. The flag
// decides whose customer is shown, the invoice's when true and the title's when false, and does
// not change which titles are found.
void TF_Nota_Faturada_Detalhe_Impressao::PreparaRomaneio(const QVariant& romaneio, bool marchant)
{
    tipo_ = NotaRomaneio;
    Q_Nota->Close();
    Q_Nota->SQL.SetText(SqlNota(tipo_, marchant));
    Q_Nota->ParamByName(QStringLiteral("ROMANEIO"))->SetValue(romaneio);
    Q_Nota->Open();
    AbreIndice(QString::fromUtf8(SqlIndiceRomaneio), "SEQUENCIAL_ROMANEIO", romaneio);
}

// Runs one of the two index statements and turns its answer into the state of the base date field.
// The parameter name must be the one used inside the statement passed with it.
void TF_Nota_Faturada_Detalhe_Impressao::AbreIndice(const QString& sql, const char* parametro, const QVariant& valor)
{
    Q_Indice->Close();
    Q_Indice->SQL.SetText(sql);
    Q_Indice->ParamByName(QLatin1String(parametro))->SetValue(valor);
    Q_Indice->Open();
    const bool indexado = !Q_Indice->IsEmpty();
    AdrockDateTimeEdit1->SetEnabled(indexado);
    // The suggested date is the database server's, not this machine's. Without an index the field
    // keeps its old content, which is not read while it is disabled.
    if (indexado)
        AdrockDateTimeEdit1->SetDate(DataHoraServidor().dateOnly());
    Q_Indice->Close();
}

void TF_Nota_Faturada_Detalhe_Impressao::FormShow(core::TObject* Sender)
{
    Metodo_Faturamento = LeConfiguracao(QStringLiteral("calculo_faturamento")).toString();
    Calculo_Mora = LeConfiguracao(QStringLiteral("calculo_mora")).toString();
    Calculo_Multa = LeConfiguracao(QStringLiteral("calculo_multa")).toString();
    // An Empresa of 0 means that the caller set none, and the current company is used instead.
    const QVariant empresa = Empresa != 0 ? QVariant(Empresa) : EmpresaAtual();
    const QVariant laser = BuscaValorCampo(QStringLiteral("NORIX_FIN.PARAMETROS"), QStringLiteral("IMPRIME_BOLETO_LASER"),
                                           QStringLiteral("CODIGO_EMPRESA"), QString(), empresa);
    // A parameter of 1 offers the laser button and blocks the matrix one; a null reads as 0 and
    // does the opposite.
    B_ImpressaoLaser->SetVisible(laser.toInt() == 1);
    b_imprime->SetEnabled(laser.toInt() != 1);
    RamoAtividade = RamoAtividadeEmpresa(empresa.toDouble());
    // SelecionaTodos ends on the first row, so the bank taken below is that of the first invoice
    // in the list.
    SelecionaTodos();
    if (Q_Nota->Active() && !Q_Nota->IsEmpty())
        CurrencyEdit1->SetText(Q_Nota->FieldByName(QStringLiteral("CODIGO_BANCO"))->AsString());
    // Setting the text from code does not fire the field's exit event, so the bank's name is
    // refreshed by hand.
    CurrencyEdit1Exit(CurrencyEdit1);
    // Laser printing does not ask for a first number, so both fields are locked at 0.
    if (laser.toInt() != 0) {
        for (ui::TEdit* e : {boleto_1, boleto_2}) {
            e->SetEnabled(false);
            e->SetColor(ui::clMenu);
            e->SetText(QStringLiteral("0"));
        }
    } else {
        // Suggests the number after the one on the newest title, by key, whose bank number has 11
        // characters; it is not the highest number in use. TO_NUMBER drops leading zeros, so
        // 00000001234 suggests 1235. Both fields get the suggestion, and when there is none they
        // stay as they are.
        auto q = nota_avulsa::Comando(QStringLiteral(R"(SELECT /*PRG# 4493*/ TO_NUMBER(T.NUMERO_TITULO_BANCO) + 1
  FROM NORIX_FIN.TITULO_RECEBER T
 WHERE T.SEQUENCIAL_TITULO_RECEBER = (SELECT MAX(S.SEQUENCIAL_TITULO_RECEBER) FROM NORIX_FIN.TITULO_RECEBER S
                                       WHERE LENGTH(S.NUMERO_TITULO_BANCO) = 11))"));
        q->Open();
        if (!q->IsEmpty() && !q->Fields(0)->IsNull())
            for (ui::TEdit* e : {boleto_1, boleto_2}) {
                e->SetEnabled(true);
                e->SetColor(ui::clWindow);
                e->SetText(q->Fields(0)->AsString());
            }
    }
    nota_avulsa::Foca(CurrencyEdit1);
}

// Adds each row to the grid's selection and removes none. The selection mark applies to the
// current row, so the query has to be walked, with the controls disabled meanwhile to keep the
// grid still.
void TF_Nota_Faturada_Detalhe_Impressao::SelecionaTodos()
{
    if (!Q_Nota->Active())
        return;
    ui::TBookmarkList& sel = DBGrid1->SelectedRows();
    Q_Nota->DisableControls();
    for (Q_Nota->First(); !Q_Nota->Eof(); Q_Nota->Next())
        sel.SetCurrentRowSelected(true);
    Q_Nota->First();
    Q_Nota->EnableControls();
}

void TF_Nota_Faturada_Detalhe_Impressao::CheckBox1Click(core::TObject* Sender)
{
    SelecionaTodos();
}

// Empty or non-numeric text gives 0, which the caption shows as all banks and the laser printing
// refuses.
double TF_Nota_Faturada_Detalhe_Impressao::Banco() const
{
    return CurrencyEdit1->Text().trimmed().toDouble();
}

void TF_Nota_Faturada_Detalhe_Impressao::CurrencyEdit1Exit(core::TObject* Sender)
{
    Label5->SetCaption(Banco() == 0 ? QStringLiteral("<Todos>")
                                    : BuscaValorCampo(QStringLiteral("NORIX_FIN.BANCO"), QStringLiteral("NOME"),
                                                      QStringLiteral("CODIGO_BANCO"), QString(), Banco())
                                          .toString());
}

void TF_Nota_Faturada_Detalhe_Impressao::b_bancoClick(core::TObject* Sender)
{
    nota_avulsa::Foca(CurrencyEdit1);
    F_PesquisaGlobal->Query->Close();
    F_PesquisaGlobal->Query->SQL.SetText(QStringLiteral(
        "SELECT /*PRG# 4493*/ CODIGO_BANCO \"Código\", NOME \"Nome\" FROM NORIX_FIN.BANCO WHERE UPPER(NOME) LIKE :WORDSEARCH"));
    // The first column is the bank's code, and it is what comes back; swapping the columns would
    // return the name.
    F_PesquisaGlobal->ResultField = 1;
    F_PesquisaGlobal->WordSearch = true;
    const QVariant v = F_PesquisaGlobal->Open();
    // Leaving the search without a choice keeps the bank that was already entered.
    if (v.isNull() || !v.isValid())
        return;
    CurrencyEdit1->SetText(v.toString());
    CurrencyEdit1Exit(CurrencyEdit1);
}

// Returns the invoice keys of the selected rows, each once: an invoice with titles at two banks
// has two rows, and without the check it would be handled twice. It moves the query to each
// bookmark in turn, so the current row is not the same afterwards.
QList<QVariant> TF_Nota_Faturada_Detalhe_Impressao::Selecionadas()
{
    QList<QVariant> notas;
    ui::TBookmarkList& sel = DBGrid1->SelectedRows();
    for (int i = 0; i < sel.Count(); ++i) {
        Q_Nota->GotoBookmark(sel[i]);
        const QVariant n = Q_Nota->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value();
        if (!notas.contains(n))
            notas << n;
    }
    return notas;
}

// Checks the first boleto number in three steps, each of which stops the printing, before the
// message at the end.
void TF_Nota_Faturada_Detalhe_Impressao::b_imprimeClick(core::TObject* Sender)
{
    if (boleto_1->Text().trimmed().toDouble() == 0) {
        ui::MessageDlg(QStringLiteral("Digite o número do primeiro boleto!"), ui::mtError, {ui::mbOK});
        return;
    }
    // The comparison is between texts, so 0123 and 123 do not match although they are the same
    // number. Both fields are emptied so that the number is typed twice again.
    if (boleto_1->Text().trimmed() != boleto_2->Text().trimmed()) {
        ui::MessageDlg(QStringLiteral("Número do boleto não confere! Digite novamente!"), ui::mtWarning, {ui::mbOK});
        boleto_1->SetText(QString());
        boleto_2->SetText(QString());
        nota_avulsa::Foca(boleto_1);
        return;
    }
    // Padding brings short numbers up to 11 digits, so 123 passes and a number of 12 digits is
    // refused. The limit applies to these two activities alone.
    if ((RamoAtividade == u"FRIG" || RamoAtividade == u"SOAP")
        && QString::number(qlonglong(boleto_1->Text().trimmed().toDouble())).rightJustified(11, u'0').size() != 11) {
        ui::MessageDlg(QStringLiteral("Número de Boleto inválido!"), ui::mtError, {ui::mbOK});
        return;
    }
    // The bank's matrix routine is named in its register; this system has none to run.
    ui::Application->MessageBox(QStringLiteral("Não foi possível executar a impressão de boletos do banco"),
                                QStringLiteral("Erro na impressão"), ui::MB_OK | ui::MB_ICONWARNING);
    Q_Nota->Close();
    Q_Nota->Open();
}

// Runs in a fixed order: bank, selection, permission of each invoice, titles, printing. The key
// lists are not touched until the first three have passed, so a refusal there leaves them as they
// were.
void TF_Nota_Faturada_Detalhe_Impressao::B_ImpressaoLaserClick(core::TObject* Sender)
{
    // The titles statement looks for exactly one bank, so the 0 that stands for all banks cannot
    // be used here.
    if (Banco() == 0) {
        ui::ShowMessage(QStringLiteral("Não é possível imprimir os boletos para o banco 000!!!"));
        return;
    }
    const QList<QVariant> notas = Selecionadas();
    if (notas.isEmpty()) {
        ui::Application->MessageBox(QStringLiteral("Selecione alguma Nota para poder imprimir o boleto!!!"),
                                    QStringLiteral(".:: Advertência ::."), ui::MB_OK | ui::MB_ICONWARNING);
        return;
    }
    // Every invoice chosen is checked: one that may not print its boletos prints nothing at all.
    for (const QVariant& n : notas)
        if (!PodeImprimirBoletosNota(n.toDouble())) {
            Q_Nota->Close();
            Q_Nota->Open();
            return;
        }
    // The list is emptied first, since keys of an earlier printing would add their titles to this
    // one.
    LimpaClausulaIn(ChaveNotas);
    for (const QVariant& n : notas)
        InsereClausulaIn(ChaveNotas, n);
    // The statement must relate titles to invoices in the same way as the list on screen, which is
    // why the choice follows tipo_.
    auto titulos = nota_avulsa::Comando(QString::fromUtf8(tipo_ == NotaAvulsa ? SqlTitulosAvulsa : SqlTitulosRomaneio));
    titulos->ParamByName(QStringLiteral("BANCO"))->SetAsFloat(Banco());
    titulos->Open();
    if (titulos->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Não há boletos a serem impressos para este banco!"), ui::mtError, {ui::mbOK});
        return;
    }
    // This list has to be complete before the engine starts, as no title key is among the
    // arguments of GerarBoleto.
    LimpaClausulaIn(ChaveTitulos);
    for (; !titulos->Eof(); titulos->Next())
        InsereClausulaIn(ChaveTitulos, titulos->Fields(0)->Value());
    // The engine of the previous printing is freed here and not at the end of the method, so one
    // engine stays in motor_ between printings.
    core::FreeAndNil(motor_);
    motor_ = core::Create<TF_eDocImpressaoBoleto>(this);
    motor_->Empresa = Empresa;
    motor_->Imprimir = 1;
    // This window's check is the invoices' (above), not the titles' approval.
    motor_->VerificaAprovacao = false;
    // The date typed counts when an index is involved; otherwise the boletos use today's date,
    // whatever the disabled field contains.
    const core::TDateTime base = AdrockDateTimeEdit1->Enabled() ? AdrockDateTimeEdit1->Date() : core::Date();
    // An abort raised while printing is a quiet stop, and the list is still refreshed below. Other
    // errors go on to the caller and skip that refresh.
    try {
        motor_->GerarBoleto(QStringLiteral("M"), QStringLiteral("I"), 0, base, QString(), false, false, false);
    } catch (const core::EAbort&) {
    }
    // Reopening reads the situation again, so titles that now have a boleto record show as
    // Impresso.
    Q_Nota->Close();
    Q_Nota->Open();
}

// Opens the boleto window for the current stand-alone invoice and then refreshes the invoice list;
// with an empty list it does nothing.
void TF_Nota_Avulsa::b_imprime_boletoClick(core::TObject* Sender)
{
    if (Q_Nota_Saida->IsEmpty())
        return;
    // The key is read before the list is closed, as it is needed again to find the row afterwards.
    const QVariant chave = Q_Nota_Saida->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value();
    {
        // The inner block destroys the boleto window, with its queries and its print engine,
        // before the invoice list is read again.
        core::Owned<TF_Nota_Faturada_Detalhe_Impressao> impressao(core::Create<TF_Nota_Faturada_Detalhe_Impressao>(this));
        // The company must be set before ShowModal, because FormShow uses it to look up the laser
        // parameter.
        impressao->Empresa = combo_empresas->KeyValue().toDouble();
        impressao->PreparaNotaAvulsa(chave);
        impressao->ShowModal();
    }
    Q_Nota_Saida->Close();
    Q_Nota_Saida->Open();
    // Reopening puts the list on its first row; this brings the user back to the invoice just
    // handled.
    Q_Nota_Saida->Locate(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"), chave);
}
