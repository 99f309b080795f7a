#include "payables/U_Titulo_Pagar_Detalhe.h"

#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "payables/U_Titulo_Pagar.h"

TF_Titulo_Pagar_Detalhe* F_Titulo_Pagar_Detalhe = nullptr;

TF_Titulo_Pagar_Detalhe::TF_Titulo_Pagar_Detalhe(core::TComponent* owner, TF_Titulo_Pagar* lista)
    : TF_DetailGrid2(owner), lista_(lista)
{
    SetName(QStringLiteral("F_Titulo_Pagar_Detalhe"));
    SetCaption(QStringLiteral("Título a Pagar"));
    SetClientWidth(560);
    SetClientHeight(260);
    db::TDataSource* fonte = lista->DS_TituloPagar;
    const auto campo = [&](const QString& nome, const char* coluna, const char* legenda, int left, int top, int width) {
        return CriaCampoRotulado<ui::TDBEdit>(this, this, nome, QString::fromUtf8(legenda), fonte, QLatin1String(coluna),
                                              left, top, width);
    };
    const auto data = [&](const QString& nome, const char* coluna, const char* legenda, int left, int top) {
        return CriaCampoRotulado<ui::TDBDateEdit>(this, this, nome, QString::fromUtf8(legenda), fonte,
                                                  QLatin1String(coluna), left, top, 110);
    };
    DBEdit_Empresa = campo(QStringLiteral("DBEdit_Empresa"), "CODIGO_EMPRESA", "Empresa", 8, 64, 60);
    DBEdit_Empresa->SetReadOnly(true);
    DBEdit_Fornecedor = campo(QStringLiteral("DBEdit_Fornecedor"), "CODIGO_FORNECEDOR", "Fornecedor", 76, 64, 80);
    DBEdit_RazaoSocial = campo(QStringLiteral("DBEdit_RazaoSocial"), "RAZAO_SOCIAL_FORNECEDOR", "Razão Social", 160, 64, 380);
    DBEdit_RazaoSocial->SetReadOnly(true);
    DBEdit_Numero = campo(QStringLiteral("DBEdit_Numero"), "NUMERO_TITULO", "Título", 8, 112, 120);
    DBDate_Emissao = data(QStringLiteral("DBDate_Emissao"), "DATA_EMISSAO", "Emissão", 136, 112);
    DBDate_Emissao->SetReadOnly(true);
    DBDate_Vencimento = data(QStringLiteral("DBDate_Vencimento"), "DATA_VENCIMENTO", "Vencimento", 254, 112);
    DBDate_Vencimento->OnExit = ui::Method(this, &TF_Titulo_Pagar_Detalhe::DBDate_VencimentoExit);
    DBEdit_Valor = campo(QStringLiteral("DBEdit_Valor"), "VALOR", "Valor", 372, 112, 120);
    CriaLabel(this, this, QStringLiteral("Lb_Observacao"), QStringLiteral("Observação"), 8, 144);
    DBMemo_Observacao = CriaComponente<ui::TDBMemo>(this, this, QStringLiteral("DBMemo_Observacao"));
    DBMemo_Observacao->SetBounds(8, 160, 484, 60);
    DBMemo_Observacao->SetDataSource(fonte);
    DBMemo_Observacao->SetDataField(QStringLiteral("OBSERVACAO"));
    // The instalments of a title are kept by their own window, which returns do not use.
    b_parcela = CriaComponente<ui::TSpeedButton>(this, this, QStringLiteral("b_parcela"));
    b_parcela->SetCaption(QStringLiteral("&Parcelas"));
    b_parcela->SetBounds(500, 110, 50, 25);
    b_parcela->SetEnabled(false);
    FirstTabField = DBEdit_Numero;
}

void TF_Titulo_Pagar_Detalhe::FormShow(core::TObject* Sender)
{
    TF_DetailGrid2::FormShow(Sender);
    if (lista_->utiliza_devolucao != 1)
        return;
    db::TQuery* t = lista_->Q_TituloPagar;
    if (t->State() == db::dsInsert) {
        t->FieldByName(QStringLiteral("codigo_empresa"))->SetAsFloat(lista_->v_EmpresaDevolucao);
        t->FieldByName(QStringLiteral("codigo_fornecedor"))->SetAsFloat(lista_->v_ClienteDevolucao);
        t->FieldByName(QStringLiteral("Razao_Social_Fornecedor"))
            ->SetValue(U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_MAT.Fornecedor"), QStringLiteral("Razao_Social"),
                                                QStringLiteral("codigo_fornecedor"), QString(),
                                                lista_->v_ClienteDevolucao));
        t->FieldByName(QStringLiteral("valor"))->SetAsFloat(lista_->v_ValorDevolucao);
        t->FieldByName(QStringLiteral("DATA_EMISSAO"))->SetAsDateTime(U_NORIX::DataHoraServidor());
    }
    DBEdit_Fornecedor->SetReadOnly(true);
    B_Novo->SetEnabled(false);
    Novo1->SetEnabled(false);
    b_parcela->SetEnabled(!AtivaOuDesativa && b_parcela->Enabled());
}

void TF_Titulo_Pagar_Detalhe::Gravar(db::TQuery* Tabela)
{
    ExecutaOnExit();
    if (Tabela->State() == db::dsEdit || Tabela->State() == db::dsInsert)
        Tabela->Post();
    Tabela->ApplyUpdates();
    Tabela->CommitUpdates();
}

void TF_Titulo_Pagar_Detalhe::DBDate_VencimentoExit(core::TObject* Sender)
{
    if (lista_->Q_TituloPagar->FieldByName(QStringLiteral("Data_Vencimento"))->IsNull()) {
        ui::MessageDlg(QStringLiteral("Atenção! Informe a data de vencimento! "), ui::mtInformation, {ui::mbOK});
        DBDate_Vencimento->SetFocus();
        core::Abort();
    }
}

void TF_Titulo_Pagar_Detalhe::B_GravaClick(core::TObject* Sender)
{
    // What is typed counts, also in the field that still has the focus.
    ExecutaOnExit();
    lista_->Q_TituloPagar->UpdateRecord();
    if (lista_->Q_TituloPagar->FieldByName(QStringLiteral("NUMERO_TITULO"))->AsString().trimmed().isEmpty()) {
        ui::MessageDlg(QStringLiteral("Numero do Titulo Precisa Ser Preenchido !"), ui::mtError, {ui::mbOK});
        core::Abort();
    }
    // A due date never typed is refused as leaving it empty is.
    DBDate_VencimentoExit(DBDate_Vencimento);
    if (lista_->utiliza_devolucao != 1) {
        TF_DetailGrid2::B_GravaClick(Sender);
        return;
    }
    Gravar(lista_->Q_TituloPagar);
    Close();
}
