/*
 * Edits one tax row of a returned item, bound to the return editor's Q_Tributacao, with the
 * return's header read from MainTable. The tax type chosen in the radio group decides which fields
 * are open, what the base field is called and whether rate and tax are zeroed. Leaving a field
 * runs its exit handler, which recalculates the tax, looks up a description or validates the
 * operation code. The search buttons write the chosen code into the row and then call the same
 * exit handler, so typed and picked codes follow one path. HabilitaDesabilita has the last word on
 * what is enabled.
 */
#include "returns/U_Devolucao_Nota_Entrada_Detalhe_Tributacao.h"

#include <cmath>

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "returns/U_Devolucao_Nota_Entrada_Detalhe.h"

TF_Devolucao_Nota_Entrada_Detalhe_Tributacao* F_Devolucao_Nota_Entrada_Detalhe_Tributacao = nullptr;

namespace {

// Puts the label at `top` and the field 16 pixels below it: DBEdit1 is given 8 and sits at 24, the
// same height as its search button. `rotulo` hands the label back when its caption has to change
// later, as with LbBase.
ui::TDBEdit* Edit(core::TComponent* owner, ui::TWinControl* parent, db::TDataSource* fonte, const QString& nome,
                  const char* campo, const QString& titulo, int left, int top, int width = 100,
                  ui::TLabel** rotulo = nullptr)
{
    ui::TLabel* l = CriaLabel(owner, parent, QStringLiteral("Lbl") + nome, titulo, left, top);
    if (rotulo)
        *rotulo = l;
    return CriaDBEdit(owner, parent, nome, fonte, QLatin1String(campo), left, top + 16, width);
}

// Keeps the enabled state and the background colour in step, so a closed field also looks closed.
void Cor(ui::TDBEdit* e, bool habilitado, ui::TColor desabilitado = ui::clMenu)
{
    e->SetEnabled(habilitado);
    e->SetColor(habilitado ? ui::clWindow : desabilitado);
}

} // namespace

TF_Devolucao_Nota_Entrada_Detalhe_Tributacao::TF_Devolucao_Nota_Entrada_Detalhe_Tributacao(core::TComponent* owner,
                                                                                           TF_Devolucao_Nota_Entrada_Detalhe* editor)
    : TF_DetailGrid2(owner), editor_(editor)
{
    using Self = TF_Devolucao_Nota_Entrada_Detalhe_Tributacao;
    SetName(QStringLiteral("F_Devolucao_Nota_Entrada_Detalhe_Tributacao"));
    SetCaption(QStringLiteral("Detalhes Tributação"));
    SetClientWidth(700);
    SetClientHeight(330);
    db::TDataSource* fonte = Editor()->DS_Tributacao;

    PnlDados = CriaPainel(this, this, QStringLiteral("PnlDados"), ui::alTop, 240);
    DBEdit1 = Edit(this, PnlDados, fonte, QStringLiteral("DBEdit1"), "CODIGO_NATUREZA_OPERACAO",
                   QStringLiteral("Natureza Operação"), 8, 8, 70);
    b_nop = CriaBotaoPesquisa(this, PnlDados, QStringLiteral("b_nop"), 80, 24);
    auto* nome = CriaComponente<ui::TDBText>(this, PnlDados, QStringLiteral("DBTextNaturezaOperacao"));
    nome->SetBounds(108, 26, 480, 17);
    nome->SetDataSource(fonte);
    nome->SetDataField(QStringLiteral("NOME_NATUREZA_OPERACAO"));
    DBEdit3 = Edit(this, PnlDados, fonte, QStringLiteral("DBEdit3"), "CODIGO_TIPO_IMPOSTO", QStringLiteral("Imposto"), 8,
                   50, 70);
    b_imposto = CriaBotaoPesquisa(this, PnlDados, QStringLiteral("b_imposto"), 80, 66);
    auto* imposto = CriaComponente<ui::TDBText>(this, PnlDados, QStringLiteral("DBTextTipoImposto"));
    imposto->SetBounds(108, 68, 480, 17);
    imposto->SetDataSource(fonte);
    imposto->SetDataField(QStringLiteral("DESCRICAO_TIPO_IMPOSTO"));
    AdrockDBRadioGroup2 = new ui::TDBRadioGroup(this);
    AdrockDBRadioGroup2->SetName(QStringLiteral("AdrockDBRadioGroup2"));
    AdrockDBRadioGroup2->SetParent(PnlDados);
    AdrockDBRadioGroup2->SetCaption(QStringLiteral("Tipo"));
    AdrockDBRadioGroup2->SetBounds(8, 94, 684, 44);
    AdrockDBRadioGroup2->SetColumns(4);
    for (const char* t : {"Tributado", "Isentas", "Outras", "Substituição Tributária"})
        AdrockDBRadioGroup2->Items()->Add(QString::fromUtf8(t));
    // Values run parallel to the captions above, so position and stored code differ: positions 0
    // to 3 stand for codes 1, 2, 3 and 5. Code that tests ItemIndex must use the position, while
    // code that tests Value or the field must use the code.
    for (const char* v : {"1", "2", "3", "5"})
        AdrockDBRadioGroup2->Values()->Add(QLatin1String(v));
    AdrockDBRadioGroup2->SetDataSource(fonte);
    AdrockDBRadioGroup2->SetDataField(QStringLiteral("CODIGO_TIPO_TRIBUTACAO"));
    DBEdit4 = Edit(this, PnlDados, fonte, QStringLiteral("DBEdit4"), "BASE_CALCULO", QStringLiteral("Base Cálculo"), 8,
                   146, 110, &LbBase);
    DBEdit5 = Edit(this, PnlDados, fonte, QStringLiteral("DBEdit5"), "ALIQUOTA", QStringLiteral("Alíquota (%)"), 126, 146, 80);
    DBEdit6 = Edit(this, PnlDados, fonte, QStringLiteral("DBEdit6"), "ALIQUOTA_ICMS_CORRESP",
                   QStringLiteral("Alíquota  Correspondente (%)"), 214, 146, 80);
    DBEdit2 = Edit(this, PnlDados, fonte, QStringLiteral("DBEdit2"), "IMPOSTO_DEBITADO", QStringLiteral("Valor"), 400, 146, 100);
    // Below the data panel, which the toolbar above pushes down.
    DBEdit7 = Edit(this, this, fonte, QStringLiteral("DBEdit7"), "OBSERVACOES", QStringLiteral("Observações"), 8,
                   PnlDados->Top() + PnlDados->Height() + 4, 684);

    // Clicking an option adjusts the fields at once; the rate is locked and the tax recalculated
    // only when focus leaves the group.
    AdrockDBRadioGroup2->OnClick = [this](core::TObject*) { HabilitaDesabilita(); };
    AdrockDBRadioGroup2->OnExit = ui::Method(this, &Self::AdrockDBRadioGroup2Exit);
    DBEdit5->OnExit = ui::Method(this, &Self::DBEdit5Exit);
    DBEdit3->OnExit = ui::Method(this, &Self::DBEdit3Exit);
    DBEdit1->OnExit = ui::Method(this, &Self::DBEdit1Exit);
    b_imposto->OnClick = ui::Method(this, &Self::b_impostoClick);
    b_nop->OnClick = ui::Method(this, &Self::b_nopClick);
    DBEdit1->OnKeyDown = ui::ClickOnF3(b_nop);
    DBEdit3->OnKeyDown = ui::ClickOnF3(b_imposto, true);
}

TF_Devolucao_Nota_Entrada_Detalhe_Tributacao::~TF_Devolucao_Nota_Entrada_Detalhe_Tributacao()
{
    // The global is cleared only if it points to this instance, so destroying one window does not
    // lose the pointer to another.
    if (F_Devolucao_Nota_Entrada_Detalhe_Tributacao == this)
        F_Devolucao_Nota_Entrada_Detalhe_Tributacao = nullptr;
}

db::TDataSet* TF_Devolucao_Nota_Entrada_Detalhe_Tributacao::Linha() const
{
    return Editor()->Q_Tributacao;
}

db::TDataSet* TF_Devolucao_Nota_Entrada_Detalhe_Tributacao::Cabecalho() const
{
    return Editor()->MainTable;
}

// Guards the handlers that write to the row, because they also run while it is merely being
// browsed.
bool TF_Devolucao_Nota_Entrada_Detalhe_Tributacao::EmEdicao() const
{
    return Linha()->State() == db::dsEdit || Linha()->State() == db::dsInsert;
}

void TF_Devolucao_Nota_Entrada_Detalhe_Tributacao::FormShow(core::TObject* Sender)
{
    // Set before the inherited FormShow runs, so that the base class finds it already filled.
    FirstTabField = DBEdit1;
    TF_DetailGrid2::FormShow(Sender);
    // The exit handler sets the rate's read-only flag and its own colours; HabilitaDesabilita
    // follows and settles the final enabled state and colours.
    AdrockDBRadioGroup2Exit(Sender);
    HabilitaDesabilita();
}

// Works in three passes whose order matters: a new row opens everything, the tax type then narrows
// that, and a row in edit state finally closes everything. A later pass overrides an earlier one.
void TF_Devolucao_Nota_Entrada_Detalhe_Tributacao::HabilitaDesabilita()
{
    db::TDataSet* linha = Linha();
    const bool inserindo = linha->State() == db::dsInsert;
    const std::initializer_list<ui::TDBEdit*> dados = {DBEdit1, DBEdit3, DBEdit4, DBEdit5, DBEdit6, DBEdit2};
    if (inserindo) {
        for (ui::TDBEdit* e : dados)
            Cor(e, true);
        b_nop->SetEnabled(true);
        b_imposto->SetEnabled(true);
        AdrockDBRadioGroup2->SetEnabled(true);
    }
    if (PnlDados->Enabled()) {
        AdrockDBRadioGroup2->SetEnabled(true);
        // With no option selected the index is -1, which falls to the default case and is treated
        // like "Tributado".
        const int tipo = AdrockDBRadioGroup2->ItemIndex();
        // Exempt and other operations carry an amount but no tax. The state check keeps a browsed
        // row from being written to.
        const auto zera = [&] {
            if (EmEdicao()) {
                linha->FieldByName(QStringLiteral("ALIQUOTA"))->SetAsFloat(0);
                linha->FieldByName(QStringLiteral("IMPOSTO_DEBITADO"))->SetAsFloat(0);
            }
        };
        switch (tipo) {
        case 1:
            // The amount still goes into BASE_CALCULO; only its label changes with the type.
            LbBase->SetCaption(QStringLiteral("Valor Isentas"));
            zera();
            Cor(DBEdit5, false);
            Cor(DBEdit2, false);
            break;
        case 2:
            LbBase->SetCaption(QStringLiteral("Valor Outras"));
            zera();
            Cor(DBEdit5, false);
            Cor(DBEdit2, false);
            break;
        case 3:
            LbBase->SetCaption(QStringLiteral("Base Cálculo"));
            // For tax substitution the rate is closed but the tax value stays open, so it can be
            // typed directly.
            Cor(DBEdit5, false, ui::clInactiveBorder);
            Cor(DBEdit2, true);
            break;
        default:
            LbBase->SetCaption(QStringLiteral("Base Cálculo"));
            Cor(DBEdit5, true);
            Cor(DBEdit2, true);
            break;
        }
        const QString imposto = DBEdit3->Text().trimmed();
        // The corresponding rate applies only to tax 1 or 2 combined with "Isentas" or "Outras".
        // Tax 1 at position 2 opens the field; tax 1 at position 0, or tax 3 at any position,
        // closes and empties it.
        const bool correspondente = (imposto == QLatin1String("1") || imposto == QLatin1String("2")) && (tipo == 1 || tipo == 2);
        Cor(DBEdit6, correspondente);
        // Clearing the field as well as the text keeps a rate typed under another combination from
        // staying in the row.
        if (!correspondente) {
            DBEdit6->SetText(QString());
            if (EmEdicao())
                linha->FieldByName(QStringLiteral("ALIQUOTA_ICMS_CORRESP"))->Clear();
        }
        for (ui::TDBEdit* e : {DBEdit1, DBEdit3, DBEdit4})
            Cor(e, true);
        b_nop->SetEnabled(true);
        b_imposto->SetEnabled(true);
    } else {
        // A disabled data panel closes all the inputs, whatever the tax type.
        for (ui::TDBEdit* e : dados)
            Cor(e, false);
        b_nop->SetEnabled(false);
        b_imposto->SetEnabled(false);
        AdrockDBRadioGroup2->SetEnabled(false);
    }
    // Comes last so that it undoes what the passes above opened: in edit state the row's inputs
    // stay closed, and only a new row can be filled in here. The notes field, DBEdit7, is outside
    // this list and is not touched.
    if (linha->State() == db::dsEdit) {
        for (ui::TDBEdit* e : dados)
            Cor(e, false);
        b_nop->SetEnabled(false);
        b_imposto->SetEnabled(false);
        AdrockDBRadioGroup2->SetEnabled(false);
    }
}

void TF_Devolucao_Nota_Entrada_Detalhe_Tributacao::AdrockDBRadioGroup2Exit(core::TObject* Sender)
{
    if (!EmEdicao())
        return;
    // Compares the stored code, not the position. Any type but 1 locks the rate and sets it to 0,
    // and the recalculation then makes the tax 0 too when the base is not zero.
    if (AdrockDBRadioGroup2->Value() != QLatin1String("1")) {
        DBEdit5->SetReadOnly(true);
        DBEdit5->SetColor(ui::clBtnFace);
        Linha()->FieldByName(QStringLiteral("ALIQUOTA"))->SetAsFloat(0);
        DBEdit5Exit(Sender);
    } else {
        DBEdit5->SetReadOnly(false);
        DBEdit5->SetColor(ui::clWindow);
    }
}

void TF_Devolucao_Nota_Entrada_Detalhe_Tributacao::DBEdit5Exit(core::TObject*)
{
    db::TDataSet* linha = Linha();
    const double base = linha->FieldByName(QStringLiteral("BASE_CALCULO"))->AsFloat();
    // A zero base leaves the tax as it is, so a value typed without a base is kept.
    if (base == 0 || !EmEdicao())
        return;
    // Cents of the client: halves to the even neighbour, as the workstation rounds.
    const double valor = std::nearbyint(linha->FieldByName(QStringLiteral("ALIQUOTA"))->AsFloat() * base) / 100;
    linha->FieldByName(QStringLiteral("IMPOSTO_DEBITADO"))->SetAsFloat(valor);
}

void TF_Devolucao_Nota_Entrada_Detalhe_Tributacao::DBEdit3Exit(core::TObject*)
{
    if (!EmEdicao())
        return;
    db::TField* imposto = Linha()->FieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO"));
    // Tax substitution is offered only for tax 1 or while no tax has been entered.
    const bool st = imposto->IsNull() || imposto->AsFloat() == 1;
    AdrockDBRadioGroup2->Buttons(3)->SetEnabled(st);
    // If the new tax does not allow the selected option, the type falls back to code 1. With tax 2
    // and position 3 selected, the row ends up as "Tributado".
    if (!st && AdrockDBRadioGroup2->ItemIndex() == 3)
        Linha()->FieldByName(QStringLiteral("CODIGO_TIPO_TRIBUTACAO"))->SetAsFloat(1);
    // The description is a field of the row shown beside the code, so it has to be refreshed
    // whenever the code changes.
    Linha()->FieldByName(QStringLiteral("DESCRICAO_TIPO_IMPOSTO"))
        ->SetValue(U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_FIS.Tipo_Imposto"), QStringLiteral("Descricao"),
                                            QStringLiteral("codigo_tipo_imposto"), QString(), imposto->Value()));
    // The tax code also decides whether the corresponding rate is open, so the fields are
    // evaluated again.
    HabilitaDesabilita();
}

void TF_Devolucao_Nota_Entrada_Detalhe_Tributacao::b_impostoClick(core::TObject* Sender)
{
    if (DBEdit3->CanFocus())
        DBEdit3->SetFocus();
    db::TQuery* q = F_PesquisaGlobal->Query;
    q->Close();
    // Lists the taxes flagged for outgoing operations in the country of the return's company. When
    // the editor's utiliza_nfe is not zero, codes 1, 2 and 11 are left out; that condition is
    // added before ORDER BY so that it still belongs to WHERE.
    q->SQL.SetText(QStringLiteral(
        "SELECT t.codigo_tipo_imposto \"Código\", t.descricao \"Nome\""
        "  FROM NORIX_FIS.tipo_imposto t, norix_fis.pais_tipo_imposto pt, norix_fis.pais p, norix_fis.empresa e"
        " WHERE pt.codigo_tipo_imposto = t.codigo_tipo_imposto AND p.id_pais = pt.id_pais AND e.id_pais = p.id_pais"
        "   AND t.saida = 1 AND e.codigo_empresa = :codigo_empresa")
                   + (Editor()->utiliza_nfe != 0 ? QStringLiteral(" AND t.codigo_tipo_imposto NOT IN (1, 2, 11)") : QString())
                   + QStringLiteral(" ORDER BY 1"));
    q->ParamByName(QStringLiteral("codigo_empresa"))->SetValue(Cabecalho()->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
    F_PesquisaGlobal->ResultField = 1;
    F_PesquisaGlobal->WordSearch = false;
    const QVariant escolhido = F_PesquisaGlobal->Open();
    if (!escolhido.isValid() || escolhido.isNull() || escolhido.toString().isEmpty())
        return;
    // The row may only be browsed at this point, and a field can be set only in edit or insert
    // state.
    if (!EmEdicao())
        Linha()->Edit();
    Linha()->FieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO"))->SetValue(escolhido);
    // Setting the field from code does not fire OnExit, so the handler is called directly to fill
    // the description and adjust the options.
    DBEdit3Exit(Sender);
}

// Reloads Q_UF for the supplier and rural property now in the header. Callers run it first, so the
// supplier's state is not left over from an earlier return.
void TF_Devolucao_Nota_Entrada_Detalhe_Tributacao::AbreUF()
{
    db::TQuery* uf = Editor()->Q_UF;
    uf->Close();
    uf->ParamByName(QStringLiteral("CODIGO_FORNECEDOR"))->SetValue(Cabecalho()->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value());
    uf->ParamByName(QStringLiteral("ID_PROPRIEDADE_RURAL"))->SetValue(Cabecalho()->FieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL"))->Value());
    uf->Open();
}

void TF_Devolucao_Nota_Entrada_Detalhe_Tributacao::b_nopClick(core::TObject* Sender)
{
    if (DBEdit1->CanFocus())
        DBEdit1->SetFocus();
    AbreUF();
    db::TDataSet* c = Cabecalho();
    QString sql;
    // Equal states for company and supplier select operations of type DE. Otherwise the supplier's
    // state from Q_UF decides: EX selects EI, any other selects FE. So SP with SP gives DE, SP
    // with MG gives FE, and SP with EX gives EI.
    if (c->FieldByName(QStringLiteral("UF_EMPRESA"))->AsString() == c->FieldByName(QStringLiteral("UF_CLIENTE_FORNECEDOR"))->AsString())
        sql = QStringLiteral("SELECT NOME \"Nome\", CODIGO_NATUREZA_OPERACAO \"Código\" FROM NORIX_MAT.NATUREZA_OPERACAO "
                             "WHERE TIPO_NATUREZA = 'DE' AND OPERACAO = 'S' ORDER BY NOME");
    else
        sql = QStringLiteral("SELECT NOME \"Descrição\", CODIGO_NATUREZA_OPERACAO \"Código\" FROM NORIX_MAT.NATUREZA_OPERACAO "
                             "WHERE TIPO_NATUREZA = '%1' AND OPERACAO = 'S' ORDER BY NOME")
                  .arg(Editor()->Q_UF->FieldByName(QStringLiteral("UF_FORNECEDOR"))->AsString() == QLatin1String("EX")
                           ? QStringLiteral("EI") : QStringLiteral("FE"));
    // The name comes first in both statements and the code second, so the 2 matches the column
    // whose value is stored below.
    const QVariant escolhido = F_PesquisaGlobal2->Open(sql, 2, 1, 1, pgWordSearch);
    if (!escolhido.isValid() || escolhido.isNull() || escolhido.toString().isEmpty())
        return;
    if (!EmEdicao())
        Linha()->Edit();
    Linha()->FieldByName(QStringLiteral("CODIGO_NATUREZA_OPERACAO"))->SetValue(escolhido);
    DBEdit1Exit(Sender);
}

void TF_Devolucao_Nota_Entrada_Detalhe_Tributacao::DBEdit1Exit(core::TObject*)
{
    // An empty code may be left without a message, so the user can move on and fill it in later.
    if (!EmEdicao() || DBEdit1->Text().trimmed().isEmpty())
        return;
    AbreUF();
    QString nome;
    // An empty result means the code was accepted, and only then is `nome` written to the row.
    const QString erro = Editor()->NaturezaRecusada(DBEdit1->Text().trimmed(), &nome);
    if (!erro.isEmpty()) {
        ui::MessageDlg(erro, ui::mtError, {ui::mbOK});
        if (DBEdit1->CanFocus())
            DBEdit1->SetFocus();
        // Abort ends the handler before the name is stored. Focus goes back to the field first, so
        // the user can correct the code, which remains in place.
        core::Abort();
    }
    Linha()->FieldByName(QStringLiteral("NOME_NATUREZA_OPERACAO"))->SetValue(nome);
}
