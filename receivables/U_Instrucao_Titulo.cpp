#include "receivables/U_Instrucao_Titulo.h"

#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Dialogs.h"

TF_Instrucao_Titulo* F_Instrucao_Titulo = nullptr;

TF_Instrucao_Titulo::TF_Instrucao_Titulo(core::TComponent* owner) : TF_Single_Form(owner)
{
    SetName(QStringLiteral("F_Instrucao_Titulo"));
    SetCaption(QStringLiteral("Instruções"));
    SetClientWidth(680);
    SetClientHeight(420);

    Q_Titulo = CriaQuery(this, QStringLiteral("Q_Titulo"), QStringLiteral(
        R"(SELECT T.SEQUENCIAL_TITULO_RECEBER "Chave", T.NUMERO_TITULO "Numero", T.DATA_VENCIMENTO "Vencimento",
       T.VALOR VALOR_ABERTO
  FROM NORIX_FIN.TITULO_RECEBER T, NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R
 WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER
   AND R.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
   AND T.DATA_BAIXA IS NULL)"));
    DS_Titulo = CriaFonte(this, QStringLiteral("DS_Titulo"), Q_Titulo);
    Q_Instrucoes = CriaQuery(this, QStringLiteral("Q_Instrucoes"), QStringLiteral(
        "SELECT CODIGO_INSTRUCAO_COBRANCA, DESCRICAO FROM NORIX_FIN.INSTRUCAO_COBRANCA ORDER BY DESCRICAO"));
    DS_Instrucoes = CriaFonte(this, QStringLiteral("DS_Instrucoes"), Q_Instrucoes);

    Panel1 = CriaPainel(this, this, QStringLiteral("Panel1"), ui::alTop, 40);
    ComboBox1 = CriaComponente<ui::TComboBox>(this, Panel1, QStringLiteral("ComboBox1"));
    ComboBox1->SetBounds(8, 10, 110, 21);
    ComboBox1->Items()->Add(QStringLiteral("Pedido"));
    ComboBox1->Items()->Add(QStringLiteral("Título"));
    ComboBox1->SetItemIndex(0);
    ComboBox2 = CriaComponente<ui::TComboBox>(this, Panel1, QStringLiteral("ComboBox2"));
    ComboBox2->SetBounds(124, 10, 110, 21);
    ComboBox2->Items()->Add(QStringLiteral("Em aberto"));
    ComboBox2->SetItemIndex(0);
    CheckBox1 = CriaCheckBox(this, Panel1, QStringLiteral("CheckBox1"), QStringLiteral("Vencidos"), 240, 12, 80);
    DBLookupComboBox1 = CriaLookupCombo(this, Panel1, QStringLiteral("DBLookupComboBox1"), 326, 10, 200);
    B_Pesquisa = CriaSpeedButton(this, Panel1, QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisa"), 532, 8, 70);
    B_Pesquisa->OnClick = [this](core::TObject*) {
        Q_Titulo->Close();
        Q_Titulo->Open();
    };
    b_seleciona = CriaSpeedButton(this, Panel1, QStringLiteral("b_seleciona"), QStringLiteral("&Seleciona"), 604, 8, 70);
    b_seleciona->OnClick = [this](core::TObject*) { DBGrid1->SetFocus(); };

    DBGrid1 = CriaComponente<ui::TDBGrid>(this, this, QStringLiteral("DBGrid1"));
    DBGrid1->SetBounds(0, 40, 680, 200);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(DS_Titulo);

    Label1 = CriaLabel(this, this, QStringLiteral("Label1"), QStringLiteral("Instrução"), 8, 248);
    Edit_Instrucao = CriaComponente<ui::TEdit>(this, this, QStringLiteral("Edit_Instrucao"));
    Edit_Instrucao->SetBounds(8, 264, 60, 21);
    Edit_Instrucao->OnExit = ui::Method(this, &TF_Instrucao_Titulo::Edit_InstrucaoExit);
    Lb_Instrucao = CriaLabel(this, this, QStringLiteral("Lb_Instrucao"), QStringLiteral("-"), 76, 268);
    Label2 = CriaLabel(this, this, QStringLiteral("Label2"), QStringLiteral("Complemento"), 8, 292);
    Edit_Complemento = CriaComponente<ui::TEdit>(this, this, QStringLiteral("Edit_Complemento"));
    Edit_Complemento->SetBounds(8, 308, 400, 21);
    Label3 = CriaLabel(this, this, QStringLiteral("Label3"), QStringLiteral("Observação"), 8, 334);
    Memo_Observacao = CriaComponente<ui::TMemo>(this, this, QStringLiteral("Memo_Observacao"));
    Memo_Observacao->SetBounds(8, 350, 560, 60);
    B_Grava = CriaSpeedButton(this, this, QStringLiteral("B_Grava"), QStringLiteral("&Grava"), 580, 380, 90, 28);
    B_Grava->OnClick = ui::Method(this, &TF_Instrucao_Titulo::B_GravaClick);
}

void TF_Instrucao_Titulo::Edit_InstrucaoExit(core::TObject* Sender)
{
    const QString codigo = Edit_Instrucao->Text().trimmed();
    if (codigo.isEmpty()) {
        Lb_Instrucao->SetCaption(QStringLiteral("-"));
        return;
    }
    const QVariant descricao = U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_FIN.INSTRUCAO_COBRANCA"), QStringLiteral("DESCRICAO"),
                                                        QStringLiteral("CODIGO_INSTRUCAO_COBRANCA"), QString(), codigo);
    if (!descricao.isValid() || descricao.isNull()) {
        ui::MessageDlg(QStringLiteral("Instrução de cobrança inexistente!"), ui::mtError, {ui::mbOK});
        Edit_Instrucao->SetFocus();
        core::Abort();
    }
    Lb_Instrucao->SetCaption(descricao.toString());
}

// The instruction on the current title; in return mode linked to the return.
void TF_Instrucao_Titulo::B_GravaClick(core::TObject* Sender)
{
    if (!Q_Titulo->Active() || Q_Titulo->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Nenhum título selecionado!"), ui::mtWarning, {ui::mbOK});
        core::Abort();
    }
    if (Edit_Instrucao->Text().trimmed().isEmpty()) {
        ui::MessageDlg(QStringLiteral("Informe a instrução!"), ui::mtWarning, {ui::mbOK});
        Edit_Instrucao->SetFocus();
        core::Abort();
    }
    const double titulo = Q_Titulo->FieldByName(QStringLiteral("Chave"))->AsFloat();
    const double instrucao = U_NORIX::ProximaSequencia(QStringLiteral("NORIX_FIN.SQ_INSTRUCAO_TITULO"));
    core::Owned<db::TQuery> grava(CriaQuery(nullptr, QStringLiteral("Q_GravaInstrucao"), QStringLiteral(
        R"(INSERT INTO NORIX_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_TITULO_RECEBER,
       CODIGO_INSTRUCAO_COBRANCA, DATA, USUARIO_CRIACAO, COMPLEMENTO, OBSERVACAO, VALOR)
VALUES (:SEQUENCIAL_INSTRUCAO_RECEBER, :SEQUENCIAL_TITULO_RECEBER, :CODIGO_INSTRUCAO_COBRANCA, SYSDATE, USER,
       :COMPLEMENTO, :OBSERVACAO, :VALOR))")));
    grava->ParamByName(QStringLiteral("SEQUENCIAL_INSTRUCAO_RECEBER"))->SetAsFloat(instrucao);
    grava->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->SetAsFloat(titulo);
    grava->ParamByName(QStringLiteral("CODIGO_INSTRUCAO_COBRANCA"))->SetAsString(Edit_Instrucao->Text().trimmed());
    grava->ParamByName(QStringLiteral("COMPLEMENTO"))->SetAsString(Edit_Complemento->Text());
    grava->ParamByName(QStringLiteral("OBSERVACAO"))->SetAsString(Memo_Observacao->Text());
    grava->ParamByName(QStringLiteral("VALOR"))->SetAsFloat(Q_Titulo->FieldByName(QStringLiteral("VALOR_ABERTO"))->AsFloat());
    grava->ExecSQL();
    if (devolucao) {
        core::Owned<db::TQuery> relaciona(CriaQuery(nullptr, QStringLiteral("Q_RelacionaInstrucao")));
        relaciona->SQL.Add(QStringLiteral(" begin "));
        relaciona->SQL.Add(QStringLiteral(" norix_ven.pkg_devolucao_pedido.relaciona_instrucao(:id_devolucao_pedido, :sequencial_instrucao_receber); "));
        relaciona->SQL.Add(QStringLiteral(" end; "));
        relaciona->ParamByName(QStringLiteral("id_devolucao_pedido"))->SetAsFloat(id_devolucao_pedido);
        relaciona->ParamByName(QStringLiteral("sequencial_instrucao_receber"))->SetAsFloat(instrucao);
        relaciona->ExecSQL();
        U_NORIX::InsereClausulaIn(5, titulo);
    }
    ++instrucoes_gravadas;
    Close();
}
