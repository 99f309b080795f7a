#include "payables/U_Titulo_Pagar.h"

#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"

TF_Titulo_Pagar* F_Titulo_Pagar = nullptr;

TF_Titulo_Pagar::TF_Titulo_Pagar(core::TComponent* owner) : TF_EntryGrid2(owner)
{
    SetName(QStringLiteral("F_Titulo_Pagar"));
    SetCaption(QStringLiteral("Título a Pagar"));
    SetClientWidth(760);
    SetClientHeight(400);

    Q_Empresa = CriaQueryEmpresas(this);
    DS_Empresa = CriaFonte(this, QStringLiteral("DS_Empresa"), Q_Empresa);

    // The list shows the title of key :Chave; 0 lists none, so that a title created from it is
    // the only row and a cancelled one leaves no current row.
    Q_TituloPagar = CriaQuery(this, QStringLiteral("Q_TituloPagar"), QStringLiteral(
        "SELECT T.SEQUENCIAL_TITULO_PAGAR, T.CODIGO_EMPRESA, T.CODIGO_FORNECEDOR, T.NUMERO_TITULO, T.DATA_EMISSAO,\n"
        "       T.DATA_VENCIMENTO, T.VALOR, T.OBSERVACAO,\n"
        "       (SELECT F.RAZAO_SOCIAL FROM NORIX_MAT.FORNECEDOR F\n"
        "         WHERE F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR) RAZAO_SOCIAL_FORNECEDOR\n"
        "  FROM NORIX_FIN.TITULO_PAGAR T\n"
        " WHERE T.CODIGO_EMPRESA = DECODE(:empresa, 0, T.CODIGO_EMPRESA, :empresa)\n"
        "   AND T.SEQUENCIAL_TITULO_PAGAR = :Chave"));
    Q_TituloPagar->CachedUpdates = true;
    Q_TituloPagar->AfterInsert = [this](db::TDataSet& d) { Q_TituloPagarAfterInsert(d); };
    Q_TituloPagar->BeforePost = [this](db::TDataSet& d) { Q_TituloPagarBeforePost(d); };
    Upd_TituloPagar = new db::TUpdateSQL(this);
    Upd_TituloPagar->SetName(QStringLiteral("Upd_TituloPagar"));
    Upd_TituloPagar->InsertSQL.SetText(QStringLiteral(
        "INSERT INTO NORIX_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO,\n"
        "       DATA_EMISSAO, DATA_VENCIMENTO, VALOR, OBSERVACAO)\n"
        "VALUES (:SEQUENCIAL_TITULO_PAGAR, :CODIGO_EMPRESA, :CODIGO_FORNECEDOR, :NUMERO_TITULO, :DATA_EMISSAO,\n"
        "       :DATA_VENCIMENTO, :VALOR, :OBSERVACAO)"));
    Upd_TituloPagar->ModifySQL.SetText(QStringLiteral(
        "UPDATE NORIX_FIN.TITULO_PAGAR SET NUMERO_TITULO = :NUMERO_TITULO, DATA_VENCIMENTO = :DATA_VENCIMENTO,\n"
        "       VALOR = :VALOR, OBSERVACAO = :OBSERVACAO\n"
        " WHERE SEQUENCIAL_TITULO_PAGAR = :OLD_SEQUENCIAL_TITULO_PAGAR"));
    Q_TituloPagar->SetUpdateObject(Upd_TituloPagar);
    DS_TituloPagar = CriaFonte(this, QStringLiteral("DS_TituloPagar"), Q_TituloPagar);

    DBGrid1 = CriaComponente<ui::TDBGrid>(this, this, QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(ui::alClient);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(DS_TituloPagar);
    for (auto [campo, titulo] : {std::pair{"NUMERO_TITULO", "Título"}, {"RAZAO_SOCIAL_FORNECEDOR", "Fornecedor"},
                                 {"DATA_EMISSAO", "Emissão"}, {"DATA_VENCIMENTO", "Vencimento"}, {"VALOR", "Valor"}}) {
        ui::TColumn* c = DBGrid1->Columns()->Add();
        c->SetFieldName(QLatin1String(campo));
        c->Title()->SetCaption(QString::fromUtf8(titulo));
    }
    B_Novo->OnClick = ui::Method(this, &TF_Titulo_Pagar::B_NovoClick);
}

void TF_Titulo_Pagar::FormCreate(core::TObject* Sender)
{
    TF_EntryGrid2::FormCreate(Sender);
    MainTable = Q_TituloPagar;
    F_Titulo_Pagar = this;
    Q_TituloPagar->ParamByName(QStringLiteral("empresa"))->SetAsFloat(0);
    Q_TituloPagar->ParamByName(QStringLiteral("Chave"))->SetAsFloat(0);
    F_Titulo_Pagar_Detalhe = core::Create<TF_Titulo_Pagar_Detalhe>(this, this);
}

void TF_Titulo_Pagar::FormShow(core::TObject* Sender)
{
    TF_EntryGrid2::FormShow(Sender);
    if (utiliza_devolucao == 1) {
        B_Novo->SetEnabled(false);
        Novo1->SetEnabled(false);
    }
}

void TF_Titulo_Pagar::FormDestroy(core::TObject* Sender)
{
    TF_EntryGrid2::FormDestroy(Sender);
    core::FreeAndNil(F_Titulo_Pagar_Detalhe);
    if (F_Titulo_Pagar == this)
        F_Titulo_Pagar = nullptr;
}

void TF_Titulo_Pagar::B_NovoClick(core::TObject* Sender)
{
    if (utiliza_devolucao == 1)
        return;
    F_Titulo_Pagar_Detalhe->NovoRegistro(Q_TituloPagar);
}

void TF_Titulo_Pagar::B_AlteraClick(core::TObject* Sender)
{
    TF_EntryGrid2::B_AlteraClick(Sender);
    if (!Q_TituloPagar->IsEmpty())
        F_Titulo_Pagar_Detalhe->AlteraRegistro(Q_TituloPagar);
}

// A title is owed to a supplier that exists: a code that names none leaves no name.
void TF_Titulo_Pagar::Q_TituloPagarBeforePost(db::TDataSet& DataSet)
{
    if (DataSet.FieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"))->IsNull()) {
        ui::MessageDlg(QStringLiteral("Fornecedor inexistente ou inativo!"), ui::mtError, {ui::mbOK});
        core::Abort();
    }
}

void TF_Titulo_Pagar::Q_TituloPagarAfterInsert(db::TDataSet& DataSet)
{
    DataSet.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))
        ->SetAsFloat(U_NORIX::ProximaSequencia(QStringLiteral("NORIX_FIN.SQ_TITULO_PAGAR")));
}
