#include "freight/U_Fretes_CTRC_Titulo.h"

#include <cmath>

#include "framework/Componentes.h"
#include "freight/U_Fretes_CTRC.h"
#include "globals/U_NORIX.h"
#include "platform/ui/Dialogs.h"

using namespace U_NORIX;

TF_Fretes_CTRC_Titulo::TF_Fretes_CTRC_Titulo(core::TComponent* owner, TF_Fretes_CTRC* lista, bool C, bool T, bool G)
    : TFilter(owner), lista_(lista), C_(C), T_(T), G_(G)
{
    SetName(QStringLiteral("F_Fretes_CTRC_Titulo"));
    SetCaption(QStringLiteral("Informações para o Título"));
    SetClientWidth(520);
    SetClientHeight(399);
    const auto edit = [&](ui::TWinControl* pai, const char* nome, const char* rotulo, int y) {
        CriaLabel(this, pai, QStringLiteral("Lb_") + QString::fromLatin1(nome), QString::fromUtf8(rotulo), 8, y - 16);
        auto* e = CriaComponente<ui::TEdit>(this, pai, QString::fromLatin1(nome));
        e->SetBounds(8, y, 90, 21);
        return e;
    };
    Panel1 = CriaComponente<ui::TGroupBox>(this, this, QStringLiteral("Panel1"));
    Panel1->SetCaption(QStringLiteral("Título a Pagar"));
    Panel1->SetAlign(ui::alTop);
    Panel1->SetHeight(170);
    Edit5 = edit(Panel1, "Edit5", "Conta Contábil", 32);
    LabelEmpenhoPagar = CriaLabel(this, Panel1, QStringLiteral("LabelEmpenhoPagar"), QString(), 104, 34);
    Edit1 = edit(Panel1, "Edit1", "Objeto de Custo", 72);
    LabelObjetoPagar = CriaLabel(this, Panel1, QStringLiteral("LabelObjetoPagar"), QString(), 104, 74);
    CriaLabel(this, Panel1, QStringLiteral("Lb_Memo1"), QStringLiteral("Observação"), 8, 96);
    Memo1 = CriaComponente<ui::TMemo>(this, Panel1, QStringLiteral("Memo1"));
    Memo1->SetBounds(8, 112, 380, 50);
    Memo1->SetMaxLength(1024);
    LabelVencimentoPagar = CriaLabel(this, Panel1, QStringLiteral("LabelVencimentoPagar"), QStringLiteral("Vencimento"), 400, 96);
    Vencimento_Pagar = CriaDateEdit<ui::TDateEdit>(this, Panel1, QStringLiteral("Vencimento_Pagar"), 400, 112, 100);

    Panel2 = CriaComponente<ui::TGroupBox>(this, this, QStringLiteral("Panel2"));
    Panel2->SetCaption(QStringLiteral("Título a Receber"));
    Panel2->SetAlign(ui::alClient);
    Edit4 = edit(Panel2, "Edit4", "Conta Contábil", 32);
    LabelContaReceber = Find<ui::TLabel>(QStringLiteral("Lb_Edit4"));
    LabelEmpenhoReceber = CriaLabel(this, Panel2, QStringLiteral("LabelEmpenhoReceber"), QString(), 104, 34);
    Edit2 = edit(Panel2, "Edit2", "Objeto de Custo", 72);
    LabelObjetoReceber = CriaLabel(this, Panel2, QStringLiteral("LabelObjetoReceber"), QString(), 104, 74);
    Edit3 = edit(Panel2, "Edit3", "Espécie Cobrança", 112);
    LabelEspecie = CriaLabel(this, Panel2, QStringLiteral("LabelEspecie"), QString(), 104, 114);
    CriaLabel(this, Panel2, QStringLiteral("Lb_Vencimento_Receber"), QStringLiteral("Vencimento"), 400, 96);
    Vencimento_Receber = CriaDateEdit<ui::TDateEdit>(this, Panel2, QStringLiteral("Vencimento_Receber"), 400, 112, 100);
    CriaLabel(this, Panel2, QStringLiteral("Lb_Memo2"), QStringLiteral("Observação"), 8, 136);
    Memo2 = CriaComponente<ui::TMemo>(this, Panel2, QStringLiteral("Memo2"));
    Memo2->SetBounds(8, 152, 380, 50);
    Memo2->SetMaxLength(1024);

    Edit1->OnExit = [this](core::TObject*) { ObjetoExit(Edit1, LabelObjetoPagar); };
    Edit2->OnExit = [this](core::TObject*) { ObjetoExit(Edit2, LabelObjetoReceber); };
    Edit3->OnExit = ui::Method(this, &TF_Fretes_CTRC_Titulo::EspecieExit);
    Edit4->OnExit = [this](core::TObject*) { EmpenhoExit(Edit4, LabelEmpenhoReceber); };
    Edit5->OnExit = [this](core::TObject*) { EmpenhoExit(Edit5, LabelEmpenhoPagar); };
    Vencimento_Pagar->OnExit = [this](core::TObject*) { VencimentoExit(Vencimento_Pagar); };
    Vencimento_Receber->OnExit = [this](core::TObject*) { VencimentoExit(Vencimento_Receber); };
    OnShow = ui::Method(this, &TF_Fretes_CTRC_Titulo::FormShow);
}

void TF_Fretes_CTRC_Titulo::FormShow(core::TObject* Sender)
{
    TFilter::FormShow(Sender);
    plano_contas_unificado = LeConfiguracao(QStringLiteral("plano_contas_unificado")).toInt();
    LabelContaReceber->SetCaption(plano_contas_unificado == 1 ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho"));
    db::TQuery& fretes = *lista_->Q_Fretes;
    core::Owned<db::TQuery> p(CriaQuery(nullptr, QStringLiteral("Q_Parametro_Receber"), QStringLiteral(
        R"(SELECT OBJETO_CUSTO_RECEBER_FRETE, ESPECIE_COBRANCA_FRETE, EMPENHO_RECEBER_DE_FRETE, EMPENHO_RECEBER_FE_FRETE,
       EMPENHO_FRETE
  FROM NORIX_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :empresa)")));
    p->ParamByName(QStringLiteral("empresa"))->SetValue(lista_->EmpresaEscolhida());
    p->Open();
    if (!p->IsEmpty()) {
        Edit2->SetText(p->FieldByName(QStringLiteral("OBJETO_CUSTO_RECEBER_FRETE"))->AsString());
        Edit3->SetText(p->FieldByName(QStringLiteral("ESPECIE_COBRANCA_FRETE"))->AsString());
        Vencimento_Receber->SetDate(lista_->vencimento_receber);
        Edit5->SetText(p->FieldByName(QStringLiteral("EMPENHO_FRETE"))->AsString());
        core::Owned<db::TQuery> r(CriaQuery(nullptr, QStringLiteral("Q_FreteCTRC"), QStringLiteral(
            R"(SELECT ER.CODIGO_REGIAO_UF REGIAO_UF_REMETENTE, ED.CODIGO_REGIAO_UF REGIAO_UF_DESTINATARIO
  FROM NORIX_PEC.FRETE_CTRC F
  JOIN NORIX_VEN.ENTIDADE R ON R.ID_ENTIDADE = F.ID_ENTIDADE_REMETENTE
  JOIN NORIX_FIN.CIDADE CR ON CR.CODIGO_CIDADE = R.CODIGO_CIDADE
  JOIN NORIX_MAT.ESTADO ER ON ER.UF = CR.UF
  LEFT JOIN NORIX_MAT.ESTADO ED ON ED.UF = F.UF_DESTINATARIO
 WHERE F.ID_FRETE_CTRC = :id)")));
        r->ParamByName(QStringLiteral("id"))->SetValue(fretes.FieldByName(QStringLiteral("ID_FRETE_CTRC"))->Value());
        r->Open();
        if (!r->IsEmpty())
            Edit4->SetText(p->FieldByName(r->FieldByName(QStringLiteral("REGIAO_UF_REMETENTE"))->AsString() == u"DE"
                                              ? QStringLiteral("EMPENHO_RECEBER_DE_FRETE")
                                              : QStringLiteral("EMPENHO_RECEBER_FE_FRETE"))
                               ->AsString());
    }
    core::Owned<db::TQuery> n(CriaQuery(nullptr, QStringLiteral("Q_NaturezaCarga"), QStringLiteral(
        R"(SELECT INCLUI_TITULO_PAGAR, CODIGO_EMPENHO_PAGAR, CODIGO_EMPENHO_RECEBER, OBJETO_CUSTO_PAGAR, OBJETO_CUSTO_RECEBER
  FROM NORIX_PEC.NATUREZA_CARGA WHERE ID_NATUREZA_CARGA = :natureza)")));
    n->ParamByName(QStringLiteral("natureza"))->SetValue(fretes.FieldByName(QStringLiteral("ID_NATUREZA_CARGA"))->Value());
    n->Open();
    const std::pair<ui::TEdit*, const char*> fixos[] = {{Edit5, "CODIGO_EMPENHO_PAGAR"},
                                                        {Edit1, "OBJETO_CUSTO_PAGAR"},
                                                        {Edit4, "CODIGO_EMPENHO_RECEBER"},
                                                        {Edit2, "OBJETO_CUSTO_RECEBER"}};
    for (auto [e, coluna] : fixos) {
        const QString valor = n->IsEmpty() ? QString() : n->FieldByName(QString::fromLatin1(coluna))->AsString();
        const bool fixo = !valor.trimmed().isEmpty();
        if (fixo)
            e->SetText(valor);
        e->SetEnabled(!fixo);
        e->SetColor(fixo ? ui::clBtnFace : ui::clWindow);
    }
    ObjetoExit(Edit1, LabelObjetoPagar);
    ObjetoExit(Edit2, LabelObjetoReceber);
    EspecieExit(Edit3);
    EmpenhoExit(Edit4, LabelEmpenhoReceber);
    EmpenhoExit(Edit5, LabelEmpenhoPagar);
    const bool incluiPagar = !n->IsEmpty() && n->FieldByName(QStringLiteral("INCLUI_TITULO_PAGAR"))->AsInteger() == 1;
    if (G_ || C_) {
        Panel1->SetVisible(incluiPagar);
        SetClientHeight(incluiPagar ? 399 : 242);
        if (G_) {
            Panel2->SetVisible(true);
            Vencimento_Pagar->SetVisible(true);
            LabelVencimentoPagar->SetVisible(true);
            Vencimento_Pagar->SetDate(lista_->vencimento_pagar);
            Panel1->SetCaption(QStringLiteral("Título a Pagar"));
        } else {
            Panel2->SetVisible(false);
            Vencimento_Pagar->SetVisible(false);
            LabelVencimentoPagar->SetVisible(false);
            Panel1->SetCaption(QStringLiteral("Nota de Entrada"));
            SetClientHeight(242);
        }
    }
    if (T_) {
        Panel1->SetVisible(false);
        Panel2->SetVisible(true);
        SetClientHeight(239);
    }
}

void TF_Fretes_CTRC_Titulo::ObjetoExit(ui::TEdit* edit, ui::TLabel* rotulo)
{
    if (edit->Text().trimmed().isEmpty())
        return;
    const QVariant d = BuscaValorCampo(QStringLiteral("NORIX_GER.OBJETO_CUSTO"), QStringLiteral("DESCRICAO"),
                                       QStringLiteral("CODIGO_OBJETO_CUSTO"), QString(), edit->Text().trimmed());
    if (d.isNull() || !d.isValid())
        edit->SetText(QString());
    rotulo->SetCaption(d.toString());
}

void TF_Fretes_CTRC_Titulo::EspecieExit(core::TObject* Sender)
{
    if (Edit3->Text().trimmed().isEmpty())
        return;
    const QVariant d = BuscaValorCampo(QStringLiteral("NORIX_FIN.ESPECIE_COBRANCA"), QStringLiteral("DESCRICAO"),
                                       QStringLiteral("ID_ESPECIE_COBRANCA"), QString(), Edit3->Text().trimmed());
    if (d.isNull() || !d.isValid())
        Edit3->SetText(QString());
    LabelEspecie->SetCaption(d.toString());
}

void TF_Fretes_CTRC_Titulo::EmpenhoExit(ui::TEdit* edit, ui::TLabel* rotulo)
{
    const QString codigo = edit->Text().trimmed();
    if (codigo.isEmpty())
        return;
    const QVariant d = BuscaValorCampo(QStringLiteral("NORIX_GER.EMPENHO"), QStringLiteral("DESCRICAO"),
                                       QStringLiteral("CODIGO_EMPENHO"), QString(), codigo);
    if (d.isNull() || !d.isValid()) {
        edit->SetText(QString());
        rotulo->SetCaption(QString());
        return;
    }
    rotulo->SetCaption(d.toString());
    const QVariant ativo = BuscaValorCampo(QStringLiteral("NORIX_GER.EMPENHO"), QStringLiteral("ATIVO"),
                                           QStringLiteral("CODIGO_EMPENHO"), QString(), codigo);
    const QVariant financeiro = BuscaValorCampo(QStringLiteral("NORIX_GER.EMPENHO"), QStringLiteral("TIPO_EMPENHO_FINANCEIRO"),
                                                QStringLiteral("CODIGO_EMPENHO"), QString(), codigo);
    const bool unificado = plano_contas_unificado != 0;
    if (ativo.toInt() == 0)
        ui::MessageDlg(unificado ? QStringLiteral("Conta Contábil Desativada!!") : QStringLiteral("Empenho Desativado!!"),
                       ui::mtWarning, {ui::mbOK});
    if (financeiro.toInt() == 0)
        ui::MessageDlg(unificado ? QStringLiteral("Conta Contábil não ativada para Financeiro!!")
                                 : QStringLiteral("Empenho não ativado para Financeiro!!"),
                       ui::mtWarning, {ui::mbOK});
    if ((ativo.toInt() == 0 || financeiro.toInt() == 0) && edit->CanFocus())
        edit->SetFocus();
}

void TF_Fretes_CTRC_Titulo::VencimentoExit(ui::TDateEdit* data)
{
    // Days are compared: a title due today is valid, one due yesterday is not.
    if (data->Date().dateOnly().value < DataHoraServidor().dateOnly().value) {
        ui::MessageDlg(QStringLiteral("Data Inválida para o Vencimento"), ui::mtInformation, {ui::mbOK});
        if (data->CanFocus())
            data->SetFocus();
    }
}

void TF_Fretes_CTRC_Titulo::B_OKClick(core::TObject* Sender)
{
    lista_->empenho_pagar = Edit5->Text();
    lista_->objeto_custo = Edit1->Text();
    lista_->observacao = Memo1->Lines()->Text();
    lista_->vencimento_pagar = Vencimento_Pagar->Date();
    lista_->empenho_receber = Edit4->Text();
    lista_->objeto_custo_receber = Edit2->Text();
    lista_->especie_cobranca_receber = Edit3->Text();
    lista_->vencimento_receber = Vencimento_Receber->Date();
    lista_->observacao_receber = Memo2->Lines()->Text();
    // The base closes the dialog as cancelled; the list reads this OK.
    SetModalResult(ui::mrOk);
}
