#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"

#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "receivables/U_Titulo_Receber_Novo.h"

TF_Titulo_Receber_Novo_Detalhe* F_Titulo_Receber_Novo_Detalhe = nullptr;

TF_Titulo_Receber_Novo_Detalhe::TF_Titulo_Receber_Novo_Detalhe(core::TComponent* owner, TF_Titulo_Receber_Novo* lista)
    : TF_DetailGrid2(owner), lista_(lista)
{
    SetName(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"));
    SetCaption(QStringLiteral("Título a Receber"));
    SetClientWidth(560);
    SetClientHeight(230);
    db::TDataSource* fonte = lista->DS_Titulo_Receber;
    const auto campo = [&](const QString& nome, const char* coluna, const char* legenda, int left, int top, int width) {
        return CriaCampoRotulado<ui::TDBEdit>(this, this, nome, QString::fromUtf8(legenda), fonte, QLatin1String(coluna),
                                              left, top, width);
    };
    const auto data = [&](const QString& nome, const char* coluna, const char* legenda, int left, int top) {
        return CriaCampoRotulado<ui::TDBDateEdit>(this, this, nome, QString::fromUtf8(legenda), fonte,
                                                  QLatin1String(coluna), left, top, 110);
    };
    DBEdit_Empresa = campo(QStringLiteral("DBEdit_Empresa"), "CODIGO_EMPRESA", "Empresa", 8, 64, 60);
    DBEdit_Numero = campo(QStringLiteral("DBEdit_Numero"), "NUMERO_TITULO", "Título", 76, 64, 120);
    DBEdit_Cliente = campo(QStringLiteral("DBEdit_Cliente"), "CODIGO_CLIENTE", "Cliente", 204, 64, 80);
    DBEdit_RazaoSocial = campo(QStringLiteral("DBEdit_RazaoSocial"), "RAZAO_SOCIAL", "Razão Social", 292, 64, 260);
    DBEdit_RazaoSocial->SetReadOnly(true);
    DBDate_Emissao = data(QStringLiteral("DBDate_Emissao"), "DATA_EMISSAO", "Emissão", 8, 112);
    DBDate_Vencimento = data(QStringLiteral("DBDate_Vencimento"), "DATA_VENCIMENTO", "Vencimento", 126, 112);
    DBDate_Vencimento->OnExit = ui::Method(this, &TF_Titulo_Receber_Novo_Detalhe::DBDate_VencimentoExit);
    DBEdit_Valor = campo(QStringLiteral("DBEdit_Valor"), "VALOR", "Valor", 244, 112, 120);
    AdrockDBRadioGroup1 = CriaComponente<ui::TDBRadioGroup>(this, this, QStringLiteral("AdrockDBRadioGroup1"));
    AdrockDBRadioGroup1->SetCaption(QStringLiteral("Situação"));
    AdrockDBRadioGroup1->SetBounds(8, 144, 360, 44);
    AdrockDBRadioGroup1->SetColumns(3);
    AdrockDBRadioGroup1->Items()->Add(QStringLiteral("Aberto"));
    AdrockDBRadioGroup1->Items()->Add(QStringLiteral("Vencido"));
    AdrockDBRadioGroup1->Items()->Add(QStringLiteral("Liquidado"));
    AdrockDBRadioGroup1->Values()->Add(QStringLiteral("A"));
    AdrockDBRadioGroup1->Values()->Add(QStringLiteral("V"));
    AdrockDBRadioGroup1->Values()->Add(QStringLiteral("L"));
    AdrockDBRadioGroup1->SetDataSource(fonte);
    AdrockDBRadioGroup1->SetDataField(QStringLiteral("SITUACAO"));
    AdrockDBRadioGroup1->SetReadOnly(true);   // follows the settlement
    // The instalments of a title are kept by their own window, which returns do not use.
    b_parcela = CriaComponente<ui::TSpeedButton>(this, this, QStringLiteral("b_parcela"));
    b_parcela->SetCaption(QStringLiteral("&Parcelas"));
    b_parcela->SetBounds(380, 110, 60, 25);
    b_parcela->SetEnabled(false);
    FirstTabField = DBEdit_Numero;
}

void TF_Titulo_Receber_Novo_Detalhe::FormShow(core::TObject* Sender)
{
    TF_DetailGrid2::FormShow(Sender);
    db::TQuery* t = lista_->Q_Titulo_Receber;
    const bool entregue = titulo_devolucao && t->State() == db::dsInsert && v_ClienteDevolucao != 0;
    if (entregue) {
        t->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(v_EmpresaDevolucao);
        t->FieldByName(QStringLiteral("CODIGO_CLIENTE"))->SetAsFloat(v_ClienteDevolucao);
        t->FieldByName(QStringLiteral("RAZAO_SOCIAL"))
            ->SetValue(U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_FIN.CLIENTE"), QStringLiteral("RAZAO_SOCIAL"),
                                                QStringLiteral("CODIGO_CLIENTE"), QString(), v_ClienteDevolucao));
        t->FieldByName(QStringLiteral("VALOR"))->SetAsFloat(v_ValorDevolucao);
    }
    // The returned order's client is the title's.
    DBEdit_Cliente->SetReadOnly(entregue);
}

void TF_Titulo_Receber_Novo_Detalhe::DBDate_VencimentoExit(core::TObject* Sender)
{
    if (lista_->Q_Titulo_Receber->FieldByName(QStringLiteral("DATA_VENCIMENTO"))->IsNull()) {
        ui::MessageDlg(QStringLiteral("Atenção! Informe a data de vencimento! "), ui::mtInformation, {ui::mbOK});
        DBDate_Vencimento->SetFocus();
        core::Abort();
    }
}

void TF_Titulo_Receber_Novo_Detalhe::FormClose(core::TObject* Sender, ui::TCloseAction& Action)
{
    if (titulo_devolucao)
        return;   // the goods return decides; leaving drops what was not saved
    TF_DetailGrid2::FormClose(Sender, Action);
}

void TF_Titulo_Receber_Novo_Detalhe::B_GravaClick(core::TObject* Sender)
{
    // What is typed counts, also in the field that still has the focus.
    ExecutaOnExit();
    lista_->Q_Titulo_Receber->UpdateRecord();
    if (lista_->Q_Titulo_Receber->FieldByName(QStringLiteral("NUMERO_TITULO"))->AsString().trimmed().isEmpty()) {
        ui::MessageDlg(QStringLiteral("Numero do Titulo Precisa Ser Preenchido !"), ui::mtError, {ui::mbOK});
        core::Abort();
    }
    // A due date never typed is refused as leaving it empty is.
    DBDate_VencimentoExit(DBDate_Vencimento);
    if (!titulo_devolucao) {
        TF_DetailGrid2::B_GravaClick(Sender);
        return;
    }
    db::TQuery* t = lista_->Q_Titulo_Receber;
    if (t->State() == db::dsEdit || t->State() == db::dsInsert)
        t->Post();
    t->ApplyUpdates();
    t->CommitUpdates();
    Close();
}
