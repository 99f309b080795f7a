#include "receivables/U_Titulo_Receber_Novo.h"

#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"

TF_Titulo_Receber_Novo* F_Titulo_Receber_Novo = nullptr;

TF_Titulo_Receber_Novo::TF_Titulo_Receber_Novo(core::TComponent* owner) : TF_EntryGrid2(owner)
{
    SetName(QStringLiteral("F_Titulo_Receber_Novo"));
    SetCaption(QStringLiteral("Títulos a Receber"));
    SetClientWidth(760);
    SetClientHeight(400);

    Q_Empresa = CriaQueryEmpresas(this);
    DS_Empresa = CriaFonte(this, QStringLiteral("DS_Empresa"), Q_Empresa);

    // The title of key :CHAVE (0: none) among the open, settled and overdue ones asked for.
    Q_Titulo_Receber = CriaQuery(this, QStringLiteral("Q_Titulo_Receber"), QStringLiteral(
        R"(SELECT T.SEQUENCIAL_TITULO_RECEBER, T.CODIGO_EMPRESA, T.NUMERO_TITULO, T.CODIGO_CLIENTE, T.DATA_EMISSAO,
       T.DATA_VENCIMENTO, T.DATA_BAIXA, T.VALOR,
       DECODE(T.DATA_BAIXA, NULL, DECODE(SIGN(TRUNC(SYSDATE) - T.DATA_VENCIMENTO), 1, 'V', 'A'), 'L') SITUACAO,
       (SELECT C.RAZAO_SOCIAL FROM NORIX_FIN.CLIENTE C WHERE C.CODIGO_CLIENTE = T.CODIGO_CLIENTE) RAZAO_SOCIAL
  FROM NORIX_FIN.TITULO_RECEBER T
 WHERE T.CODIGO_EMPRESA = DECODE(:EMPRESA, 0, T.CODIGO_EMPRESA, :EMPRESA)
   AND T.SEQUENCIAL_TITULO_RECEBER = :CHAVE
   AND ((T.DATA_BAIXA IS NULL AND T.DATA_VENCIMENTO >= TRUNC(SYSDATE) AND :ABERTO = 'S')
     OR (T.DATA_BAIXA IS NOT NULL AND :LIQUIDADO = 'S')
     OR (T.DATA_BAIXA IS NULL AND T.DATA_VENCIMENTO < TRUNC(SYSDATE) AND :VENCIDO = 'S')
     OR (T.DATA_BAIXA IS NULL AND T.DATA_VENCIMENTO IS NULL)))"));
    Q_Titulo_Receber->CachedUpdates = true;
    Q_Titulo_Receber->AfterInsert = [this](db::TDataSet& d) { Q_Titulo_ReceberAfterInsert(d); };
    Upd_Titulo_Receber = new db::TUpdateSQL(this);
    Upd_Titulo_Receber->SetName(QStringLiteral("Upd_Titulo_Receber"));
    Upd_Titulo_Receber->InsertSQL.SetText(QStringLiteral(
        R"(INSERT INTO NORIX_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, NUMERO_TITULO, CODIGO_CLIENTE,
       DATA_EMISSAO, DATA_VENCIMENTO, VALOR)
VALUES (:SEQUENCIAL_TITULO_RECEBER, :CODIGO_EMPRESA, :NUMERO_TITULO, :CODIGO_CLIENTE, :DATA_EMISSAO,
       :DATA_VENCIMENTO, :VALOR))"));
    Upd_Titulo_Receber->ModifySQL.SetText(QStringLiteral(
        R"(UPDATE NORIX_FIN.TITULO_RECEBER SET NUMERO_TITULO = :NUMERO_TITULO, CODIGO_CLIENTE = :CODIGO_CLIENTE,
       DATA_VENCIMENTO = :DATA_VENCIMENTO, VALOR = :VALOR
 WHERE SEQUENCIAL_TITULO_RECEBER = :OLD_SEQUENCIAL_TITULO_RECEBER)"));
    Q_Titulo_Receber->SetUpdateObject(Upd_Titulo_Receber);
    DS_Titulo_Receber = CriaFonte(this, QStringLiteral("DS_Titulo_Receber"), Q_Titulo_Receber);

    DBGrid1 = CriaComponente<ui::TDBGrid>(this, this, QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(ui::alClient);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(DS_Titulo_Receber);
    for (auto [campo, titulo] : {std::pair{"NUMERO_TITULO", "Título"}, {"RAZAO_SOCIAL", "Cliente"},
                                 {"DATA_VENCIMENTO", "Vencimento"}, {"VALOR", "Valor"}})
        CriaColuna(DBGrid1, QLatin1String(campo), QString::fromUtf8(titulo));
    B_Novo->OnClick = ui::Method(this, &TF_Titulo_Receber_Novo::B_NovoClick);
}

void TF_Titulo_Receber_Novo::FormCreate(core::TObject* Sender)
{
    TF_EntryGrid2::FormCreate(Sender);
    MainTable = Q_Titulo_Receber;
    F_Titulo_Receber_Novo = this;
    F_Titulo_Receber_Novo_Detalhe = core::Create<TF_Titulo_Receber_Novo_Detalhe>(this, this);
}

void TF_Titulo_Receber_Novo::FormDestroy(core::TObject* Sender)
{
    TF_EntryGrid2::FormDestroy(Sender);
    core::FreeAndNil(F_Titulo_Receber_Novo_Detalhe);
    if (F_Titulo_Receber_Novo == this)
        F_Titulo_Receber_Novo = nullptr;
}

void TF_Titulo_Receber_Novo::B_NovoClick(core::TObject* Sender)
{
    F_Titulo_Receber_Novo_Detalhe->NovoRegistro(Q_Titulo_Receber);
}

void TF_Titulo_Receber_Novo::B_AlteraClick(core::TObject* Sender)
{
    TF_EntryGrid2::B_AlteraClick(Sender);
    if (!Q_Titulo_Receber->IsEmpty())
        F_Titulo_Receber_Novo_Detalhe->AlteraRegistro(Q_Titulo_Receber);
}

void TF_Titulo_Receber_Novo::Q_Titulo_ReceberAfterInsert(db::TDataSet& DataSet)
{
    DataSet.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))
        ->SetAsFloat(U_NORIX::ProximaSequencia(QStringLiteral("NORIX_FIN.SQ_TITULO_RECEBER")));
    // A list of every company ("<Todas>", 0) gives its new titles the session's company.
    const double empresa = Q_Titulo_Receber->ParamByName(QStringLiteral("EMPRESA"))->AsFloat();
    DataSet.FieldByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(empresa != 0 ? QVariant(empresa) : U_NORIX::EmpresaAtual());
    DataSet.FieldByName(QStringLiteral("DATA_EMISSAO"))->SetAsDateTime(U_NORIX::DataHoraServidor().dateOnly());
}
