#include "edoc/U_eDoc.h"

#include "framework/Componentes.h"

TF_eDoc* F_eDoc = nullptr;

TF_eDoc::TF_eDoc(core::TComponent* owner) : ui::TForm(owner)
{
    SetName(QStringLiteral("F_eDoc"));
    SetCaption(QStringLiteral("Gerenciador eDoc"));
    SetPosition(ui::poScreenCenter);
    SetClientWidth(900);
    SetClientHeight(300);

    Panel_ToolBar = new ui::TPanel(this);
    Panel_ToolBar->SetName(QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->SetParent(this);
    Panel_ToolBar->SetCaption(QString());
    Panel_ToolBar->SetAlign(ui::alTop);
    Panel_ToolBar->SetHeight(37);
    B_Sair = new ui::TSpeedButton(this);
    B_Sair->SetName(QStringLiteral("B_Sair"));
    B_Sair->SetParent(Panel_ToolBar);
    B_Sair->SetBounds(4, 5, 67, 26);
    B_Sair->SetCaption(QStringLiteral("&Sair"));
    B_Sair->SetHint(QStringLiteral("Fechar a tela"));
    B_Sair->OnClick = [this](core::TObject*) { Close(); };

    Q_NFe = CriaQuery(this, QStringLiteral("Q_NFe"));
    Q_NFe->SQL.SetText(QStringLiteral(
        "SELECT NF.ID_NOTA_FISCAL, NS.CODIGO_EMPRESA, NS.SERIE, NS.NOTA_SAIDA, NS.DATA_EMISSAO,\n"
        "       NF.SITUACAO, NORIX_NFE.DESCRICAO_SITUACAO(NF.SITUACAO, 'NF') DESCRICAO_SITUACAO,\n"
        "       NORIX_NFE.DESCRICAO_FORMA_EMISSAO(NF.FORMA_EMISSAO) DESCRICAO_FORMA_EMISSAO,\n"
        "       NF.USUARIO_CRIACAO, NF.DATA_CRIACAO\n"
        "  FROM NORIX_NFE.NOTA_FISCAL NF\n"
        "  LEFT JOIN NORIX_MAT.NOTA_SAIDA NS ON NS.ID_NOTA_FISCAL = NF.ID_NOTA_FISCAL\n"
        " WHERE NF.ID_NOTA_FISCAL = :ID_NOTA_FISCAL"));
    DS_NFe = CriaFonte(this, QStringLiteral("DS_NFe"), Q_NFe);

    GridNFe = CriaComponente<ui::TDBGrid>(this, this, QStringLiteral("GridNFe"));
    GridNFe->SetAlign(ui::alClient);
    GridNFe->SetReadOnly(true);
    GridNFe->SetDataSource(DS_NFe);
    struct Coluna { const char* campo; const char* titulo; };
    for (const Coluna& c : {Coluna{"CODIGO_EMPRESA", "Empresa"}, {"SERIE", "Série"}, {"NOTA_SAIDA", "Número"},
                            {"DATA_EMISSAO", "Emissão"}, {"DESCRICAO_SITUACAO", "Situação"},
                            {"DESCRICAO_FORMA_EMISSAO", "Modo"}, {"USUARIO_CRIACAO", "Usuário"}}) {
        ui::TColumn* col = GridNFe->Columns()->Add();
        col->SetFieldName(QLatin1String(c.campo));
        col->Title()->SetCaption(QString::fromUtf8(c.titulo));
    }
}

TNFe TF_eDoc::gerenciarNFe(int id_nota_fiscal)
{
    Q_NFe->Close();
    Q_NFe->ParamByName(QStringLiteral("ID_NOTA_FISCAL"))->SetValue(id_nota_fiscal);
    Q_NFe->Open();
    ShowModal();
    // The user may have changed the document meanwhile: its state is read again.
    Q_NFe->Close();
    Q_NFe->Open();
    TNFe nfe;
    nfe.id_nota = id_nota_fiscal;
    nfe.situacao = Q_NFe->FieldByName(QStringLiteral("SITUACAO"))->AsString();
    nfe.descricao_situacao = Q_NFe->FieldByName(QStringLiteral("DESCRICAO_SITUACAO"))->AsString();
    nfe.descricaoFormaEmissao = Q_NFe->FieldByName(QStringLiteral("DESCRICAO_FORMA_EMISSAO"))->AsString();
    return nfe;
}
