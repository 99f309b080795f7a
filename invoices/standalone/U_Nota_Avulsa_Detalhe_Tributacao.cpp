/*
 * Edits one tax line in place: the controls are bound to the detail window's tax dataset, so there
 * is no copy to load or write back. The taxation kind drives the form, deciding which amounts can
 * be typed, what the base is called and when rate and tax fall to zero. The kind last settled is
 * remembered, so that a change made by the user can be told from a line merely being shown. Search
 * buttons write the chosen code and then run the field's exit handler, so picked and typed codes
 * go through the same lookup. Fields are written only while the row is being edited or inserted.
 */
#include "invoices/standalone/U_Nota_Avulsa_Detalhe_Tributacao.h"

#include <cmath>

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "globals/RotinasTexto.h"
#include "globals/U_NORIX.h"
#include "invoices/standalone/U_Nota_Avulsa_Comum.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe.h"
#include "core/Exceptions.h"

using namespace U_NORIX;
using namespace nota_avulsa;

namespace {

// Enabled state and colour change together, so a blocked field also looks blocked; the grey used
// depends on the caller.
void Pinta(ui::TDBEdit* e, bool habilitado, ui::TColor desabilitado)
{
    e->SetEnabled(habilitado);
    e->SetColor(habilitado ? ui::clWindow : desabilitado);
}

// Tax types flagged for outgoing operations in the country of the company. It ends inside the
// WHERE clause, so a user of it appends further conditions with AND and must bind :EMPRESA.
const QString TiposDaNota = QStringLiteral(R"(FROM norix_fis.empresa e, norix_fis.pais pa, norix_fis.pais_tipo_imposto pt,
       NORIX_FIS.tipo_imposto t
 WHERE pt.id_pais = pa.id_pais AND pt.codigo_tipo_imposto = t.codigo_tipo_imposto AND pa.id_pais = e.id_pais
   AND t.saida = 1 AND e.codigo_empresa = :EMPRESA)");

} // namespace

// The detail window must have created DS_Tributacao before this runs and must outlive this form,
// which keeps a bare pointer to it.
TF_Nota_Avulsa_Detalhe_Tributacao::TF_Nota_Avulsa_Detalhe_Tributacao(core::TComponent* owner, TF_Nota_Avulsa_Detalhe* detalhe)
    : TF_DetailGrid2(owner), detalhe_(detalhe)
{
    using Self = TF_Nota_Avulsa_Detalhe_Tributacao;
    SetName(QStringLiteral("F_Nota_Avulsa_Detalhe_Tributacao"));
    SetCaption(QStringLiteral("Tributação Nota Avulsa"));
    SetClientWidth(700);
    SetClientHeight(330);
    db::TDataSource* f = detalhe->DS_Tributacao;
    auto* p = CriaPainel(this, this, QStringLiteral("PnlDados"), ui::alClient);
    const auto edit = [&](const QString& nome, const char* campo, const QString& titulo, int left, int top, int width) {
        return CriaCampoRotulado<ui::TDBEdit>(this, p, nome, titulo, f, QLatin1String(campo), left, top, width);
    };
    const auto texto = [&](const QString& nome, const char* campo, int left, int top) {
        auto* t = CriaComponente<ui::TDBText>(this, p, nome);
        t->SetBounds(left, top + 3, 480, 17);
        t->SetDataSource(f);
        t->SetDataField(QLatin1String(campo));
        return t;
    };
    DBEdit1 = edit(QStringLiteral("DBEdit1"), "CODIGO_NATUREZA_OPERACAO", QStringLiteral("Natureza Operação"), 8, 24, 70);
    b_nop = CriaBotaoPesquisa(this, p, QStringLiteral("b_nop"), 80, 24);
    DBText1 = texto(QStringLiteral("DBText1"), "NOME_NATUREZA_OPERACAO", 108, 24);
    DBEdit3 = edit(QStringLiteral("DBEdit3"), "CODIGO_TIPO_IMPOSTO", QStringLiteral("Imposto"), 8, 66, 70);
    b_imposto = CriaBotaoPesquisa(this, p, QStringLiteral("b_imposto"), 80, 66);
    DBText3 = texto(QStringLiteral("DBText3"), "DESCRICAO_TIPO_IMPOSTO", 108, 66);
    AdrockDBRadioGroup2 = CriaComponente<ui::TDBRadioGroup>(this, p, QStringLiteral("AdrockDBRadioGroup2"));
    AdrockDBRadioGroup2->SetCaption(QStringLiteral("Tipo"));
    AdrockDBRadioGroup2->SetBounds(8, 94, 684, 44);
    AdrockDBRadioGroup2->SetColumns(4);
    AdrockDBRadioGroup2->SetTabStop(false);
    for (const char* t : {"Tributado", "Isentas", "Outras", "Substituição Tributária"})
        AdrockDBRadioGroup2->Items()->Add(QString::fromUtf8(t));
    // Paired by position with the captions above. The fourth option stores "5", not "4", and
    // LiberaSubstituicao reaches it by index 3, so reordering either list breaks that method as
    // well.
    for (const char* v : {"1", "2", "3", "5"})
        AdrockDBRadioGroup2->Values()->Add(QLatin1String(v));
    AdrockDBRadioGroup2->SetDataSource(f);
    AdrockDBRadioGroup2->SetDataField(QStringLiteral("CODIGO_TIPO_TRIBUTACAO"));
    // Created without a caption because Label4, placed above it, is renamed as the kind changes.
    DBEdit4 = edit(QStringLiteral("DBEdit4"), "BASE_CALCULO", QString(), 8, 162, 110);
    Label4 = CriaLabel(this, p, QStringLiteral("Label4"), QStringLiteral("Base Cálculo"), 8, 146);
    DBEdit5 = edit(QStringLiteral("DBEdit5"), "ALIQUOTA", QStringLiteral("Alíquota (%)"), 126, 162, 80);
    DBEdit2 = edit(QStringLiteral("DBEdit2"), "IMPOSTO_DEBITADO", QStringLiteral("Valor"), 214, 162, 100);
    DBEdit6 = edit(QStringLiteral("DBEdit6"), "ALIQUOTA_ICMS_CORRESP", QStringLiteral("Alíquota Correspondente (%)"), 322,
                   162, 100);
    DBEdit7 = edit(QStringLiteral("DBEdit7"), "OBSERVACOES", QStringLiteral("Observações"), 8, 210, 684);

    b_nop->OnClick = ui::Method(this, &Self::b_nopClick);
    b_imposto->OnClick = ui::Method(this, &Self::b_impostoClick);
    DBEdit1->OnExit = ui::Method(this, &Self::DBEdit1Exit);
    DBEdit1->OnKeyDown = ui::ClickOnF3(b_nop);
    DBEdit3->OnExit = ui::Method(this, &Self::DBEdit3Exit);
    DBEdit3->OnKeyDown = ui::ClickOnF3(b_imposto, true);
    AdrockDBRadioGroup2->OnClick = ui::Method(this, &Self::AdrockDBRadioGroup2Click);
    AdrockDBRadioGroup2->OnExit = ui::Method(this, &Self::AdrockDBRadioGroup2Exit);
    DBEdit5->OnExit = ui::Method(this, &Self::DBEdit5Exit);
}

// Asked for on each use and not kept, so the form follows whatever row the dataset is on.
db::TDataSet* TF_Nota_Avulsa_Detalhe_Tributacao::Linha() const
{
    return detalhe_->Q_Tributacao;
}

bool TF_Nota_Avulsa_Detalhe_Tributacao::EmEdicao() const
{
    return Linha()->State() == db::dsEdit || Linha()->State() == db::dsInsert;
}

// The order matters. The kind is remembered before the exit handler runs, so ZeraSemAliquota sees
// no change and leaves the stored rate alone. HabilitaDesabilita comes last because its enabled
// states and colours must win over those the exit handler sets.
void TF_Nota_Avulsa_Detalhe_Tributacao::FormShow(core::TObject* Sender)
{
    FirstTabField = DBEdit1;
    TF_DetailGrid2::FormShow(Sender);
    tipoMostrado_ = AdrockDBRadioGroup2->Value();
    AdrockDBRadioGroup2Exit(Sender);
    HabilitaDesabilita();
}

void TF_Nota_Avulsa_Detalhe_Tributacao::ZeraSemAliquota()
{
    if (!EmEdicao() || AdrockDBRadioGroup2->Value() == tipoMostrado_)
        return;
    // Both callers exclude kind "1", so a return to the taxed kind never clears a rate. Going from
    // "1" to "2" zeroes rate and tax; going to "5" zeroes only the rate here, as its tax can be
    // typed.
    Linha()->FieldByName(QStringLiteral("ALIQUOTA"))->SetValue(0);
    const QString tipo = AdrockDBRadioGroup2->Value();
    if (tipo == QLatin1String("2") || tipo == QLatin1String("3"))
        Linha()->FieldByName(QStringLiteral("IMPOSTO_DEBITADO"))->SetValue(0);
}

// For kinds "2" and "3" the base field holds the exempt or other amount, so it is relabelled, and
// rate and tax are zeroed and closed. Kind "5" closes the rate but leaves the tax open; "1", or no
// kind at all, opens both.
void TF_Nota_Avulsa_Detalhe_Tributacao::HabilitaDesabilita()
{
    const QString tipo = AdrockDBRadioGroup2->Value();
    if (tipo == QLatin1String("2") || tipo == QLatin1String("3")) {
        Label4->SetCaption(tipo == QLatin1String("2") ? QStringLiteral("Valor Isentas") : QStringLiteral("Valor Outras"));
        ZeraSemAliquota();
        Pinta(DBEdit5, false, ui::clMenu);
        Pinta(DBEdit2, false, ui::clMenu);
    } else if (tipo == QLatin1String("5")) {
        Label4->SetCaption(QStringLiteral("Base Cálculo"));
        Pinta(DBEdit5, false, ui::clInactiveBorder);
        Pinta(DBEdit2, true, ui::clInactiveBorder);
    } else {
        Label4->SetCaption(QStringLiteral("Base Cálculo"));
        Pinta(DBEdit5, true, ui::clInactiveBorder);
        Pinta(DBEdit2, true, ui::clInactiveBorder);
    }
    const int imposto = Linha()->FieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO"))->AsInteger();
    // Tax type 1 takes the corresponding rate with any kind, type 2 only with "2" or "3": type 2
    // with kind "3" opens the field, type 2 with kind "1" closes it.
    const bool correspondente = imposto == 1 || (imposto == 2 && (tipo == QLatin1String("2") || tipo == QLatin1String("3")));
    Pinta(DBEdit6, correspondente, ui::clMenu);
    // A closed field must not keep a value the user can no longer see as editable. The null test
    // avoids writing to a row that has nothing to clear.
    if (!correspondente && EmEdicao() && !Linha()->FieldByName(QStringLiteral("ALIQUOTA_ICMS_CORRESP"))->IsNull())
        Linha()->FieldByName(QStringLiteral("ALIQUOTA_ICMS_CORRESP"))->Clear();
    LiberaSubstituicao();
}

// The fourth kind is offered only for tax type 1 or while no type is chosen.
void TF_Nota_Avulsa_Detalhe_Tributacao::LiberaSubstituicao()
{
    db::TField* imposto = Linha()->FieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO"));
    const bool substituicao = imposto->IsNull() || imposto->AsInteger() == 1;
    // Moves the line back to kind 1 before the option is disabled; otherwise a type such as 7
    // would stay on a choice that can no longer be selected.
    if (!substituicao && AdrockDBRadioGroup2->ItemIndex() == 3 && EmEdicao())
        Linha()->FieldByName(QStringLiteral("CODIGO_TIPO_TRIBUTACAO"))->SetValue(1);
    AdrockDBRadioGroup2->Buttons(3)->SetEnabled(substituicao);
}

// Reacts at each click but does not update tipoMostrado_, so until the group is left the
// comparison is still with the kind it had before.
void TF_Nota_Avulsa_Detalhe_Tributacao::AdrockDBRadioGroup2Click(core::TObject*)
{
    HabilitaDesabilita();
}

void TF_Nota_Avulsa_Detalhe_Tributacao::AdrockDBRadioGroup2Exit(core::TObject*)
{
    if (AdrockDBRadioGroup2->Value() != QLatin1String("1")) {
        DBEdit5->SetReadOnly(true);
        DBEdit5->SetColor(ui::clBtnFace);
        // Zeroing has to precede the calculation, which then works from the new rate of 0 and not
        // from the one of the former kind.
        ZeraSemAliquota();
        DBEdit5Exit(DBEdit5);
    } else {
        DBEdit5->SetReadOnly(false);
        DBEdit5->SetColor(ui::clWindow);
    }
    // Updated last: set any earlier, it would equal the current kind and ZeraSemAliquota would
    // never act.
    tipoMostrado_ = AdrockDBRadioGroup2->Value();
}

void TF_Nota_Avulsa_Detalhe_Tributacao::DBEdit5Exit(core::TObject*)
{
    if (!EmEdicao())
        return;
    const double base = Linha()->FieldByName(QStringLiteral("BASE_CALCULO"))->AsFloat();
    // With no base there is nothing to calculate from, and the tax already on the line is kept.
    if (base == 0)
        return;
    // The tax in cents, the half going to the even cent.
    const double aliquota = Linha()->FieldByName(QStringLiteral("ALIQUOTA"))->AsFloat();
    // The rate is a percentage, so base times rate is already in cents: 250.00 at 18 gives 4500,
    // stored as 45.00. On a half, 1.25 at 10 gives 12.5, which goes to 12 and is stored as 0.12.
    Linha()->FieldByName(QStringLiteral("IMPOSTO_DEBITADO"))->SetValue(Rotinas::ArredondaDecimais(0, base * aliquota) / 100);
}

void TF_Nota_Avulsa_Detalhe_Tributacao::b_nopClick(core::TObject*)
{
    Foca(DBEdit1);
    // The state data is reopened before the nature kind is asked for, the same order DBEdit1Exit
    // keeps before its own check.
    detalhe_->ReabreUF();
    const QString tipo = detalhe_->TipoNaturezaDaNota();
    const QString titulo = tipo == QLatin1String("DE") ? QStringLiteral("Nome") : QStringLiteral("Descrição");
    const QVariant escolhido = F_PesquisaGlobal2->Open(
        QStringLiteral("SELECT UPPER(NOME) \"%1\", CODIGO_NATUREZA_OPERACAO \"Código\" FROM NORIX_MAT.NATUREZA_OPERACAO "
                       "WHERE OPERACAO = 'S' AND TIPO_NATUREZA = '%2' ORDER BY NOME").arg(titulo, tipo),
        2, 1, 1, pgWordSearch);
    if (Vazio(escolhido))
        return;
    if (!EmEdicao())
        Linha()->Edit();
    Linha()->FieldByName(QStringLiteral("CODIGO_NATUREZA_OPERACAO"))->SetValue(escolhido);
    // Setting the field from code does not leave the edit, so the exit handler is called to check
    // the code and fill in its name.
    DBEdit1Exit(DBEdit1);
}

void TF_Nota_Avulsa_Detalhe_Tributacao::DBEdit1Exit(core::TObject*)
{
    // An empty code is let through here without a message.
    if (!EmEdicao() || DBEdit1->Text().trimmed().isEmpty())
        return;
    detalhe_->ReabreUF();
    auto q = Comando(QStringLiteral("SELECT TIPO_NATUREZA, UPPER(NOME) FROM NORIX_MAT.NATUREZA_OPERACAO "
                                    "WHERE CODIGO_NATUREZA_OPERACAO = :CODIGO AND OPERACAO = 'S'"));
    q->ParamByName(QStringLiteral("CODIGO"))->SetValue(Linha()->FieldByName(QStringLiteral("CODIGO_NATUREZA_OPERACAO"))->Value());
    q->Open();
    // Abort leaves the handler by exception, so after a refusal the lines below are not reached;
    // the reading of q's fields relies on this when no row was found.
    const auto recusa = [&](const QString& mensagem) {
        ui::MessageDlg(mensagem, ui::mtError, {ui::mbOK});
        Foca(DBEdit1);
        core::Abort();
    };
    if (q->IsEmpty())
        recusa(QStringLiteral("Natureza de Operação inexistente !"));
    // An empty text means the nature is accepted; otherwise it is the message to show.
    const QString motivo = detalhe_->RecusaNatureza(q->Fields(0)->AsString());
    if (!motivo.isEmpty())
        recusa(motivo);
    Linha()->FieldByName(QStringLiteral("NOME_NATUREZA_OPERACAO"))->SetValue(q->Fields(1)->Value());
}

void TF_Nota_Avulsa_Detalhe_Tributacao::b_impostoClick(core::TObject*)
{
    Foca(DBEdit3);
    const QVariant escolhido = PesquisaGlobal(
        QStringLiteral("SELECT t.codigo_tipo_imposto \"Código\", t.descricao \"Nome\" ") + TiposDaNota
            + QStringLiteral(" AND t.codigo_tipo_imposto NOT IN (1, 2, 3, 4, 11) ORDER BY t.codigo_tipo_imposto"),
        1, false, [&](db::TQuery& q) {
            // The company is the invoice's own, which decides the country whose tax types are
            // listed.
            q.ParamByName(QStringLiteral("EMPRESA"))->SetValue(detalhe_->Nota()->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
        });
    if (Vazio(escolhido))
        return;
    if (!EmEdicao())
        Linha()->Edit();
    Linha()->FieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO"))->SetValue(escolhido);
    DBEdit3Exit(DBEdit3);
}

void TF_Nota_Avulsa_Detalhe_Tributacao::DBEdit3Exit(core::TObject*)
{
    if (!EmEdicao())
        return;
    // The excluded codes repeat those of the search in b_impostoClick, so a typed code is looked
    // up under the same limits as a picked one; keep the two lists equal.
    Linha()->FieldByName(QStringLiteral("DESCRICAO_TIPO_IMPOSTO"))
        ->SetValue(BuscaValorCampo(QStringLiteral("NORIX_FIS.Tipo_Imposto"), QStringLiteral("Descricao"),
                                   QStringLiteral("codigo_tipo_imposto"), QStringLiteral("codigo_tipo_imposto NOT IN (1,2,3,4,11)"),
                                   Linha()->FieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO"))->Value()));
    // A new tax type can take away the fourth kind, so the option is checked again here.
    LiberaSubstituicao();
}
