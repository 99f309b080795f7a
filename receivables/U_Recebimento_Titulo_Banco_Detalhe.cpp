/*
 * Edits one row of the settlement window's work query: gross or net value, four adjustments with
 * accounts, and an observation. The controls are bound to the window's data source, so what the
 * user types goes to the row's fields, and Atualiza_Valor derives whichever of gross and net is
 * locked. FormShow applies the company's permissions and refreshes the labels for the current row.
 * Grava recalculates, totals the adjustments and refuses an amount without its account before the
 * row is kept. The form's Tag tells FormClose whether Grava finished: FormShow and B_SairClick set
 * it to 0, Grava to 1.
 */
#include "receivables/U_Recebimento_Titulo_Banco_Detalhe.h"

#include <array>
#include <cmath>
#include <tuple>

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "core/FormatFloat.h"
#include "platform/ui/Dialogs.h"
#include "receivables/U_Recebimento_Titulo.h"

TF_Recebimento_Titulo_Banco_Detalhe* F_Recebimento_Titulo_Banco_Detalhe = nullptr;

namespace {

// Shared tail of the two account queries below. The outer parentheses around the OR matter because
// both callers append a further AND; without them that condition would bind only to the second
// half, and the company's own accounts would come back unfiltered.
const QString ContasDaEmpresa = QStringLiteral(
    R"(  FROM NORIX_FIS.CONTA_CONTABIL
 WHERE (CODIGO_EMPRESA = :EMPRESA
        OR CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM NORIX_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA)))");

} // namespace

TF_Recebimento_Titulo_Banco_Detalhe::TF_Recebimento_Titulo_Banco_Detalhe(core::TComponent* owner,
                                                                         TF_Recebimento_Titulo& recebimento)
    : TF_DetailGrid2(owner), recebimento_(recebimento)
{
    SetName(QStringLiteral("F_Recebimento_Titulo_Banco_Detalhe"));
    SetCaption(QStringLiteral("Detalhes Recebimento Título"));
    SetClientWidth(560);
    SetClientHeight(380);
    F_Recebimento_Titulo_Banco_Detalhe = this;
    db::TDataSource* ds = recebimento.DS_Recebimento_Titulo;

    CriaLabel(this, this, QStringLiteral("Lb_TituloCaption"), QStringLiteral("Título"), 8, 48);
    Lb_Titulo = CriaLabel(this, this, QStringLiteral("Lb_Titulo"), QString(), 90, 48);
    CriaLabel(this, this, QStringLiteral("Lb_VencimentoCaption"), QStringLiteral("Vencimento"), 280, 48);
    Lb_Vencimento = CriaLabel(this, this, QStringLiteral("Lb_Vencimento"), QString(), 380, 48);
    CriaLabel(this, this, QStringLiteral("Lb_ValorCaption"), QStringLiteral("Valor"), 8, 68);
    Lb_Valor = CriaLabel(this, this, QStringLiteral("Lb_Valor"), QString(), 90, 68);
    CriaLabel(this, this, QStringLiteral("Lb_ValorAbertoCaption"), QStringLiteral("Valor em Aberto"), 280, 68);
    Lb_ValorAberto = CriaLabel(this, this, QStringLiteral("Lb_ValorAberto"), QString(), 380, 68);

    RadioButton1 = CriaComponente<ui::TRadioButton>(this, this, QStringLiteral("RadioButton1"));
    RadioButton1->SetText(QStringLiteral("&Bruto"));
    RadioButton1->SetBounds(8, 96, 70, 20);
    // Checked before its handler is attached and in agreement with liquido_, which starts false,
    // so button and flag begin in the same state.
    RadioButton1->SetChecked(true);
    RadioButton1->OnClick = [this](core::TObject*) {
        liquido_ = false;
        EscolheValor();
    };
    RadioButton2 = CriaComponente<ui::TRadioButton>(this, this, QStringLiteral("RadioButton2"));
    RadioButton2->SetText(QStringLiteral("&Líquido"));
    RadioButton2->SetBounds(8, 122, 70, 20);
    RadioButton2->OnClick = [this](core::TObject*) {
        liquido_ = true;
        EscolheValor();
    };
    DBEdit_Bruto = CriaDBEdit(this, this, QStringLiteral("DBEdit_Bruto"), ds, QStringLiteral("VALOR_BRUTO"), 90, 96, 110);
    DBEdit_Liquido = CriaDBEdit(this, this, QStringLiteral("DBEdit_Liquido"), ds, QStringLiteral("VALOR_LIQUIDO"), 90, 122, 110);

    // Describes one adjustment line. The double pointers are the addresses of this form's member
    // pointers, through which the loop below stores each control it creates.
    struct Linha {
        const char* valor;
        const char* conta;
        const char* caption;
        ui::TDBEdit** editValor;
        ui::TDBEdit** editConta;
        ui::TSpeedButton** botao;
        ui::TLabel** descricao;
        const char* sufixo;
    };
    const Linha linhas[] = {
        {"ACRESCIMO1", "CONTA_CA1", "Acréscimo", &DBEdit_Acrescimo1, &DBEdit_ContaA1, &b_ContaA1, &Lb_ContaA1, "A1"},
        {"ACRESCIMO2", "CONTA_CA2", "Acréscimo", &DBEdit_Acrescimo2, &DBEdit_ContaA2, &b_ContaA2, &Lb_ContaA2, "A2"},
        {"DESCONTO1", "CONTA_CD1", "Desconto", &DBEdit_Desconto1, &DBEdit_ContaD1, &b_ContaD1, &Lb_ContaD1, "D1"},
        {"DESCONTO2", "CONTA_CD2", "Desconto", &DBEdit_Desconto2, &DBEdit_ContaD2, &b_ContaD2, &Lb_ContaD2, "D2"},
    };
    // Each adjustment line takes 26 pixels: the tops are 156, 182, 208 and 234, which leaves 260
    // for the date. The observation caption then falls at 290 and its memo at 306, ending at 356
    // inside the client height of 380.
    int top = 156;
    for (const Linha& l : linhas) {
        const QString sufixo = QLatin1String(l.sufixo);
        CriaLabel(this, this, QStringLiteral("Lb_") + sufixo, QString::fromUtf8(l.caption), 8, top + 3);
        *l.editValor = CriaDBEdit(this, this, QStringLiteral("DBEdit_Valor") + sufixo, ds, QLatin1String(l.valor), 90, top, 110);
        (*l.editValor)->OnExit = [this](core::TObject*) { Atualiza_Valor(); };
        *l.editConta = CriaDBEdit(this, this, QStringLiteral("DBEdit_Conta") + sufixo, ds, QLatin1String(l.conta), 208, top, 110);
        *l.botao = CriaBotaoPesquisa(this, this, QStringLiteral("b_Conta") + sufixo, 320, top);
        *l.descricao = CriaLabel(this, this, QStringLiteral("Lb_Conta") + sufixo, QString(), 346, top + 3);
        // Plain copies of the pointers for the handlers to capture by value. The handlers run long
        // after the loop, when `l` and the local table no longer exist, so capturing those by
        // reference would dangle.
        ui::TDBEdit* conta = *l.editConta;
        ui::TLabel* descricao = *l.descricao;
        conta->OnExit = [this, conta, descricao](core::TObject*) { MostraConta(conta, descricao); };
        (*l.botao)->OnClick = [this, conta, descricao](core::TObject*) { PesquisaConta(conta, descricao); };
        conta->OnKeyDown = ui::ClickOnF3(*l.botao);
        top += 26;
    }
    DBEdit_Bruto->OnExit = [this](core::TObject*) { Atualiza_Valor(); };
    DBEdit_Liquido->OnExit = [this](core::TObject*) { Atualiza_Valor(); };
    CriaLabel(this, this, QStringLiteral("Lb_Data"), QStringLiteral("Data"), 8, top + 3);
    DBDateEdit1 = CriaComponente<ui::TDBDateEdit>(this, this, QStringLiteral("DBDateEdit1"));
    DBDateEdit1->SetBounds(90, top, 110, 21);
    DBDateEdit1->SetDataSource(ds);
    DBDateEdit1->SetDataField(QStringLiteral("DATA"));
    // Disabled by default. When an opener has enabled it, FormShow makes it the first field
    // instead of the gross or net edit.
    DBDateEdit1->SetEnabled(false);
    DBDateEdit1->SetColor(ui::clBtnFace);
    top += 30;
    CriaLabel(this, this, QStringLiteral("Lb_Observacao"), QStringLiteral("Observações"), 8, top);
    DBMemo1 = CriaComponente<ui::TDBMemo>(this, this, QStringLiteral("DBMemo1"));
    DBMemo1->SetBounds(8, top + 16, 540, 50);
    DBMemo1->SetDataSource(ds);
    DBMemo1->SetDataField(QStringLiteral("OBSERVACAO"));
}

// Dereferences MainTable without a test, so it may be called only once a table is attached.
// Atualiza_Valor and MostraConta, which can run from exit handlers, test the pointer first.
db::TField* TF_Recebimento_Titulo_Banco_Detalhe::Campo(const char* nome) const
{
    return MainTable->FieldByName(QLatin1String(nome));
}

void TF_Recebimento_Titulo_Banco_Detalhe::FormShow(core::TObject* Sender)
{
    SetTag(0);
    // Provisional: EscolheValor, called after the inherited FormShow, settles which of the two
    // value edits stays enabled.
    DBEdit_Liquido->SetEnabled(true);
    // Set before the inherited FormShow runs. liquido_ is not reset here, so the user's last
    // choice between gross and net carries over to the next row shown. The casts give the three
    // branches one common pointer type.
    FirstTabField = DBDateEdit1->Enabled() ? static_cast<ui::TWinControl*>(DBDateEdit1)
                    : !liquido_ ? static_cast<ui::TWinControl*>(DBEdit_Bruto)
                                              : static_cast<ui::TWinControl*>(DBEdit_Liquido);
    TF_DetailGrid2::FormShow(Sender);
    B_Novo->SetEnabled(false);
    Novo1->SetEnabled(false);
    EscolheValor();
    // The column order is part of the logic, since the results are read by position: 0 to 3 are
    // the account permissions, 4 to 7 the value permissions, both in the order increase 1,
    // increase 2, discount 1, discount 2.
    core::Owned<db::TQuery> p(CriaQuery(nullptr, QStringLiteral("Q_Permissoes"), QStringLiteral(
        R"(SELECT REC_ACRESCIMO1_PERMITE_CONTA, REC_ACRESCIMO2_PERMITE_CONTA, REC_DESCONTO1_PERMITE_CONTA,
       REC_DESCONTO2_PERMITE_CONTA, REC_ACRESCIMO1_PERMITE_VALOR, REC_ACRESCIMO2_PERMITE_VALOR,
       REC_DESCONTO1_PERMITE_VALOR, REC_DESCONTO2_PERMITE_VALOR
  FROM NORIX_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :EMPRESA)")));
    p->ParamByName(QStringLiteral("EMPRESA"))->SetValue(recebimento_.EmpresaLocal());
    p->Open();
    // A company without a parameter row gets no permission at all, so its four accounts and four
    // values are all locked.
    const auto permite = [&](int i) { return !p->IsEmpty() && p->Fields(i)->AsInteger() == 1; };
    const std::array<std::pair<ui::TDBEdit*, ui::TSpeedButton*>, 4> contas = {
        std::pair{DBEdit_ContaA1, b_ContaA1}, std::pair{DBEdit_ContaA2, b_ContaA2}, std::pair{DBEdit_ContaD1, b_ContaD1},
        std::pair{DBEdit_ContaD2, b_ContaD2}};
    const std::array<ui::TDBEdit*, 4> valores = {DBEdit_Acrescimo1, DBEdit_Acrescimo2, DBEdit_Desconto1, DBEdit_Desconto2};
    // Both arrays must keep the order of the query's columns. For i = 2, column 2 governs the
    // account of discount 1 and its search button, and column 6 governs the value of discount 1.
    for (int i = 0; i < 4; ++i) {
        U_NORIX::ProtegeControle(*contas[i].first, permite(i));
        contas[i].first->SetEnabled(permite(i));
        contas[i].second->SetEnabled(permite(i));
        U_NORIX::ProtegeControle(*valores[i], permite(4 + i));
        valores[i]->SetEnabled(permite(4 + i));
    }
    Lb_Titulo->SetCaption(Campo("CODIGO_ESPECIE")->AsString() + QStringLiteral(" ") + Campo("NUMERO_TITULO")->AsString());
    Lb_Vencimento->SetCaption(Campo("DATA_VENCIMENTO")->AsString());
    Lb_Valor->SetCaption(core::FormatFloat(QStringLiteral("##,###,##0.00"), Campo("VALOR")->AsFloat()));
    Lb_ValorAberto->SetCaption(core::FormatFloat(QStringLiteral("##,###,##0.00"), Campo("VALOR_ABERTO")->AsFloat()));
    // The labels are not bound to the data source and would otherwise keep the descriptions of the
    // row shown before.
    MostraConta(DBEdit_ContaA1, Lb_ContaA1);
    MostraConta(DBEdit_ContaA2, Lb_ContaA2);
    MostraConta(DBEdit_ContaD1, Lb_ContaD1);
    MostraConta(DBEdit_ContaD2, Lb_ContaD2);
}

// Leaves exactly one of the two values open for typing. It changes no amounts: the next call of
// Atualiza_Valor applies the new direction.
void TF_Recebimento_Titulo_Banco_Detalhe::EscolheValor()
{
    const bool bruto = !liquido_;
    U_NORIX::ProtegeControle(*DBEdit_Bruto, bruto);
    DBEdit_Bruto->SetEnabled(bruto);
    U_NORIX::ProtegeControle(*DBEdit_Liquido, !bruto);
    DBEdit_Liquido->SetEnabled(!bruto);
}

// Runs on leaving any value edit, and from Grava and B_SairClick. Outside edit or insert state it
// does nothing, so merely moving through an unchanged row writes no field.
void TF_Recebimento_Titulo_Banco_Detalhe::Atualiza_Valor()
{
    if (!MainTable || (MainTable->State() != db::dsEdit && MainTable->State() != db::dsInsert))
        return;
    const double acrescimos = Campo("ACRESCIMO1")->AsFloat() + Campo("ACRESCIMO2")->AsFloat();
    const double descontos = Campo("DESCONTO1")->AsFloat() + Campo("DESCONTO2")->AsFloat();
    // Cents, so that 95.00 + 7.00 - 2.00 is 100.00 and not a binary neighbour of it.
    const auto centavos = [](double v) { return std::round(v * 100) / 100; };
    // The two formulas are inverses. Gross 200.00 with increases of 10.00 and 5.00 and a discount
    // of 3.00 gives net 212.00; with the net typed, 212.00 - 15.00 + 3.00 leads back to 200.00.
    if (!liquido_)
        Campo("VALOR_LIQUIDO")->SetAsFloat(centavos(Campo("VALOR_BRUTO")->AsFloat() + acrescimos - descontos));
    else
        Campo("VALOR_BRUTO")->SetAsFloat(centavos(Campo("VALOR_LIQUIDO")->AsFloat() - acrescimos + descontos));
}

// Reads the number from the field behind the edit, not from the edit's text. An empty number
// clears the label without a query.
void TF_Recebimento_Titulo_Banco_Detalhe::MostraConta(ui::TDBEdit* conta, ui::TLabel* descricao)
{
    const QString numero = MainTable ? MainTable->FieldByName(conta->DataField())->AsString().trimmed() : QString();
    if (numero.isEmpty()) {
        descricao->SetCaption(QString());
        return;
    }
    // MIN makes the query return exactly one row: one description when several companies share the
    // number, and null when no account matches, so Fields(0) can be read without testing for an
    // empty result.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_ContaContabil"),
                                        QStringLiteral("SELECT MIN(DESCRICAO)\n") + ContasDaEmpresa + QStringLiteral(" AND CONTA = :CONTA")));
    q->ParamByName(QStringLiteral("EMPRESA"))->SetValue(recebimento_.EmpresaLocal());
    q->ParamByName(QStringLiteral("CONTA"))->SetAsString(numero);
    q->Open();
    descricao->SetCaption(q->Fields(0)->AsString());
}

void TF_Recebimento_Titulo_Banco_Detalhe::PesquisaConta(ui::TDBEdit* conta, ui::TLabel* descricao)
{
    // The search window and its query are shared, so the query is closed and its text, parameter
    // and result column are set anew for each search.
    db::TQuery* busca = F_PesquisaGlobal->Query;
    busca->Close();
    busca->SQL.SetText(QStringLiteral("SELECT DESCRICAO \"Descrição\", CONTA \"Conta Contábil\"\n") + ContasDaEmpresa
                       + QStringLiteral(" AND UPPER(DESCRICAO) LIKE :WordSearch ORDER BY DESCRICAO"));
    busca->ParamByName(QStringLiteral("EMPRESA"))->SetValue(recebimento_.EmpresaLocal());
    // The second selected column, CONTA, is the result. Swapping the columns of the SELECT would
    // put the description into the account field.
    F_PesquisaGlobal->ResultField = 2;
    F_PesquisaGlobal->WordSearch = true;
    const QVariant escolhida = F_PesquisaGlobal->Open();
    if (!escolhida.isValid() || escolhida.isNull())
        return;
    // A dataset accepts field assignments only in edit or insert state, and a search can be
    // started before anything was typed in the row.
    if (MainTable->State() == db::dsBrowse)
        MainTable->Edit();
    MainTable->FieldByName(conta->DataField())->SetValue(escolhida);
    MostraConta(conta, descricao);
}

// Order matters: the derived value is settled first, then the totals, then the account check. A
// failed check leaves through Abort with Tag still 0, so nothing is posted and the window stays
// open on the row.
void TF_Recebimento_Titulo_Banco_Detalhe::Grava()
{
    ExecutaOnExit();
    Atualiza_Valor();
    if (MainTable->State() == db::dsBrowse)
        MainTable->Edit();
    // Stored totals of the two pairs. The cheque settlement window shows these two fields in its
    // title grid.
    Campo("ACRESCIMOS")->SetAsFloat(Campo("ACRESCIMO1")->AsFloat() + Campo("ACRESCIMO2")->AsFloat());
    Campo("DESCONTOS")->SetAsFloat(Campo("DESCONTO1")->AsFloat() + Campo("DESCONTO2")->AsFloat());
    for (const auto& [valor, conta, falta] :
         {std::tuple{"ACRESCIMO1", "CONTA_CA1", "Falta Conta Acréscimo 1 !"}, std::tuple{"ACRESCIMO2", "CONTA_CA2", "Falta Conta Acréscimo 2 !"},
          std::tuple{"DESCONTO1", "CONTA_CD1", "Falta Conta Desconto 1 !"}, std::tuple{"DESCONTO2", "CONTA_CD2", "Falta Conta Desconto 2 !"}}) {
        // An amount of zero needs no account. The lines are checked in order and the first one at
        // fault stops the save, so the user sees one message at a time.
        if (Campo(valor)->AsFloat() > 0 && Campo(conta)->AsString().trimmed().isEmpty()) {
            ui::MessageDlg(QString::fromUtf8(falta), ui::mtError, {ui::mbOK});
            core::Abort();
        }
    }
    if (recebimento_.devolucao) {
        // Kept in the query for the opener; nothing reaches the database from here.
        MainTable->Post();
    } else {
        TF_DetailGrid2::Grava();
    }
    // Reached only when the row was kept without an exception; FormClose relies on it.
    SetTag(1);
}

void TF_Recebimento_Titulo_Banco_Detalhe::B_GravaClick(core::TObject* Sender)
{
    // Close is skipped when Grava aborts, which keeps the user on the row.
    Grava();
    Close();
}

void TF_Recebimento_Titulo_Banco_Detalhe::B_SairClick(core::TObject* Sender)
{
    ExecutaOnExit();
    Atualiza_Valor();
    // Marks the row as not saved, so outside return mode FormClose hands over to the inherited
    // handling.
    SetTag(0);
    Close();
}

void TF_Recebimento_Titulo_Banco_Detalhe::FormClose(core::TObject* Sender, ui::TCloseAction& Action)
{
    // After a finished Grava, or in return mode whichever button was used, the inherited close
    // handling is bypassed and Action keeps the value it came with.
    if (recebimento_.devolucao || Tag() == 1)
        return;
    TF_DetailGrid2::FormClose(Sender, Action);
}
