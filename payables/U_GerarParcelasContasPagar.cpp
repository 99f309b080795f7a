/*
 * Copies the payables title open in the detail window into a run of further titles, the form's
 * choices deciding due dates, origin and issue date. The click and exit handlers fill the form;
 * B_OKClick then confirms, stores pending edits of the title and calls Gera, which splits the
 * title's number once with DecompoeNumero and, in one transaction, works out date, key, value and
 * number of each new title before inserting it with its cost rows. The inserts select from the
 * stored title row, so the title has to be saved before Gera runs.
 */
#include "payables/U_GerarParcelasContasPagar.h"

#include <QDateTime>
#include <cmath>
#include <vector>

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal2.h"
#include "globals/U_NORIX.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "core/Exceptions.h"
#include "core/FormatFloat.h"
#include "core/TDateTime.h"
#include "platform/data/TDatabase.h"

using namespace U_NORIX;

namespace payables {

// Joins the parts with "-" before the instalment and "/" before the suffix, whichever of the two
// the source number used: prefix "1234", suffix "3" and parcela 2 give "1234-2/3", without a
// suffix "1234-2".
QString NumeroParcela::numero(int parcela) const
{
    QString n = prefixo + QLatin1Char('-') + QString::number(parcela);
    if (!sufixo.isEmpty())
        n += QLatin1Char('/') + sufixo;
    return n;
}

// Looks for the first two separators in a copy where "/" has become "-". The replacement keeps
// every position, so prefix and suffix can be cut from the untouched text. "1234-1/3" gives
// primeiro 5, segundo 7, f 6 and l 6, hence prefix "1234", suffix "3", parcela "1" and proxima 2.
NumeroParcela DecompoeNumero(const QString& numero)
{
    // Positions from 1, as the server's INSTR and SUBSTR count them.
    const QString copia = QString(numero).replace(QLatin1Char('/'), QLatin1Char('-'));
    const int primeiro = int(copia.indexOf(QLatin1Char('-'))) + 1;
    // Index primeiro is already the character after the first separator, because primeiro counts
    // from 1 and indexOf from 0. A separator that is not found leaves 0.
    const int segundo = primeiro > 0 ? int(copia.indexOf(QLatin1Char('-'), primeiro)) + 1 : 0;
    const int f = primeiro + 1;
    const int l = segundo - 1;
    NumeroParcela p;
    if (primeiro > 0)
        p.prefixo = numero.left(f - 2);
    // Without a second separator l is -1, with one it is at least 1, so this tests whether there
    // is a suffix at all.
    if (l > 0)
        p.sufixo = numero.mid(l + 1, 100);
    // With no second separator l is below f and the whole rest is the instalment: "1234-1" has f 6
    // and l -1 and yields "1".
    QString parcela = l < f ? copia.mid(f - 1, 100).trimmed() : copia.mid(f - 1, l - f + 1);
    // A number that ends in its separator, such as "1234-", counts as instalment 1 and continues
    // with 2; "1234-A" fails the conversion below and continues with 1.
    if (parcela.isEmpty())
        parcela = QStringLiteral("1");
    bool ok = false;
    const int n = parcela.toInt(&ok);
    p.proxima = ok ? n + 1 : 1;
    return p;
}

// Only year and month are taken from the shifted date; the day comes from `dia`, cut to the
// month's length. Counting each month from `base` keeps a short month from pulling later dates
// forward: base 31 January 2023 with dia 31 gives 28 February for i = 1 and 31 March for i = 2.
core::TDateTime VencimentoDiaFixo(core::TDateTime base, int i, int dia)
{
    const QDate mes = base.toQDateTime().date().addMonths(i);
    return core::TDateTime::fromQDateTime(QDateTime(QDate(mes.year(), mes.month(), std::min(dia, mes.daysInMonth())), QTime(0, 0)));
}

} // namespace payables

namespace {

// These are the item positions in AdrockRadioGroup1, so they must keep the order in which the
// constructor adds the captions.
enum { DataFixa = 0, DiaFixo = 1, ProjecaoDias = 2 };

// The copy of a title: its own key, number, due date, value, origin, creator and (for a
// forecast) company and issue date; the rest as the source has it.
const char* const InsereParcela = R"(INSERT /*PRG#6123*/ INTO NORIX_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, DATA_EMISSAO,
  DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, NUMERO_TITULO, ORIGEM, CODIGO_USUARIO, USUARIO_CRIACAO,
  CODIGO_EMPRESA_LOCAL, CODIGO_EMPENHO, CODIGO_FORNECEDOR, MULTA, MORA_DIARIA, DESCONTO, TIPO_DESCONTO, DATA_DESCONTO,
  SEQUENCIAL_ESPECIE_TITULO, ABATIMENTO, DESPESAS, CODIGO_EMPRESA, CODIGO_INDICE, NUMERO_TITULO_BANCO,
  CODIGO_OBJETO_CUSTO, CODIGO_BANCO, DESCONTO_DIARIO, SEQUENCIAL_NOTA_ENTRADA, JUROS_MULTA, JUROS_MORA, ID_CONTRATO,
  VALOR_JUROS, OBSERVACAO, MODALIDADE_PAGAMENTO, CAMPO_LIVRE, CODIGO_AGENCIA_FORNECEDOR, DIGITO_AGENCIA_FORNECEDOR,
  CODIGO_BANCO_FORNECEDOR, CONTA_CORRENTE_FORNECEDOR, DIGITO_CONTA_FORNECEDOR, TIPO_DOCUMENTO, FINALIDADE_DOC,
  TIPO_CONTA, INSTRUCAO, CARTEIRA, FATOR_VENCIMENTO, DIGITO_CODIGO_BARRA, NOSSO_NUMERO, DATA_CRIACAO)
SELECT :NOVO, NVL(:DATA_EMISSAO, T.DATA_EMISSAO), :VENCIMENTO, :VENCIMENTO, :VALOR, :NUMERO, :ORIGEM, :CODIGO_USUARIO,
  :USUARIO, NVL(:EMPRESA_LOCAL, T.CODIGO_EMPRESA_LOCAL), T.CODIGO_EMPENHO, T.CODIGO_FORNECEDOR, T.MULTA, T.MORA_DIARIA,
  T.DESCONTO, T.TIPO_DESCONTO, T.DATA_DESCONTO, T.SEQUENCIAL_ESPECIE_TITULO, T.ABATIMENTO, T.DESPESAS, T.CODIGO_EMPRESA,
  T.CODIGO_INDICE, T.NUMERO_TITULO_BANCO, T.CODIGO_OBJETO_CUSTO, T.CODIGO_BANCO, T.DESCONTO_DIARIO,
  T.SEQUENCIAL_NOTA_ENTRADA, T.JUROS_MULTA, T.JUROS_MORA, T.ID_CONTRATO, T.VALOR_JUROS, T.OBSERVACAO,
  T.MODALIDADE_PAGAMENTO, T.CAMPO_LIVRE, T.CODIGO_AGENCIA_FORNECEDOR, T.DIGITO_AGENCIA_FORNECEDOR,
  T.CODIGO_BANCO_FORNECEDOR, T.CONTA_CORRENTE_FORNECEDOR, T.DIGITO_CONTA_FORNECEDOR, T.TIPO_DOCUMENTO, T.FINALIDADE_DOC,
  T.TIPO_CONTA, T.INSTRUCAO, T.CARTEIRA, T.FATOR_VENCIMENTO, T.DIGITO_CODIGO_BARRA, T.NOSSO_NUMERO, SYSDATE
  FROM NORIX_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_TITULO_PAGAR = :FONTE)";

// Parameters missing from the list are left as they are; Gera relies on this to set the two dates
// of the title insert beforehand, with a type of their own.
void Executa(db::TQuery& q, std::initializer_list<std::pair<const char*, QVariant>> parametros)
{
    for (const auto& [nome, valor] : parametros)
        q.ParamByName(QLatin1String(nome))->SetValue(valor);
    q.ExecSQL();
}

// Gives the first column of the first row, or an invalid QVariant when there is no row. A row
// whose column is null is a separate case, so a caller that can meet both has to test both.
QVariant Le(const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> parametros)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Parcela"), sql));
    for (const auto& [nome, valor] : parametros)
        q->ParamByName(QLatin1String(nome))->SetValue(valor);
    q->Open();
    return q->IsEmpty() ? QVariant() : q->Fields(0)->Value();
}

} // namespace

// `detalhe` is kept as a plain pointer and read by the handlers and Gera, so the detail window
// must still exist whenever this form is used.
TF_GerarParcelasContasPagar::TF_GerarParcelasContasPagar(core::TComponent* owner, TF_Titulo_Pagar_Detalhe* detalhe)
    : TF_Single_Form(owner), detalhe_(detalhe)
{
    SetName(QStringLiteral("F_GerarParcelasContasPagar"));
    SetCaption(QStringLiteral("Gerar Parcelas Contas Pagar"));
    SetClientWidth(430);
    SetClientHeight(300);
    B_OK = CriaBotao(this, ToolBar1, QStringLiteral("B_OK"), QStringLiteral("&OK"), QStringLiteral("Grava e fecha a tela"), 67, 26);
    auto* p = CriaPainel(this, this, QStringLiteral("Panel1"), ui::alClient);
    CriaLabel(this, p, QStringLiteral("Label1"), QStringLiteral("Parcelas"), 10, 10);
    Edit1 = CriaComponente<ui::TEdit>(this, p, QStringLiteral("Edit1"));
    Edit1->SetBounds(10, 26, 60, 21);
    Label4 = CriaLabel(this, p, QStringLiteral("Label4"), QStringLiteral("Valor Parcela"), 90, 10);
    Label7 = CriaLabel(this, p, QStringLiteral("Label7"), QString(), 90, 29);
    CriaLabel(this, p, QStringLiteral("Label2"), QStringLiteral("Prazo"), 10, 56);
    AdrockRadioGroup1 = CriaComponente<ui::TRadioGroup>(this, p, QStringLiteral("AdrockRadioGroup1"));
    AdrockRadioGroup1->SetBounds(10, 72, 150, 90);
    for (const char* item : {"Data Fixa", "Dia Fixo", "Projeção Dias"})
        AdrockRadioGroup1->Items()->Add(QString::fromUtf8(item));
    cxDateEdit1 = CriaComponente<ui::TcxDateEdit>(this, p, QStringLiteral("cxDateEdit1"));
    cxDateEdit1->SetBounds(170, 80, 100, 21);
    edtDiaFixo = CriaComponente<ui::TEdit>(this, p, QStringLiteral("edtDiaFixo"));
    edtDiaFixo->SetBounds(170, 110, 40, 21);
    Edit2 = CriaComponente<ui::TEdit>(this, p, QStringLiteral("Edit2"));
    Edit2->SetBounds(170, 140, 40, 21);
    Edit2->SetText(QStringLiteral("30"));
    CriaLabel(this, p, QStringLiteral("Label3"), QStringLiteral("Origem"), 10, 168);
    cxRadioGroup1 = CriaComponente<ui::TRadioGroup>(this, p, QStringLiteral("cxRadioGroup1"));
    cxRadioGroup1->SetBounds(10, 184, 260, 40);
    cxRadioGroup1->SetColumns(2);
    // The order matters: cxRadioGroup1Click and Gera take index 1 as the forecast, and FormShow
    // selects index 0.
    cxRadioGroup1->Items()->Add(QStringLiteral("Manter  Origem"));
    cxRadioGroup1->Items()->Add(QStringLiteral("Previsão"));
    Panel2 = CriaComponente<ui::TPanel>(this, p, QStringLiteral("Panel2"));
    Panel2->SetCaption(QString());
    Panel2->SetBounds(10, 228, 410, 60);
    CriaLabel(this, Panel2, QStringLiteral("Label9"), QStringLiteral("Local"), 6, 4);
    EditEmpresaLocal = CriaComponente<ui::TEdit>(this, Panel2, QStringLiteral("EditEmpresaLocal"));
    EditEmpresaLocal->SetBounds(6, 20, 60, 21);
    B_Local = CriaBotaoPesquisa(this, Panel2, QStringLiteral("B_Local"), 67, 20);
    Label10 = CriaLabel(this, Panel2, QStringLiteral("Label10"), QString(), 94, 23);
    CriaLabel(this, Panel2, QStringLiteral("Label11"), QStringLiteral("Emissão"), 290, 4);
    cxDateEdit2 = CriaComponente<ui::TcxDateEdit>(this, Panel2, QStringLiteral("cxDateEdit2"));
    cxDateEdit2->SetBounds(290, 20, 100, 21);

    B_OK->OnClick = ui::Method(this, &TF_GerarParcelasContasPagar::B_OKClick);
    Edit1->OnExit = ui::Method(this, &TF_GerarParcelasContasPagar::Edit1Exit);
    AdrockRadioGroup1->OnClick = ui::Method(this, &TF_GerarParcelasContasPagar::AdrockRadioGroup1Click);
    cxRadioGroup1->OnClick = ui::Method(this, &TF_GerarParcelasContasPagar::cxRadioGroup1Click);
    B_Local->OnClick = ui::Method(this, &TF_GerarParcelasContasPagar::B_LocalClick);
    // The button is passed by pointer, so B_Local has to be created before this line.
    EditEmpresaLocal->OnKeyDown = ui::ClickOnF3(B_Local);
    EditEmpresaLocal->OnExit = ui::Method(this, &TF_GerarParcelasContasPagar::EditEmpresaLocalExit);
}

// Brings the form to a known start each time it is shown. A quantity already in Edit1 is rewritten
// as a plain number (" 03" becomes "3") and cleared when it is not a whole number. Panel2 is
// hidden directly, without relying on the radio group to raise its click.
void TF_GerarParcelasContasPagar::FormShow(core::TObject* Sender)
{
    TF_Single_Form::FormShow(Sender);
    bool ok = false;
    const int n = Edit1->Text().trimmed().toInt(&ok);
    Edit1->SetText(ok ? QString::number(n) : QString());
    v_new_sequencial = 0;
    cxRadioGroup1->SetItemIndex(0);
    Panel2->SetVisible(false);
    if (Edit1->CanFocus())
        Edit1->SetFocus();
}

// Keeps the user in the quantity field while it is empty; focus is put back before Abort, since
// nothing after the raise runs.
void TF_GerarParcelasContasPagar::Edit1Exit(core::TObject*)
{
    if (!Edit1->Text().trimmed().isEmpty())
        return;
    ui::MessageDlg(QStringLiteral("Digite a quantidade de parcelas !"), ui::mtError, {ui::mbOK});
    if (Edit1->CanFocus())
        Edit1->SetFocus();
    core::Abort();
}

// Shows only the edit that belongs to the chosen mode.
void TF_GerarParcelasContasPagar::AdrockRadioGroup1Click(core::TObject*)
{
    const int modo = AdrockRadioGroup1->ItemIndex();
    cxDateEdit1->SetVisible(modo == DataFixa);
    edtDiaFixo->SetVisible(modo == DiaFixo);
    Edit2->SetVisible(modo == ProjecaoDias);
    // Each click on this mode reloads the title's original due date over whatever was typed. Gera
    // takes its base date from cxDateEdit1 in all three modes, also in the two that hide it.
    if (modo == DataFixa)
        cxDateEdit1->SetDate(detalhe_->Titulo()->FieldByName(QStringLiteral("DATA_VENCIMENTO_ORIGINAL"))->AsDateTime());
}

// Choosing the forecast refills company and issue date from the title, dropping earlier input.
// Going back only hides the panel; its old values do no harm because Gera reads them for a
// forecast only.
void TF_GerarParcelasContasPagar::cxRadioGroup1Click(core::TObject*)
{
    const bool previsao = cxRadioGroup1->ItemIndex() == 1;
    Panel2->SetVisible(previsao);
    if (!previsao)
        return;
    db::TQuery* t = detalhe_->Titulo();
    EditEmpresaLocal->SetText(t->FieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL"))->AsString());
    Label10->SetCaption(t->FieldByName(QStringLiteral("RAZAO_SOCIAL_LOCAL"))->AsString());
    cxDateEdit2->SetDate(t->FieldByName(QStringLiteral("DATA_EMISSAO"))->AsDateTime());
}

void TF_GerarParcelasContasPagar::B_LocalClick(core::TObject*)
{
    const QVariant codigo = F_PesquisaGlobal2->Open(QStringLiteral(R"(SELECT /*PRG#6123*/ E.CODIGO_EMPRESA "Código Empresa", E.RAZAO_SOCIAL "Razão Social"
  FROM NORIX_FIS.EMPRESA E
 WHERE E.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM NORIX.EMPRESAS_PERMITIDAS))"),
                                                    1, 2, 1, pgWordSearch);
    // No choice made in the search: the company already entered stays.
    if (!codigo.isValid() || codigo.isNull())
        return;
    EditEmpresaLocal->SetText(codigo.toString());
    // Setting the text is not leaving the field, so the exit handler is called by hand to bring
    // the company name in Label10 up to date.
    EditEmpresaLocalExit(EditEmpresaLocal);
}

// Shows the name of the typed company. An empty code is let through here and leaves the label
// alone; Gera refuses it when a forecast is generated.
void TF_GerarParcelasContasPagar::EditEmpresaLocalExit(core::TObject*)
{
    const QString codigo = EditEmpresaLocal->Text().trimmed();
    if (codigo.isEmpty())
        return;
    Label10->SetCaption(BuscaValorCampo(QStringLiteral("NORIX_FIS.EMPRESA"), QStringLiteral("Razao_social"),
                                        QStringLiteral("CODIGO_EMPRESA"), QString(), codigo)
                            .toString());
}

// The checks run from cheapest to final: confirmation, read-only title, saving, quantity. The save
// comes before Gera opens its transaction, so it is not part of what a failed generation undoes.
void TF_GerarParcelasContasPagar::B_OKClick(core::TObject*)
{
    const auto focaQuantidade = [this] {
        if (Edit1->CanFocus())
            Edit1->SetFocus();
    };
    if (ui::MessageDlg(QStringLiteral("Confirma a criação das parcelas?"), ui::mtInformation, ui::mbYesNo) != ui::mrYes) {
        focaQuantidade();
        return;
    }
    // A title opened to be looked at gives no instalments.
    if (!detalhe_->AtivaOuDesativa) {
        ui::MessageDlg(QStringLiteral("Operação não permitida! O título foi aberto somente para consulta."), ui::mtWarning,
                       {ui::mbOK});
        return;
    }
    db::TQuery* titulo = detalhe_->Titulo();
    // Gera's INSERT reads the title from its table, not from this dataset, so unsaved edits would
    // be missing from the instalments. A title with a DATA_BAIXA is not saved here.
    if (titulo->FieldByName(QStringLiteral("DATA_BAIXA"))->IsNull()
        && (titulo->State() == db::dsEdit || titulo->State() == db::dsInsert))
        detalhe_->Grava();
    if (Edit1->Text().trimmed().isEmpty()) {
        ui::MessageDlg(QStringLiteral("Digite a quantidade de parcelas !"), ui::mtError, {ui::mbOK});
        focaQuantidade();
        return;
    }
    // The text is read as a decimal number and cut to its whole part, so 2.9 gives 2 instalments.
    const int quantidade = int(core::StrToFloat(Edit1->Text().trimmed()));
    // Once the generation is undone the last key drawn belongs to no title, so it is cleared
    // before the exception goes on to the caller. After success it still holds the key of the last
    // instalment.
    try {
        Gera(quantidade);
    } catch (...) {
        v_new_sequencial = 0;
        throw;
    }
    ui::MessageDlg(QStringLiteral("Parcelas geradas com sucesso !"), ui::mtInformation, {ui::mbOK});
    focaQuantidade();
}

// Reads the title and most of the form's input first, then builds the instalments one at a time.
// `quantidade` counts new titles; the source title stays as it is and comes on top of them.
void TF_GerarParcelasContasPagar::Gera(int quantidade)
{
    db::TQuery* titulo = detalhe_->Titulo();
    const auto campo = [&](const char* nome) { return titulo->FieldByName(QLatin1String(nome)); };
    const QVariant fonte = campo("SEQUENCIAL_TITULO_PAGAR")->Value();
    const core::TDateTime base = cxDateEdit1->Date().dateOnly();
    // Text that is not a whole number gives 0, which puts all projected due dates on the base
    // date.
    const int dias = Edit2->Text().trimmed().toInt();
    bool diaDigitado = false;
    // diaDigitado tells an empty or non-numeric field from a typed day; without a typed day the
    // base date's own day is used.
    const int diaFixo = edtDiaFixo->Text().trimmed().toInt(&diaDigitado);
    const bool previsao = cxRadioGroup1->ItemIndex() == 1;
    const QString origem = previsao ? QStringLiteral("P") : campo("ORIGEM")->AsString();
    const payables::NumeroParcela numero = payables::DecompoeNumero(campo("NUMERO_TITULO")->AsString());
    // Each instalment carries the title's full value, not a share of it; only the last may get
    // another one, from the entry note's remainder.
    double valor = campo("VALOR")->AsFloat();

    db::TDatabase* base_dados = titulo->Database();
    // A refusal in here must raise, as Abort does: a plain return would end the transaction
    // normally and keep the instalments inserted so far.
    base_dados->RunInTransaction([&] {
        core::Owned<db::TQuery> insere(CriaQuery(nullptr, QStringLiteral("Q_InsereParcela"), QLatin1String(InsereParcela)));
        // The ORDER BY fixes which cost row is last, and that row absorbs the difference in value
        // for each instalment.
        core::Owned<db::TQuery> custos(CriaQuery(nullptr, QStringLiteral("Q_CustosParcela"), QStringLiteral(
            "SELECT /*PRG#6123*/ CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, ORIGEM, ID_HISTORICO, VALOR, OBSERVACAO "
            "FROM NORIX_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :FONTE ORDER BY ID_CUSTO_TITULO_PAGAR")));
        core::Owned<db::TQuery> custo(CriaQuery(nullptr, QStringLiteral("Q_CustoParcela"), QStringLiteral(
            "INSERT /*PRG#6123*/ INTO NORIX_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, "
            "CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, ORIGEM, ID_HISTORICO, VALOR) "
            "VALUES (NORIX_FIN.SQ_CUSTO_TITULO_PAGAR.NEXTVAL, :NOVO, :OBJETO, :EMPENHO, :ORIGEM, :HISTORICO, :VALOR)")));
        // The source's cost rows and their check are the same for every instalment: read once.
        detalhe_->Verifica_Rateio();
        custos->ParamByName(QStringLiteral("FONTE"))->SetValue(fonte);
        custos->Open();
        struct Custo {
            QVariant objeto, empenho, origem, historico;
            double valor;
        };
        // Held in memory because the rows are written again for each instalment; soma is the
        // source's cost total, against which the difference is measured. With no cost rows the
        // instalments get none either.
        std::vector<Custo> linhasCusto;
        double soma = 0;
        for (custos->First(); !custos->Eof(); custos->Next()) {
            const auto f = [&](const char* n) { return custos->FieldByName(QLatin1String(n))->Value(); };
            linhasCusto.push_back({f("CODIGO_OBJETO_CUSTO"), f("CODIGO_EMPENHO"), f("ORIGEM"), f("ID_HISTORICO"),
                                   custos->FieldByName(QStringLiteral("VALOR"))->AsFloat()});
            soma += linhasCusto.back().valor;
        }
        for (int i = 1; i <= quantidade; ++i) {
            core::TDateTime vencimento = base;
            switch (AdrockRadioGroup1->ItemIndex()) {
            // Counted from the base, not from the previous instalment, and the first is already
            // one interval on: base 10 January 2023 with 30 days gives 9 February, then 11 March.
            case ProjecaoDias: vencimento = core::TDateTime(base.value + double(i) * dias); break;
            case DiaFixo:
                vencimento = payables::VencimentoDiaFixo(base, i, diaDigitado ? diaFixo : base.toQDateTime().date().day());
                break;
            // "Data Fixa", or no mode chosen: every instalment falls due on the base date.
            default: break;
            }
            // This check and the next depend on the form alone, so they stop the run on its first
            // pass, before a key is drawn or a row written.
            if (previsao && EditEmpresaLocal->Text().trimmed().isEmpty()) {
                ui::MessageDlg(QStringLiteral("É necessário informar a Empresa Local!  "), ui::mtError, {ui::mbOK});
                core::Abort();
            }
            if (previsao && cxDateEdit2->EditValue().isNull()) {
                ui::MessageDlg(QStringLiteral("É necessário informar data de Emissão!  "), ui::mtError, {ui::mbOK});
                core::Abort();
            }
            // The key is drawn ahead of the insert because the title and its cost rows both need
            // it. Numbers taken from a sequence are not given back on rollback, so a refused run
            // leaves gaps.
            v_new_sequencial = ProximaSequencia(QStringLiteral("NORIX_FIN.SQ_TITULO_PAGAR"));
            // The last instalment takes what the entry note still lacks, so that its titles add up
            // to the note's total. The sum covers the source title and the instalments just
            // inserted, as they carry the same note. Note 1000.00, title 333.33 and two
            // instalments: the first is 333.33, the last 1000.00 - 666.66 = 333.34.
            if (i == quantidade && !previsao) {
                const QVariant resto = Le(QStringLiteral(R"(SELECT /*PRG#6123*/ NVL(N.VALOR_TOTAL, 0) - NVL((SELECT SUM(NVL(T2.VALOR, 0)) FROM NORIX_FIN.TITULO_PAGAR T2
                     WHERE T2.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA), 0)
  FROM NORIX_MAT.NOTA_ENTRADA N
 WHERE N.SEQUENCIAL_NOTA_ENTRADA = (SELECT T.SEQUENCIAL_NOTA_ENTRADA FROM NORIX_FIN.TITULO_PAGAR T
                                     WHERE T.SEQUENCIAL_TITULO_PAGAR = :FONTE))"),
                                          {{"FONTE", fonte}});
                // No row comes back when the title has no entry note; then, or when nothing is
                // left on the note, the title's own value stands.
                if (resto.isValid() && !resto.isNull() && resto.toDouble() > 0) {
                    valor = resto.toDouble();
                    Label7->SetCaption(core::FormatFloat(QStringLiteral("##,###,##0.00"), valor));
                }
            }
            // proxima is the number for i = 1, hence the -1: after "1234-1/3" come "1234-2/3" and
            // "1234-3/3".
            v_numero_titulo = numero.numero(numero.proxima + i - 1);
            // A number is taken when a title of the same company, kind and supplier already has
            // it. One clash refuses the whole run, including the instalments before it.
            if (Le(QStringLiteral(R"(SELECT /*PRG#6123*/ COUNT(*) FROM NORIX_FIN.TITULO_PAGAR
 WHERE NUMERO_TITULO = :NUMERO AND CODIGO_EMPRESA = :EMPRESA AND SEQUENCIAL_ESPECIE_TITULO = :ESPECIE
   AND CODIGO_FORNECEDOR = :FORNECEDOR)"),
                   {{"NUMERO", v_numero_titulo}, {"EMPRESA", campo("CODIGO_EMPRESA")->Value()},
                    {"ESPECIE", campo("SEQUENCIAL_ESPECIE_TITULO")->Value()},
                    {"FORNECEDOR", campo("CODIGO_FORNECEDOR")->Value()}})
                    .toDouble()
                > 0) {
                ui::MessageDlg(QStringLiteral("Operação não permitida! Já existe um título a pagar com este mesmo número, "
                                              "fornecedor, espécie e empresa!"),
                               ui::mtWarning, {ui::mbOK});
                core::Abort();
            }
            insere->ParamByName(QStringLiteral("VENCIMENTO"))->SetAsDateTime(vencimento);
            // Null makes the NVL in the INSERT keep the source's issue date; EMPRESA_LOCAL below
            // works the same way.
            insere->ParamByName(QStringLiteral("DATA_EMISSAO"))->SetValue(previsao ? QVariant(cxDateEdit2->Date().value) : QVariant());
            // Set after the value, because neither a null nor a bare day number shows that the
            // parameter is a date.
            insere->ParamByName(QStringLiteral("DATA_EMISSAO"))->DataType = db::ftDateTime;
            Executa(*insere, {{"NOVO", v_new_sequencial}, {"VALOR", valor}, {"NUMERO", v_numero_titulo}, {"ORIGEM", origem},
                              {"CODIGO_USUARIO", CodigoUsuarioBanco()}, {"USUARIO", UsuarioBanco()},
                              {"EMPRESA_LOCAL", previsao ? QVariant(EditEmpresaLocal->Text().trimmed()) : QVariant()},
                              {"FONTE", fonte}});
            // The cost rows follow the instalment's value: the last one takes the difference.
            for (std::size_t k = 0; k < linhasCusto.size(); ++k) {
                const Custo& c = linhasCusto[k];
                // Costs of 60.00 and 40.00 (soma 100.00) under an instalment of 100.01 become
                // 60.00 and 40.01, so the rows add up to the instalment.
                const double v = k + 1 == linhasCusto.size() ? c.valor + valor - soma : c.valor;
                // Rounding to cents removes the binary residue the addition and subtraction above
                // can leave.
                Executa(*custo, {{"NOVO", v_new_sequencial}, {"OBJETO", c.objeto}, {"EMPENHO", c.empenho},
                                 {"ORIGEM", c.origem}, {"HISTORICO", c.historico}, {"VALOR", std::round(v * 100) / 100}});
            }
        }
    });
}
